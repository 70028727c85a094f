#include "app/api/schedule_routes.h"

#include "app/api/error_answers.h"
#include "app/api/json_body.h"
#include "app/api/schedule_store.h"
#include "app/jobs/scan_job_requests.h"
#include "app/jobs/scan_jobs.h"
#include "app/store/unix_time.h"
#include "app/store/uuid.h"
#include "core/json/value.h"

namespace veydrin::api {

namespace {

constexpr std::string_view schedule_not_found = "schedule_id not found";

ScheduleTable& schedule_table(const RouteContext& context) { return *context.state.schedules; }

}  // namespace

ApiResponse handle_api_list_schedules(const RouteContext& context) {
  return json_answer(json::to_json(schedule_table(context).read(list_schedules_sorted)));
}

ApiResponse handle_api_create_schedule(const RouteContext& context) {
  auto body = read_json_body<ApiScheduleRequest>(context.request);
  if (auto* refusal = std::get_if<ApiResponse>(&body)) return std::move(*refusal);
  auto& request = std::get<ApiScheduleRequest>(body);
  if (auto violation = jobs::validate_scan_request(request.scan)) return api_error(400, *violation);
  const std::int64_t now = store::unix_now();
  const auto first_run = calculate_initial_next_run(request.run_at, request.interval_minutes, now);
  if (const auto* error = std::get_if<std::string>(&first_run)) return api_error(400, *error);
  const std::int64_t first = std::get<std::int64_t>(first_run);

  const bool enabled = request.enabled.value_or(true);
  ApiSchedule schedule{.id = store::new_uuid_v4(),
                       .name = request.name.value_or("schedule-" + std::to_string(now)),
                       .enabled = enabled,
                       .run_at = request.run_at.value_or(first),
                       .interval_minutes = request.interval_minutes,
                       .timezone = request.timezone.value_or("UTC"),
                       .next_run_at = enabled ? std::optional<std::int64_t>(first) : std::nullopt,
                       .created_at = now,
                       .updated_at = now,
                       .scan = std::move(request.scan)};
  schedule_table(context).write([&](ScheduleMap& schedules) { schedules.insert_or_assign(schedule.id, schedule); });
  if (auto error = persist_schedules_to_db(context.state)) return api_error(500, *error);
  return json_answer(json::to_json(schedule));
}

ApiResponse handle_api_get_schedule(const RouteContext& context) {
  const auto schedule = schedule_table(context).find(context.params["schedule_id"]);
  if (!schedule) return api_error(404, schedule_not_found);
  return json_answer(json::to_json(*schedule));
}

ApiResponse handle_api_delete_schedule(const RouteContext& context) {
  const std::string& id = context.params["schedule_id"];
  if (!schedule_table(context).write([&](ScheduleMap& schedules) { return remove_schedule(schedules, id); })) {
    return api_error(404, schedule_not_found);
  }
  if (auto error = persist_schedules_to_db(context.state)) return api_error(500, *error);
  json::Value answer = json::Value::object();  // members in key order: schedule_id, status
  answer["schedule_id"] = id;
  answer["status"] = "deleted";
  return json_answer(json::dump(answer));
}

ApiResponse handle_api_run_schedule_now(const RouteContext& context) {
  const std::string& id = context.params["schedule_id"];
  // Marks the run; `enabled` and `next_run_at` stay, so a repeating schedule keeps its slot.
  const auto scan = schedule_table(context).write([&](ScheduleMap& schedules) {
    std::optional<jobs::ApiScanRequest> request;
    const auto it = schedules.find(id);
    if (it == schedules.end()) return request;
    const std::int64_t now = store::unix_now();
    it->second.last_run_at = now;
    it->second.updated_at = now;
    it->second.last_error.reset();
    request = it->second.scan;
    return request;
  });
  if (!scan) return api_error(404, schedule_not_found);

  jobs::ApiScanAccepted accepted;
  try {
    accepted = jobs::enqueue_scan_job(*context.state.app_handle, context.state.scan_jobs, *scan,
                                      "schedule:" + id + ":run-now");
  } catch (const jobs::EnqueueError& refusal) {
    // Answered, not recorded: the marks above stay and nothing is stored.
    return scan_queue_error_response(refusal.what());
  }
  schedule_table(context).write([&](ScheduleMap& schedules) {
    const auto it = schedules.find(id);
    if (it == schedules.end()) return;  // deleted meanwhile: the answer still carries the job
    it->second.last_scan_id = accepted.scan_id;
    it->second.updated_at = store::unix_now();
  });
  if (auto error = persist_schedules_to_db(context.state)) return api_error(500, *error);
  return json_answer(json::to_json(accepted));
}

}  // namespace veydrin::api
