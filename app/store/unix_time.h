#pragma once
// The program's clock in whole Unix seconds, the unit of every `_at` column. Tests fix it to
// check stored times, demonstration series and due dates without waiting on the real clock.
#include <cstdint>

namespace veydrin::store {

// Whole seconds since 1970-01-01 00:00 UTC; 0 when the system clock reads an earlier time.
std::int64_t unix_now();

// While one lives, unix_now() answers its time (process-wide; for tests).
class FixedClock {
 public:
  explicit FixedClock(std::int64_t seconds);
  ~FixedClock();
  FixedClock(const FixedClock&) = delete;
  FixedClock& operator=(const FixedClock&) = delete;

  void set(std::int64_t seconds);
};

}  // namespace veydrin::store
