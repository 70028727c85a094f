#pragma once
// What a check could not judge, as lines a test compares.
#include <string>
#include <vector>

#include "core/model/check_result.h"

namespace veydrin::testing {

// "{request}: {reason}" of each entry, in order.
inline std::vector<std::string> unjudged_lines(const std::vector<Unjudged>& unjudged) {
  std::vector<std::string> out;
  for (const auto& u : unjudged) out.push_back(u.request + ": " + u.reason);
  return out;
}

}  // namespace veydrin::testing
