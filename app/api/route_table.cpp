// Every route of the local API in registration order: method, path pattern, handler and where
// it runs. Wiring a handler is replacing `not_yet` in its row; until then the row answers 501.
#include "app/api/route_table.h"

#include <array>

#include "app/api/data_routes.h"
#include "app/api/governance_routes.h"
#include "app/api/local_tool_routes.h"
#include "app/api/report_routes.h"
#include "app/api/scan_routes.h"
#include "app/api/schedule_routes.h"
#include "app/api/webhook_routes.h"

namespace veydrin::api {

namespace {
constexpr Handler not_yet = nullptr;
constexpr Work Memory = Work::Memory;
constexpr Work Store = Work::Store;

constexpr RouteRow row(std::string_view method, std::string_view pattern, std::string_view handler_name,
                       Handler handler, Work work) {
  return RouteRow{method, pattern, handler_name, handler, work};
}
}  // namespace

std::span<const RouteRow> route_table() {
  static const std::array table{
      row("GET", "/status", "handle_api_status", not_yet, Memory),
      row("GET", "/v1/openapi.json", "handle_api_openapi", not_yet, Memory),
      row("GET", "/v1/meta/capabilities", "handle_api_capabilities", not_yet, Memory),
      row("GET", "/v1/meta/error-model", "handle_api_error_model", not_yet, Memory),
      row("GET", "/v1/meta/compatibility", "handle_api_compatibility", not_yet, Memory),
      row("GET", "/v1/settings/general", "handle_api_settings_general", not_yet, Store),
      row("PATCH", "/v1/settings/general", "handle_api_patch_settings_general", not_yet, Store),
      row("GET", "/v1/settings/network", "handle_api_settings_network", not_yet, Store),
      row("PATCH", "/v1/settings/network", "handle_api_patch_settings_network", not_yet, Store),
      row("GET", "/v1/settings/scan-policy", "handle_api_settings_scan_policy", not_yet, Store),
      row("PATCH", "/v1/settings/scan-policy", "handle_api_patch_settings_scan_policy", not_yet, Store),
      row("POST", "/scan", "handle_api_scan", handle_api_scan, Memory),
      row("POST", "/api/scan", "handle_api_scan", handle_api_scan, Memory),
      row("GET", "/v1/scans", "handle_api_list_scans", handle_api_list_scans, Memory),
      row("POST", "/v1/scans", "handle_api_scan", handle_api_scan, Memory),
      row("GET", "/v1/scans/:scan_id", "handle_api_get_scan", handle_api_get_scan, Memory),
      row("GET", "/v1/scans/:scan_id/progress", "handle_api_scan_progress", handle_api_scan_progress, Memory),
      row("POST", "/v1/scans/:scan_id/cancel", "handle_api_cancel_scan", handle_api_cancel_scan, Memory),
      row("GET", "/v1/findings", "handle_api_list_findings", handle_api_list_findings, Store),
      row("GET", "/v1/findings/lifecycle", "handle_api_list_finding_lifecycle", handle_api_list_finding_lifecycle,
          Store),
      row("GET", "/v1/findings/lifecycle/summary", "handle_api_get_finding_lifecycle_summary",
          handle_api_get_finding_lifecycle_summary, Store),
      row("PATCH", "/v1/findings/:resource_id/lifecycle", "handle_api_update_finding_lifecycle",
          handle_api_update_finding_lifecycle, Store),
      row("GET", "/v1/finding-owners", "handle_api_list_finding_owners", handle_api_list_finding_owners, Store),
      row("POST", "/v1/finding-owners", "handle_api_upsert_finding_owner", handle_api_upsert_finding_owner, Store),
      row("GET", "/v1/org-units", "handle_api_list_org_units", handle_api_list_org_units, Store),
      row("POST", "/v1/org-units", "handle_api_upsert_org_unit", handle_api_upsert_org_unit, Store),
      row("POST", "/v1/finding-owners/:owner_id/deactivate", "handle_api_deactivate_finding_owner",
          handle_api_deactivate_finding_owner, Store),
      row("GET", "/v1/reports/org-lifecycle-summary", "handle_api_org_unit_lifecycle_summary",
          handle_api_org_unit_lifecycle_summary, Store),
      row("GET", "/v1/findings/handled", "handle_api_list_handled_findings", handle_api_list_handled_findings, Store),
      row("POST", "/v1/findings/:resource_id/handled", "handle_api_mark_finding_handled",
          handle_api_mark_finding_handled, Store),
      row("GET", "/v1/scan-history", "handle_api_list_scan_history", handle_api_list_scan_history, Store),
      row("GET", "/v1/scan-history/:history_id", "handle_api_get_scan_history_item", handle_api_get_scan_history_item,
          Store),
      row("DELETE", "/v1/scan-history/:history_id", "handle_api_delete_scan_history_item",
          handle_api_delete_scan_history_item, Store),
      row("POST", "/v1/handoff/packages", "handle_api_create_handoff_package", handle_api_create_handoff_package,
          Store),
      row("GET", "/v1/handoff/packages", "handle_api_list_handoff_packages", handle_api_list_handoff_packages, Store),
      row("GET", "/v1/handoff/packages/:package_id", "handle_api_get_handoff_package", handle_api_get_handoff_package,
          Store),
      row("POST", "/v1/reports/generate", "handle_api_generate_report", handle_api_generate_report, Store),
      row("GET", "/v1/reports", "handle_api_list_reports", handle_api_list_reports, Store),
      row("GET", "/v1/reports/overview", "handle_api_reports_overview", handle_api_reports_overview, Store),
      row("GET", "/v1/reports/trend", "handle_api_reports_trend", handle_api_reports_trend, Store),
      row("GET", "/v1/reports/error-taxonomy", "handle_api_reports_error_taxonomy", handle_api_reports_error_taxonomy,
          Store),
      row("GET", "/v1/reports/k8s-governance", "handle_api_reports_k8s_governance", handle_api_reports_k8s_governance,
          Store),
      row("GET", "/v1/reports/k8s-action-plan", "handle_api_reports_k8s_action_plan",
          handle_api_reports_k8s_action_plan, Store),
      row("GET", "/v1/reports/ai-governance", "handle_api_reports_ai_governance", handle_api_reports_ai_governance,
          Store),
      row("GET", "/v1/reports/:report_id", "handle_api_get_report", handle_api_get_report, Store),
      row("GET", "/v1/reports/:report_id/download", "handle_api_download_report", handle_api_download_report, Store),
      row("GET", "/v1/events", "handle_api_list_events", handle_api_list_events, Store),
      row("GET", "/v1/events/types", "handle_api_event_types", not_yet, Memory),
      row("GET", "/v1/webhooks", "handle_api_list_webhooks", handle_api_list_webhooks, Store),
      row("POST", "/v1/webhooks", "handle_api_create_webhook", handle_api_create_webhook, Store),
      row("DELETE", "/v1/webhooks/:webhook_id", "handle_api_delete_webhook", handle_api_delete_webhook, Store),
      row("POST", "/v1/webhooks/:webhook_id/test", "handle_api_test_webhook", handle_api_test_webhook, Store),
      row("GET", "/v1/mcp/capabilities", "handle_api_mcp_capabilities", not_yet, Memory),
      row("POST", "/v1/mcp/tools/run-scan", "handle_api_mcp_run_scan", handle_api_mcp_run_scan, Memory),
      row("GET", "/v1/mcp/tools/k8s-governance", "handle_api_mcp_get_k8s_governance", not_yet, Store),
      row("GET", "/v1/mcp/tools/k8s-action-plan", "handle_api_mcp_get_k8s_action_plan", not_yet, Store),
      row("GET", "/v1/mcp/tools/get-scan/:scan_id", "handle_api_mcp_get_scan", handle_api_mcp_get_scan, Memory),
      row("GET", "/v1/mcp/tools/settings", "handle_api_mcp_get_settings", not_yet, Store),
      row("PATCH", "/v1/mcp/tools/settings/general", "handle_api_mcp_update_general_settings", not_yet, Store),
      row("PATCH", "/v1/mcp/tools/scan-policy", "handle_api_mcp_update_scan_policy", not_yet, Store),
      row("GET", "/v1/mcp/tools/reports", "handle_api_mcp_list_reports", not_yet, Store),
      row("GET", "/v1/mcp/tools/reports/:report_id", "handle_api_mcp_get_report", not_yet, Store),
      row("GET", "/v1/k8s/contexts", "handle_api_k8s_contexts", handle_api_k8s_contexts, Store),
      row("POST", "/v1/k8s/scans", "handle_api_k8s_scan", handle_api_k8s_scan, Memory),
      row("GET", "/v1/k8s/findings", "handle_api_k8s_findings", handle_api_k8s_findings, Store),
      row("GET", "/v1/k8s/gpu-summary", "handle_api_k8s_gpu_summary", handle_api_k8s_gpu_summary, Store),
      row("GET", "/v1/k8s/nodes", "handle_api_k8s_nodes", handle_api_k8s_nodes, Store),
      row("GET", "/v1/k8s/pods", "handle_api_k8s_pods", handle_api_k8s_pods, Store),
      row("GET", "/v1/k8s/workloads", "handle_api_k8s_workloads", handle_api_k8s_workloads, Store),
      row("GET", "/v1/k8s/persistent-volumes", "handle_api_k8s_persistent_volumes", handle_api_k8s_persistent_volumes,
          Store),
      row("GET", "/v1/k8s/persistent-volume-claims", "handle_api_k8s_persistent_volume_claims",
          handle_api_k8s_persistent_volume_claims, Store),
      row("GET", "/v1/k8s/services", "handle_api_k8s_services", handle_api_k8s_services, Store),
      row("GET", "/v1/ai/devices", "handle_api_ai_devices", handle_api_ai_devices, Store),
      row("POST", "/v1/ai/scans", "handle_api_ai_scan", handle_api_ai_scan, Memory),
      row("GET", "/v1/ai/findings", "handle_api_ai_findings", handle_api_ai_findings, Store),
      row("GET", "/v1/ai/recommendations", "handle_api_ai_recommendations", handle_api_ai_recommendations, Store),
      row("GET", "/v1/accounts", "handle_api_accounts", not_yet, Store),
      row("GET", "/v1/cloud-accounts", "handle_api_list_cloud_accounts", not_yet, Store),
      row("POST", "/v1/cloud-accounts", "handle_api_create_cloud_account", not_yet, Store),
      row("GET", "/v1/cloud-accounts/:account_id", "handle_api_get_cloud_account", not_yet, Store),
      row("PATCH", "/v1/cloud-accounts/:account_id", "handle_api_update_cloud_account", not_yet, Store),
      row("DELETE", "/v1/cloud-accounts/:account_id", "handle_api_delete_cloud_account", not_yet, Store),
      row("POST", "/v1/cloud-accounts/test", "handle_api_test_cloud_account", not_yet, Store),
      row("GET", "/v1/proxies", "handle_api_list_proxies", not_yet, Store),
      row("POST", "/v1/proxies", "handle_api_create_proxy", not_yet, Store),
      row("GET", "/v1/proxies/:proxy_id", "handle_api_get_proxy", not_yet, Store),
      row("PATCH", "/v1/proxies/:proxy_id", "handle_api_update_proxy", not_yet, Store),
      row("DELETE", "/v1/proxies/:proxy_id", "handle_api_delete_proxy", not_yet, Store),
      row("POST", "/v1/proxies/test", "handle_api_test_proxy", not_yet, Store),
      row("GET", "/v1/notifications/channels", "handle_api_list_notification_channels", not_yet, Store),
      row("POST", "/v1/notifications/channels", "handle_api_create_notification_channel", not_yet, Store),
      row("PATCH", "/v1/notifications/channels/:channel_id", "handle_api_update_notification_channel", not_yet, Store),
      row("DELETE", "/v1/notifications/channels/:channel_id", "handle_api_delete_notification_channel", not_yet, Store),
      row("POST", "/v1/notifications/channels/test", "handle_api_test_notification_channel", not_yet, Store),
      row("GET", "/v1/notifications/policy", "handle_api_get_notification_policy", not_yet, Store),
      row("PATCH", "/v1/notifications/policy", "handle_api_patch_notification_policy", not_yet, Store),
      row("GET", "/v1/schedules", "handle_api_list_schedules", handle_api_list_schedules, Memory),
      row("POST", "/v1/schedules", "handle_api_create_schedule", handle_api_create_schedule, Store),
      row("GET", "/v1/schedules/:schedule_id", "handle_api_get_schedule", handle_api_get_schedule, Memory),
      row("DELETE", "/v1/schedules/:schedule_id", "handle_api_delete_schedule", handle_api_delete_schedule, Store),
      row("POST", "/v1/schedules/:schedule_id/run-now", "handle_api_run_schedule_now", handle_api_run_schedule_now,
          Store),
  };
  return table;
}

}  // namespace veydrin::api
