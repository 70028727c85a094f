#pragma once
// Waiting for a provider's long-running operation. A cloud may accept a delete and finish it
// later; the delete is done only when the operation says so. Status reads are spaced by a pause
// (the provider's Retry-After when it names one, within a bound) and limited in number, so an
// operation that never settles fails its caller rather than holding it or passing for done.
// The pauses are the caller's to set: tests wait milliseconds, not seconds.
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>

#include "core/net/http_client.h"

namespace veydrin::net {

struct OperationPolling {
  std::chrono::milliseconds interval{2'000};        // between reads when the provider names no pause
  std::chrono::milliseconds longest_pause{30'000};  // the most a provider's Retry-After may ask for
  int max_reads = 150;                              // 5 minutes at the default interval
};

// What one status read found: done, or not yet (with the pause the provider asks for, if any).
// A read that finds the operation failed throws its error instead.
struct OperationState {
  bool done = false;
  std::optional<std::chrono::milliseconds> retry_after;
};

// Pauses (`first_pause` or the interval), reads, and repeats until `read` answers done. Throws
// std::runtime_error "{what} did not finish within {n} status reads; it may still be running"
// when the reads run out; `read`'s own failures pass through.
void wait_for_operation(const OperationPolling& polling, std::string_view what,
                        std::optional<std::chrono::milliseconds> first_pause,
                        const std::function<OperationState()>& read);

// The pause a Retry-After header asks for, in whole seconds; nullopt without one or for a date.
std::optional<std::chrono::milliseconds> retry_after_of(const Response& response);

}  // namespace veydrin::net
