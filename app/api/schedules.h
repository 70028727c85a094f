#pragma once
// API schedules: a stored scan request queued once at a time, or again every so many minutes.
// They live in one in-memory table shared by the endpoints and the runner, mirrored as one JSON
// array to the setting "api_schedules_json". Times are whole Unix seconds; `timezone` is a label
// that nothing computes with.
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "app/jobs/scan_job_records.h"
#include "core/json/codec.h"

namespace veydrin::api {

struct ApiSchedule {
  std::string id;  // version-4 UUID, also the table key
  std::string name;
  bool enabled = true;  // only enabled schedules fire
  std::int64_t run_at = 0;
  std::optional<std::int64_t> interval_minutes;  // none: a one-time schedule
  std::optional<std::string> timezone;
  std::optional<std::int64_t> next_run_at;  // none: never due
  std::optional<std::int64_t> last_run_at;
  std::optional<std::string> last_scan_id;
  std::optional<std::string> last_error;  // why the queue refused the last runner firing
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  jobs::ApiScanRequest scan;

  bool operator==(const ApiSchedule&) const = default;
};

// The body that creates a schedule; every member may be left out (null counts as left out,
// except for `scan`).
struct ApiScheduleRequest {
  std::optional<std::string> name;
  std::optional<bool> enabled;
  std::optional<std::int64_t> run_at;
  std::optional<std::int64_t> interval_minutes;
  std::optional<std::string> timezone;
  jobs::ApiScanRequest scan;
};

using ScheduleMap = std::unordered_map<std::string, ApiSchedule>;

// The schedule table of the local API state: one per server, shared by every handler and the
// runner. Its lock is held only to copy, look up or change records, never across the store or
// the job queue.
class ScheduleTable {
 public:
  template <class Read>
  auto read(Read&& read) const {
    std::shared_lock lock(mutex_);
    return read(static_cast<const ScheduleMap&>(schedules_));
  }
  template <class Change>
  auto write(Change&& change) {
    std::unique_lock lock(mutex_);
    return change(schedules_);
  }
  std::optional<ApiSchedule> find(std::string_view id) const;

 private:
  friend struct ScheduleMirror;
  mutable std::shared_mutex mutex_;
  ScheduleMap schedules_;
  // Held from the copy of the table through the store write, so that an older copy never
  // lands after a newer one.
  mutable std::mutex persist_mutex_;
  // Set when a stored value that the load could not take whole could not be kept aside
  // either: then nothing may overwrite it.
  std::optional<std::string> persist_refusal_;
};

// Copies of every record, oldest `created_at` first; equal times keep the table's order.
std::vector<ApiSchedule> list_schedules_sorted(const ScheduleMap& schedules);

// Removes the record of exactly that id; false when there was none. The caller stores the table.
bool remove_schedule(ScheduleMap& schedules, std::string_view id);

// The first run time of a new schedule, or "interval_minutes must be > 0". Repeating: the start
// (`run_at`, else now) when it is not in the past, else the first slot of its grid later than
// now. One-time: `run_at` when later than now, else now.
std::variant<std::int64_t, std::string> calculate_initial_next_run(std::optional<std::int64_t> run_at,
                                                                   std::optional<std::int64_t> interval_minutes,
                                                                   std::int64_t now);

// The first slot start + k × interval (k ≥ 1) later than `now`, for a start not later than
// `now`. The step and the slot saturate at the top of the signed 64-bit range.
std::int64_t next_slot_after(std::int64_t start, std::int64_t interval_minutes, std::int64_t now);

constexpr auto json_record(json::Type<ApiSchedule>) {
  using T = ApiSchedule;
  return json::record("ApiSchedule", std::tuple{
                                         json::required("id", &T::id),
                                         json::required("name", &T::name),
                                         json::required("enabled", &T::enabled),
                                         json::required("run_at", &T::run_at),
                                         json::optional("interval_minutes", &T::interval_minutes),
                                         json::optional("timezone", &T::timezone),
                                         json::optional("next_run_at", &T::next_run_at),
                                         json::optional("last_run_at", &T::last_run_at),
                                         json::optional("last_scan_id", &T::last_scan_id),
                                         json::optional("last_error", &T::last_error),
                                         json::required("created_at", &T::created_at),
                                         json::required("updated_at", &T::updated_at),
                                         json::required("scan", &T::scan),
                                     });
}

constexpr auto json_record(json::Type<ApiScheduleRequest>) {
  using T = ApiScheduleRequest;
  return json::record("ApiScheduleRequest", std::tuple{
                                                json::defaulted("name", &T::name),
                                                json::defaulted("enabled", &T::enabled),
                                                json::defaulted("run_at", &T::run_at),
                                                json::defaulted("interval_minutes", &T::interval_minutes),
                                                json::defaulted("timezone", &T::timezone),
                                                json::defaulted("scan", &T::scan),
                                            });
}

}  // namespace veydrin::api
