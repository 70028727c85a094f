#include "app/api/schedules.h"

#include <algorithm>
#include <limits>

namespace veydrin::api {

namespace {

constexpr std::int64_t max_time = std::numeric_limits<std::int64_t>::max();

std::int64_t step_seconds(std::int64_t interval_minutes) {
  return interval_minutes > max_time / 60 ? max_time : interval_minutes * 60;
}

}  // namespace

std::optional<ApiSchedule> ScheduleTable::find(std::string_view id) const {
  std::shared_lock lock(mutex_);
  const auto it = schedules_.find(std::string(id));
  if (it == schedules_.end()) return std::nullopt;
  return it->second;
}

std::vector<ApiSchedule> list_schedules_sorted(const ScheduleMap& schedules) {
  std::vector<ApiSchedule> listed;
  listed.reserve(schedules.size());
  for (const auto& [id, schedule] : schedules) listed.push_back(schedule);
  std::stable_sort(listed.begin(), listed.end(),
                   [](const ApiSchedule& a, const ApiSchedule& b) { return a.created_at < b.created_at; });
  return listed;
}

bool remove_schedule(ScheduleMap& schedules, std::string_view id) { return schedules.erase(std::string(id)) > 0; }

std::int64_t next_slot_after(std::int64_t start, std::int64_t interval_minutes, std::int64_t now) {
  // In 128 bits the distance, the number of steps and the slot are exact; only the result is
  // cut back to the signed 64-bit range.
  const __int128 step = step_seconds(interval_minutes);
  const __int128 steps = (static_cast<__int128>(now) - start) / step + 1;
  const __int128 slot = start + steps * step;
  return slot > max_time ? max_time : static_cast<std::int64_t>(slot);
}

std::variant<std::int64_t, std::string> calculate_initial_next_run(std::optional<std::int64_t> run_at,
                                                                   std::optional<std::int64_t> interval_minutes,
                                                                   std::int64_t now) {
  if (!interval_minutes) return run_at && *run_at > now ? *run_at : now;
  if (*interval_minutes <= 0) return std::string("interval_minutes must be > 0");
  const std::int64_t start = run_at.value_or(now);
  if (start >= now) return start;
  return next_slot_after(start, *interval_minutes, now);
}

}  // namespace veydrin::api
