#pragma once
#include <chrono>
#include <cstdint>

namespace veydrin::store {

// Whole seconds since the Unix epoch, the unit of every `_at` column.
inline std::int64_t unix_now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace veydrin::store
