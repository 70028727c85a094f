#include "app/store/unix_time.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace veydrin::store {

namespace {
std::atomic<bool> clock_fixed{false};
std::atomic<std::int64_t> fixed_seconds{0};
}  // namespace

std::int64_t unix_now() {
  if (clock_fixed.load()) return fixed_seconds.load();
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::max<std::int64_t>(0, std::chrono::floor<std::chrono::seconds>(since).count());
}

FixedClock::FixedClock(std::int64_t seconds) {
  set(seconds);
  clock_fixed = true;
}

FixedClock::~FixedClock() { clock_fixed = false; }

void FixedClock::set(std::int64_t seconds) { fixed_seconds = seconds; }

}  // namespace veydrin::store
