#pragma once
// The scan-job routes: submissions (general, tool, AI-device and Kubernetes), the job list, a
// job, its progress and its cancellation. All work on the in-memory job table of the state.
#include "app/api/router.h"

namespace veydrin::api {

ApiResponse handle_api_scan(const RouteContext& context);
ApiResponse handle_api_mcp_run_scan(const RouteContext& context);
ApiResponse handle_api_ai_scan(const RouteContext& context);
ApiResponse handle_api_k8s_scan(const RouteContext& context);
ApiResponse handle_api_list_scans(const RouteContext& context);
ApiResponse handle_api_get_scan(const RouteContext& context);
ApiResponse handle_api_mcp_get_scan(const RouteContext& context);
ApiResponse handle_api_scan_progress(const RouteContext& context);
ApiResponse handle_api_cancel_scan(const RouteContext& context);

}  // namespace veydrin::api
