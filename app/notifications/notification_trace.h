#pragma once
// The timed lines of one channel test or one scan's dispatch ("{ms} ms | {text}", milliseconds
// since the start, truncated) and their one-line summary for audit rows and the log.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace veydrin::notifications {

class NotificationTrace {
 public:
  using Clock = std::chrono::steady_clock;
  NotificationTrace() : started_(Clock::now()) {}
  explicit NotificationTrace(Clock::time_point started) : started_(started) {}

  void push(std::string_view text);
  std::uint64_t elapsed_ms() const;
  const std::vector<std::string>& lines() const { return lines_; }
  std::vector<std::string> take_lines() { return std::move(lines_); }

 private:
  Clock::time_point started_;
  std::vector<std::string> lines_;
};

// "-" for none; else the entries joined with " || ", cut after `limit` with "... +{n} more".
std::string summarize_trace_entries(const std::vector<std::string>& entries, std::size_t limit);

}  // namespace veydrin::notifications
