#include "app/api/schedule_store.h"

#include "app/base/app_handle.h"
#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/store/settings.h"
#include "core/json/error.h"

namespace veydrin::api {

// The table's persist lock and refusal belong to the mirror alone.
struct ScheduleMirror {
  static std::optional<std::string> persist(ScheduleTable& table, const std::filesystem::path& db_path) {
    std::lock_guard persisting(table.persist_mutex_);
    if (table.persist_refusal_) return table.persist_refusal_;
    const std::vector<ApiSchedule> copy = table.read([](const ScheduleMap& schedules) {
      std::vector<ApiSchedule> listed;
      listed.reserve(schedules.size());
      for (const auto& [id, schedule] : schedules) listed.push_back(schedule);
      return listed;
    });
    try {
      store::save_setting(base::open_store(db_path), api_schedules_setting, json::to_json(copy));
    } catch (...) {
      return base::current_exception_text();
    }
    return std::nullopt;
  }

  static void refuse_writes(ScheduleTable& table, std::string why) {
    std::lock_guard persisting(table.persist_mutex_);
    table.persist_refusal_ = std::move(why);
  }
};

namespace {

// Copies a stored value the load could not take whole to its own setting before any write may
// replace it.
void keep_aside(const store::StorePool& pool, ScheduleTable& table, const std::string& stored,
                const std::string& fault) {
  try {
    store::save_setting(pool, unreadable_schedules_setting, stored);
    base::log_startup_event("stored api schedules " + fault + "; the stored text is kept in " +
                            std::string(unreadable_schedules_setting));
  } catch (...) {
    const std::string error = base::current_exception_text();
    base::log_startup_event("stored api schedules " + fault + " and could not be kept aside (" + error +
                            "); they will not be overwritten");
    ScheduleMirror::refuse_writes(table, "stored schedules cannot be read and could not be kept aside (" + error +
                                             "), so they are not overwritten");
  }
}

}  // namespace

std::optional<std::string> persist_schedules_to_db(const LocalApiState& state) {
  std::filesystem::path db_path;
  try {
    db_path = state.app_handle->state()->db_path;
  } catch (...) {
    return base::current_exception_text();
  }
  return ScheduleMirror::persist(*state.schedules, db_path);
}

std::variant<ScheduleMap, std::string> load_schedules_from_db(const LocalApiState& state) {
  std::optional<store::StorePool> pool;
  std::string stored;
  try {
    pool.emplace(base::open_store(state.app_handle->state()->db_path));
    stored = store::get_setting(*pool, api_schedules_setting);
  } catch (...) {
    return base::current_exception_text();
  }
  ScheduleMap loaded;
  if (stored.empty()) return loaded;
  std::optional<std::string> fault;
  try {
    for (ApiSchedule& schedule : json::from_text<std::vector<ApiSchedule>>(stored)) {
      const std::string id = schedule.id;
      const bool first = loaded.insert_or_assign(id, std::move(schedule)).second;
      if (!first && !fault) fault = "repeat the id " + id + " (the later record is loaded)";
    }
  } catch (const json::Error& e) {
    loaded.clear();
    fault = "cannot be read (" + e.text() + "); none is loaded";
  }
  if (fault) keep_aside(*pool, *state.schedules, stored, *fault);
  return loaded;
}

}  // namespace veydrin::api
