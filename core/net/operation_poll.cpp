#include "core/net/operation_poll.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>
#include <thread>

namespace veydrin::net {

void wait_for_operation(const OperationPolling& polling, std::string_view what,
                        std::optional<std::chrono::milliseconds> first_pause,
                        const std::function<OperationState()>& read) {
  std::optional<std::chrono::milliseconds> asked = first_pause;
  for (int reads = 0; reads < polling.max_reads; ++reads) {
    std::this_thread::sleep_for(asked ? std::min(*asked, polling.longest_pause) : polling.interval);
    const OperationState state = read();
    if (state.done) return;
    asked = state.retry_after;
  }
  throw std::runtime_error(std::string(what) + " did not finish within " + std::to_string(polling.max_reads) +
                           " status reads; it may still be running");
}

std::optional<std::chrono::milliseconds> retry_after_of(const Response& response) {
  const auto value = response.header("Retry-After");
  if (!value || value->empty()) return std::nullopt;
  unsigned seconds = 0;
  const auto [end, failure] = std::from_chars(value->data(), value->data() + value->size(), seconds);
  if (failure != std::errc() || end != value->data() + value->size()) return std::nullopt;
  return std::chrono::seconds(std::min(seconds, 86'400u));
}

}  // namespace veydrin::net
