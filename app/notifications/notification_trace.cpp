/*
 * Stamps each line with the time since the trace began and shortens a list of lines to a bounded
 * summary.
 */
#include "app/notifications/notification_trace.h"

#include <algorithm>

namespace veydrin::notifications {

void NotificationTrace::push(std::string_view text) {
  std::string line = std::to_string(elapsed_ms());
  line += " ms | ";
  line += text;
  lines_.push_back(std::move(line));
}

std::uint64_t NotificationTrace::elapsed_ms() const {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
  // A start point in the future gives a negative difference, which would become a huge number when
  // cast to unsigned.
  return elapsed < 0 ? 0 : static_cast<std::uint64_t>(elapsed);
}

std::string summarize_trace_entries(const std::vector<std::string>& entries, std::size_t limit) {
  if (entries.empty()) return "-";
  std::string summary;
  const std::size_t shown = std::min(limit, entries.size());
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) summary += " || ";
    summary += entries[i];
  }
  // Five entries with a limit of 2 give "a || b || ... +3 more". A limit of 0 gives just "... +5
  // more", without a leading separator.
  if (entries.size() > limit) {
    if (shown > 0) summary += " || ";
    summary += "... +" + std::to_string(entries.size() - limit) + " more";
  }
  return summary;
}

}  // namespace veydrin::notifications
