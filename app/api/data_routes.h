#pragma once
// The data routes over the store: current findings and handled marks, the scan history and the
// audit event feed. Each request opens the store for itself; a store failure is the store's text.
#include "app/api/router.h"

namespace veydrin::api {

ApiResponse handle_api_list_findings(const RouteContext& context);
ApiResponse handle_api_list_handled_findings(const RouteContext& context);
ApiResponse handle_api_mark_finding_handled(const RouteContext& context);

ApiResponse handle_api_list_scan_history(const RouteContext& context);
ApiResponse handle_api_get_scan_history_item(const RouteContext& context);
ApiResponse handle_api_delete_scan_history_item(const RouteContext& context);

ApiResponse handle_api_list_events(const RouteContext& context);

}  // namespace veydrin::api
