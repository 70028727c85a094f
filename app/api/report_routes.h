#pragma once
// The report routes: report files (generate, list, describe, download), the governance reports
// over the scan history (overview, trend, error taxonomy, Kubernetes, AI) and the current
// Kubernetes findings.
#include "app/api/router.h"

namespace veydrin::api {

ApiResponse handle_api_generate_report(const RouteContext& context);
ApiResponse handle_api_list_reports(const RouteContext& context);
ApiResponse handle_api_get_report(const RouteContext& context);
ApiResponse handle_api_download_report(const RouteContext& context);

ApiResponse handle_api_reports_overview(const RouteContext& context);
ApiResponse handle_api_reports_trend(const RouteContext& context);
ApiResponse handle_api_reports_error_taxonomy(const RouteContext& context);
ApiResponse handle_api_reports_k8s_governance(const RouteContext& context);
ApiResponse handle_api_reports_k8s_action_plan(const RouteContext& context);
ApiResponse handle_api_reports_ai_governance(const RouteContext& context);
ApiResponse handle_api_k8s_findings(const RouteContext& context);

}  // namespace veydrin::api
