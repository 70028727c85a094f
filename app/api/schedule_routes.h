#pragma once
// The schedule routes: list (oldest first), create, read one, delete and run now. Handlers hold
// the schedule table's lock only around their own reads and changes, never while the store is
// written or a job is queued; a change stays in memory even when storing it fails (500).
#include "app/api/router.h"

namespace veydrin::api {

ApiResponse handle_api_list_schedules(const RouteContext& context);
ApiResponse handle_api_create_schedule(const RouteContext& context);
ApiResponse handle_api_get_schedule(const RouteContext& context);
ApiResponse handle_api_delete_schedule(const RouteContext& context);
ApiResponse handle_api_run_schedule_now(const RouteContext& context);

}  // namespace veydrin::api
