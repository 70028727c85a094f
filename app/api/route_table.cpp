// Every route of the local API in registration order: method, path pattern, handler, where it
// runs, its summary in the OpenAPI document and its capability group. Wiring a handler is
// replacing `not_yet` in its row; until then the row answers 501. The documents follow the
// table: a capability group lists its rows in table order.
#include "app/api/route_table.h"

#include <array>

#include "app/api/agent_tool_routes.h"
#include "app/api/channel_routes.h"
#include "app/api/cloud_account_routes.h"
#include "app/api/data_routes.h"
#include "app/api/governance_routes.h"
#include "app/api/local_tool_routes.h"
#include "app/api/notification_policy_routes.h"
#include "app/api/proxy_routes.h"
#include "app/api/report_routes.h"
#include "app/api/scan_routes.h"
#include "app/api/schedule_routes.h"
#include "app/api/self_description_routes.h"
#include "app/api/settings_routes.h"
#include "app/api/webhook_routes.h"

namespace veydrin::api {

namespace {
constexpr Handler not_yet = nullptr;
constexpr Work Memory = Work::Memory;
constexpr Work Store = Work::Store;

using Group = CapabilityGroup;
// A route that the OpenAPI document leaves out.
constexpr std::string_view not_described;

constexpr RouteRow row(std::string_view method, std::string_view pattern, Handler handler, Work work,
                       std::string_view summary, Group group) {
  return RouteRow{method, pattern, handler, work, summary, group};
}
}  // namespace

std::span<const RouteRow> route_table() {
  static const std::array table{
      row("GET", "/status", handle_api_status, Memory, "Health and runtime metadata", Group::meta),
      row("GET", "/v1/openapi.json", handle_api_openapi, Memory, "Machine-readable OpenAPI 3.1 schema", Group::meta),
      row("GET", "/v1/meta/capabilities", handle_api_capabilities, Memory, "Capability groups and route inventory",
          Group::meta),
      row("GET", "/v1/meta/error-model", handle_api_error_model, Memory, "Error envelope and retry semantics",
          Group::meta),
      row("GET", "/v1/meta/compatibility", handle_api_compatibility, Memory, "API versioning and deprecation policy",
          Group::meta),
      row("GET", "/v1/settings/general", handle_api_settings_general, Store, "General runtime settings",
          Group::settings),
      row("PATCH", "/v1/settings/general", handle_api_patch_settings_general, Store, "Update general runtime settings",
          Group::settings),
      row("GET", "/v1/settings/network", handle_api_settings_network, Store, "Network and local API settings",
          Group::settings),
      row("PATCH", "/v1/settings/network", handle_api_patch_settings_network, Store,
          "Update network and local API settings", Group::settings),
      row("GET", "/v1/settings/scan-policy", handle_api_settings_scan_policy, Store,
          "Global and provider scan policy settings", Group::settings),
      row("PATCH", "/v1/settings/scan-policy", handle_api_patch_settings_scan_policy, Store,
          "Update scan policy settings", Group::settings),
      row("POST", "/scan", handle_api_scan, Memory, not_described, Group::none),
      row("POST", "/api/scan", handle_api_scan, Memory, not_described, Group::none),
      row("GET", "/v1/scans", handle_api_list_scans, Memory, "List scan jobs with optional cursor pagination",
          Group::scan),
      row("POST", "/v1/scans", handle_api_scan, Memory, "Create an asynchronous scan job", Group::scan),
      row("GET", "/v1/scans/:scan_id", handle_api_get_scan, Memory, "Get one scan job", Group::scan),
      row("GET", "/v1/scans/:scan_id/progress", handle_api_scan_progress, Memory, "Get scan progress", Group::scan),
      row("POST", "/v1/scans/:scan_id/cancel", handle_api_cancel_scan, Memory, "Cancel a scan", Group::scan),
      row("GET", "/v1/findings", handle_api_list_findings, Store,
          "List current findings with optional cursor pagination", Group::findings),
      row("GET", "/v1/findings/lifecycle", handle_api_list_finding_lifecycle, Store, not_described, Group::none),
      row("GET", "/v1/findings/lifecycle/summary", handle_api_get_finding_lifecycle_summary, Store, not_described,
          Group::none),
      row("PATCH", "/v1/findings/:resource_id/lifecycle", handle_api_update_finding_lifecycle, Store, not_described,
          Group::none),
      row("GET", "/v1/finding-owners", handle_api_list_finding_owners, Store, not_described, Group::none),
      row("POST", "/v1/finding-owners", handle_api_upsert_finding_owner, Store, not_described, Group::none),
      row("GET", "/v1/org-units", handle_api_list_org_units, Store, not_described, Group::none),
      row("POST", "/v1/org-units", handle_api_upsert_org_unit, Store, not_described, Group::none),
      row("POST", "/v1/finding-owners/:owner_id/deactivate", handle_api_deactivate_finding_owner, Store, not_described,
          Group::none),
      row("GET", "/v1/reports/org-lifecycle-summary", handle_api_org_unit_lifecycle_summary, Store, not_described,
          Group::none),
      row("GET", "/v1/findings/handled", handle_api_list_handled_findings, Store, "List handled resource IDs",
          Group::findings),
      row("POST", "/v1/findings/:resource_id/handled", handle_api_mark_finding_handled, Store, "Mark a finding handled",
          Group::findings),
      row("GET", "/v1/scan-history", handle_api_list_scan_history, Store,
          "List scan history with optional cursor pagination", Group::findings),
      row("GET", "/v1/scan-history/:history_id", handle_api_get_scan_history_item, Store, "Get scan history detail",
          Group::findings),
      row("DELETE", "/v1/scan-history/:history_id", handle_api_delete_scan_history_item, Store,
          "Delete scan history detail", Group::findings),
      row("POST", "/v1/handoff/packages", handle_api_create_handoff_package, Store,
          "Create and persist a local handoff package", Group::handoff),
      row("GET", "/v1/handoff/packages", handle_api_list_handoff_packages, Store,
          "List local handoff packages with optional cursor pagination", Group::handoff),
      row("GET", "/v1/handoff/packages/:package_id", handle_api_get_handoff_package, Store,
          "Get one local handoff package", Group::handoff),
      row("POST", "/v1/reports/generate", handle_api_generate_report, Store, "Generate a report artifact",
          Group::reports),
      row("GET", "/v1/reports", handle_api_list_reports, Store, "List report artifacts with optional cursor pagination",
          Group::reports),
      row("GET", "/v1/reports/overview", handle_api_reports_overview, Store, "Governance overview report",
          Group::reports),
      row("GET", "/v1/reports/trend", handle_api_reports_trend, Store, "Trend report", Group::reports),
      row("GET", "/v1/reports/error-taxonomy", handle_api_reports_error_taxonomy, Store, "Error taxonomy report",
          Group::reports),
      row("GET", "/v1/reports/k8s-governance", handle_api_reports_k8s_governance, Store, "Kubernetes governance report",
          Group::reports),
      row("GET", "/v1/reports/k8s-action-plan", handle_api_reports_k8s_action_plan, Store, "Kubernetes action plan",
          Group::reports),
      row("GET", "/v1/reports/ai-governance", handle_api_reports_ai_governance, Store, "AI runtime governance report",
          Group::reports),
      row("GET", "/v1/reports/:report_id", handle_api_get_report, Store, "Get report metadata", Group::reports),
      row("GET", "/v1/reports/:report_id/download", handle_api_download_report, Store, "Download report bytes",
          Group::reports),
      row("GET", "/v1/events", handle_api_list_events, Store, "List local API/audit events with cursor pagination",
          Group::events),
      row("GET", "/v1/events/types", handle_api_event_types, Memory, "List event type names", Group::events),
      row("GET", "/v1/webhooks", handle_api_list_webhooks, Store, "List webhook subscriptions", Group::webhooks),
      row("POST", "/v1/webhooks", handle_api_create_webhook, Store,
          "Create webhook subscription with optional HMAC secret", Group::webhooks),
      row("DELETE", "/v1/webhooks/:webhook_id", handle_api_delete_webhook, Store, "Delete webhook subscription",
          Group::webhooks),
      row("POST", "/v1/webhooks/:webhook_id/test", handle_api_test_webhook, Store, "Send signed webhook test event",
          Group::webhooks),
      row("GET", "/v1/mcp/capabilities", handle_api_mcp_capabilities, Memory, "MCP tool inventory", Group::mcp),
      row("POST", "/v1/mcp/tools/run-scan", handle_api_mcp_run_scan, Memory, "MCP run scan tool", Group::mcp),
      row("GET", "/v1/mcp/tools/get-scan/:scan_id", handle_api_mcp_get_scan, Memory, "MCP get scan tool", Group::mcp),
      row("GET", "/v1/mcp/tools/settings", handle_api_mcp_get_settings, Store, "MCP settings snapshot tool",
          Group::mcp),
      row("PATCH", "/v1/mcp/tools/settings/general", handle_api_mcp_update_general_settings, Store,
          "MCP update general settings tool", Group::mcp),
      row("PATCH", "/v1/mcp/tools/scan-policy", handle_api_mcp_update_scan_policy, Store, "MCP update scan policy tool",
          Group::mcp),
      row("GET", "/v1/mcp/tools/reports", handle_api_mcp_list_reports, Store, "MCP list reports tool", Group::mcp),
      row("GET", "/v1/mcp/tools/reports/:report_id", handle_api_mcp_get_report, Store, "MCP get report metadata tool",
          Group::mcp),
      row("GET", "/v1/mcp/tools/k8s-governance", handle_api_mcp_get_k8s_governance, Store,
          "MCP Kubernetes governance tool", Group::mcp),
      row("GET", "/v1/mcp/tools/k8s-action-plan", handle_api_mcp_get_k8s_action_plan, Store,
          "MCP Kubernetes action plan tool", Group::mcp),
      row("GET", "/v1/k8s/contexts", handle_api_k8s_contexts, Store, "List kubeconfig contexts", Group::kubernetes),
      row("POST", "/v1/k8s/scans", handle_api_k8s_scan, Memory, "Run Kubernetes-only local scan", Group::kubernetes),
      row("GET", "/v1/k8s/findings", handle_api_k8s_findings, Store, "List Kubernetes findings", Group::kubernetes),
      row("GET", "/v1/k8s/gpu-summary", handle_api_k8s_gpu_summary, Store,
          "Summarize Kubernetes GPU allocatable/requested/limits", Group::kubernetes),
      row("GET", "/v1/k8s/nodes", handle_api_k8s_nodes, Store, "List Kubernetes nodes", Group::kubernetes),
      row("GET", "/v1/k8s/pods", handle_api_k8s_pods, Store, "List Kubernetes pods", Group::kubernetes),
      row("GET", "/v1/k8s/workloads", handle_api_k8s_workloads, Store, "List Kubernetes workloads", Group::kubernetes),
      row("GET", "/v1/k8s/persistent-volumes", handle_api_k8s_persistent_volumes, Store,
          "List Kubernetes PersistentVolumes", Group::kubernetes),
      row("GET", "/v1/k8s/persistent-volume-claims", handle_api_k8s_persistent_volume_claims, Store,
          "List Kubernetes PersistentVolumeClaims", Group::kubernetes),
      row("GET", "/v1/k8s/services", handle_api_k8s_services, Store, "List Kubernetes services", Group::kubernetes),
      row("GET", "/v1/ai/devices", handle_api_ai_devices, Store, "List local AI runtime devices", Group::ai_runtime),
      row("POST", "/v1/ai/scans", handle_api_ai_scan, Memory, "Run local AI runtime scan", Group::ai_runtime),
      row("GET", "/v1/ai/findings", handle_api_ai_findings, Store, "List AI runtime findings", Group::ai_runtime),
      row("GET", "/v1/ai/recommendations", handle_api_ai_recommendations, Store, "List AI runtime recommendations",
          Group::ai_runtime),
      row("GET", "/v1/accounts", handle_api_accounts, Store, not_described, Group::accounts),
      row("GET", "/v1/cloud-accounts", handle_api_list_cloud_accounts, Store, not_described, Group::cloud_accounts),
      row("POST", "/v1/cloud-accounts", handle_api_create_cloud_account, Store, not_described, Group::cloud_accounts),
      row("GET", "/v1/cloud-accounts/:account_id", handle_api_get_cloud_account, Store, not_described,
          Group::cloud_accounts),
      row("PATCH", "/v1/cloud-accounts/:account_id", handle_api_update_cloud_account, Store, not_described,
          Group::cloud_accounts),
      row("DELETE", "/v1/cloud-accounts/:account_id", handle_api_delete_cloud_account, Store, not_described,
          Group::cloud_accounts),
      row("POST", "/v1/cloud-accounts/test", handle_api_test_cloud_account, Store, not_described,
          Group::cloud_accounts),
      row("GET", "/v1/proxies", handle_api_list_proxies, Store, not_described, Group::proxies),
      row("POST", "/v1/proxies", handle_api_create_proxy, Store, not_described, Group::proxies),
      row("GET", "/v1/proxies/:proxy_id", handle_api_get_proxy, Store, not_described, Group::proxies),
      row("PATCH", "/v1/proxies/:proxy_id", handle_api_update_proxy, Store, not_described, Group::proxies),
      row("DELETE", "/v1/proxies/:proxy_id", handle_api_delete_proxy, Store, not_described, Group::proxies),
      row("POST", "/v1/proxies/test", handle_api_test_proxy, Store, not_described, Group::proxies),
      row("GET", "/v1/notifications/channels", handle_api_list_notification_channels, Store, not_described,
          Group::notifications),
      row("POST", "/v1/notifications/channels", handle_api_create_notification_channel, Store, not_described,
          Group::notifications),
      row("PATCH", "/v1/notifications/channels/:channel_id", handle_api_update_notification_channel, Store,
          not_described, Group::notifications),
      row("DELETE", "/v1/notifications/channels/:channel_id", handle_api_delete_notification_channel, Store,
          not_described, Group::notifications),
      row("POST", "/v1/notifications/channels/test", handle_api_test_notification_channel, Store, not_described,
          Group::notifications),
      row("GET", "/v1/notifications/policy", handle_api_get_notification_policy, Store, not_described,
          Group::notifications),
      row("PATCH", "/v1/notifications/policy", handle_api_patch_notification_policy, Store, not_described,
          Group::notifications),
      row("GET", "/v1/schedules", handle_api_list_schedules, Memory, not_described, Group::schedules),
      row("POST", "/v1/schedules", handle_api_create_schedule, Store, not_described, Group::schedules),
      row("GET", "/v1/schedules/:schedule_id", handle_api_get_schedule, Memory, not_described, Group::schedules),
      row("DELETE", "/v1/schedules/:schedule_id", handle_api_delete_schedule, Store, not_described, Group::schedules),
      row("POST", "/v1/schedules/:schedule_id/run-now", handle_api_run_schedule_now, Store, not_described,
          Group::schedules),
  };
  return table;
}

std::span<const CapabilityGroupRow> capability_groups() {
  static constexpr std::array groups{
      CapabilityGroupRow{Group::meta, "meta", "active"},
      CapabilityGroupRow{Group::scan, "scan", "active"},
      CapabilityGroupRow{Group::findings, "findings", "active"},
      CapabilityGroupRow{Group::handoff, "handoff", "active"},
      CapabilityGroupRow{Group::reports, "reports", "active"},
      CapabilityGroupRow{Group::events, "events", "beta"},
      CapabilityGroupRow{Group::webhooks, "webhooks", "beta"},
      CapabilityGroupRow{Group::mcp, "mcp", "beta"},
      CapabilityGroupRow{Group::accounts, "accounts", "active"},
      CapabilityGroupRow{Group::kubernetes, "kubernetes", "active"},
      CapabilityGroupRow{Group::ai_runtime, "ai_runtime", "active"},
      CapabilityGroupRow{Group::cloud_accounts, "cloud_accounts", "active"},
      CapabilityGroupRow{Group::proxies, "proxies", "active"},
      CapabilityGroupRow{Group::notifications, "notifications", "active"},
      CapabilityGroupRow{Group::settings, "settings", "active"},
      CapabilityGroupRow{Group::schedules, "schedules", "active"},
  };
  return groups;
}

}  // namespace veydrin::api
