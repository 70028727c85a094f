#include "app/accounts/connection_probes.h"

#include <algorithm>

namespace veydrin::accounts {

std::chrono::milliseconds ProbeContext::limit(std::chrono::milliseconds wanted) const {
  if (deadline == std::chrono::steady_clock::time_point::max()) return wanted;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return std::max(std::chrono::milliseconds(1), std::min(wanted, left));
}

}  // namespace veydrin::accounts
