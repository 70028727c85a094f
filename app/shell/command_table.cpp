// Every IPC command of the page, in declaration order: name, mode, body, arguments by key and
// kind. Wiring a body is replacing `not_yet` in its row.
#include <array>

#include "app/accounts/account_commands.h"
#include "app/analyst/analyst_commands.h"
#include "app/cleanup/confirm_cleanup.h"
#include "app/governance/governance_commands.h"
#include "app/jobs/scan_entry.h"
#include "app/monitor/monitor_commands.h"
#include "app/notifications/notification_commands.h"
#include "app/shell/commands.h"
#include "app/shell/dispatcher.h"
#include "app/shell/export_files.h"
#include "app/shell/external_links.h"
#include "app/shell/findings_export.h"
#include "app/shell/log_viewer.h"
#include "app/shell/startup.h"
#include "app/shell/support_snapshot.h"
#include "app/shell/update_download.h"
#include "app/shell/update_progress.h"
#include "app/store_commands/audit_log_commands.h"
#include "app/store_commands/channel_commands.h"
#include "app/store_commands/cloud_account_commands.h"
#include "app/store_commands/dashboard_stats.h"
#include "app/store_commands/enriched_scan_results.h"
#include "app/store_commands/findings_view_commands.h"
#include "app/store_commands/inventory_view_commands.h"
#include "app/store_commands/monitor_snapshots.h"
#include "app/store_commands/operator_roles.h"
#include "app/store_commands/policy_commands.h"
#include "app/store_commands/proxy_profile_commands.h"
#include "app/store_commands/rule_config_commands.h"
#include "app/store_commands/scan_history_commands.h"
#include "app/store_commands/scan_results_commands.h"
#include "app/store_commands/settings_commands.h"
#include "core/model/notification_channel.h"
#include "core/model/policy.h"
#include "core/model/wasted_resource.h"

namespace veydrin::shell::ipc {

namespace {
using Findings = std::vector<WastedResource>;
constexpr Mode Sync = Mode::Sync;
constexpr Mode Async = Mode::Async;
constexpr Mode Scan = Mode::Scan;
}  // namespace

std::span<const Command> command_table() {
  static const std::array table{
      command("run_scan", Scan, jobs::run_scan_body, optional_text("awsProfile"), optional_text("awsRegion"),
              optional_texts("selectedAccounts"), flag("demoMode"), flag("includeKubernetes"),
              optional_text("kubeconfigPath"), optional_text("kubeContext"), flag("includeAiRuntime")),
      command("get_scan_results", Async, store_commands::get_scan_results_body),
      command("get_enriched_scan_results", Async, store_commands::get_enriched_scan_results_body),
      command("get_enriched_scan_rows", Async, store_commands::get_enriched_scan_rows_body),
      command("get_finding_explanations", Async, store_commands::get_finding_explanations_body,
              record<std::vector<std::string>>("ids")),
      command("open_findings_view", Async, store_commands::open_findings_view_body,
              record<store_commands::FindingFilters>("filters"), whole("page"), whole("pageSize")),
      command("get_findings_view_page", Async, store_commands::get_findings_view_page_body, whole("view"),
              record<store_commands::FindingFilters>("filters"), whole("page"), whole("pageSize")),
      command("get_findings_view_keys", Async, store_commands::get_findings_view_keys_body, whole("view"),
              record<store_commands::FindingFilters>("filters")),
      command("get_findings_view_rows", Async, store_commands::get_findings_view_rows_body, whole("view"),
              record<store_commands::FindingFilters>("filters"), optional_texts("keys"), optional_whole("first"),
              optional_whole("count")),
      command("remove_from_findings_view", Async, store_commands::remove_from_findings_view_body, whole("view"),
              record<std::vector<std::string>>("keys")),
      command("open_inventory_view", Async, store_commands::open_inventory_view_body,
              record<std::vector<store_commands::InventoryMetricRow>>("metrics"),
              record<std::vector<store_commands::ProviderOption>>("providers"),
              record<store_commands::InventoryFilter>("filter"), whole("page"), whole("pageSize")),
      command("get_inventory_view_page", Async, store_commands::get_inventory_view_page_body, whole("view"),
              record<store_commands::InventoryFilter>("filter"), whole("page"), whole("pageSize")),
      command("get_inventory_view_keys", Async, store_commands::get_inventory_view_keys_body, whole("view"),
              record<store_commands::InventoryFilter>("filter"), optional_texts("keys")),
      command("get_inventory_view_rows", Async, store_commands::get_inventory_view_rows_body, whole("view"),
              record<store_commands::InventoryFilter>("filter"), optional_texts("keys")),
      command("replace_scan_results", Async, store_commands::replace_scan_results_body, record<Findings>("resources")),
      command("clear_scan_results", Async, store_commands::clear_scan_results_body),
      command("get_audit_logs", Async, store_commands::get_audit_logs_body, optional_whole("dateFrom"),
              optional_whole("dateTo"), whole("page")),
      command("clear_audit_logs", Async, store_commands::clear_audit_logs_body),
      command("confirm_cleanup", Async, cleanup::confirm_cleanup_body, record<Findings>("resources"), flag("demoMode")),
      command("get_cleanup_offers", Async, cleanup::get_cleanup_offers_body),
      command("get_dashboard_stats", Async, store_commands::get_dashboard_stats_body, flag("demoMode")),
      command("get_governance_stats", Async, governance::get_governance_stats_body, optional_whole("windowDays"),
              optional_flag("demoMode")),
      command("list_aws_profiles", Sync, accounts::list_aws_profiles_body),
      command("discover_importable_cloud_accounts", Sync, accounts::discover_importable_cloud_accounts_body),
      command("save_aws_profile", Sync, accounts::save_aws_profile_body, text("name"), text("key"), text("secret"),
              optional_text("region")),
      command("save_aws_profile_reference", Sync, accounts::save_aws_profile_reference_body, text("name"),
              optional_text("region")),
      command("delete_aws_profile", Sync, accounts::delete_aws_profile_body, text("name")),
      command("save_cloud_profile", Async, store_commands::save_cloud_profile_body, text("provider"), text("name"),
              text("credentials"), optional_whole("timeout"), optional_text("policy"), optional_text("proxyProfileId")),
      command("update_cloud_profile", Async, store_commands::update_cloud_profile_body, text("id"), text("provider"),
              text("name"), text("credentials"), optional_whole("timeout"), optional_text("policy"),
              optional_text("proxyProfileId")),
      command("list_cloud_profiles", Async, store_commands::list_cloud_profiles_body),
      command("list_proxy_profiles", Async, store_commands::list_proxy_profiles_body),
      command("save_proxy_profile", Async, accounts::save_proxy_profile_body, optional_text("id"), text("name"),
              text("protocol"), text("host"), whole("port"), optional_text("authUsername"),
              optional_text("authPassword")),
      command("delete_proxy_profile", Async, store_commands::delete_proxy_profile_body, text("id")),
      command("delete_cloud_profile", Async, store_commands::delete_cloud_profile_body, text("id")),
      command("download_and_install_update", Async, download_and_install_update_body, text("url"),
              optional_texts("candidateUrls"), optional_text("proxyChoice")),
      command("cancel_update_download", Sync, cancel_update_download_body),
      command("save_export_file", Sync, save_export_file_body, text("filename"), text("base64Data"),
              optional_flag("openAfterSave")),
      command("reveal_export_file", Sync, reveal_export_file_body, text("path")),
      command("export_findings_csv", Async, export_findings_csv_body, whole("view"), text("filename"),
              text("generatedAt")),
      command("save_setting", Async, store_commands::save_setting_body, text("key"), text("value")),
      command("get_setting", Async, store_commands::get_setting_body, text("key")),
      command("get_runtime_operator_role", Async, store_commands::get_runtime_operator_role_body),
      command("get_runtime_role_admin_guard", Async, store_commands::get_runtime_role_admin_guard_body),
      command("get_system_log_overview", Async, get_system_log_overview_body),
      command("read_system_logs", Async, read_system_logs_body),
      command("get_support_snapshot", Async, get_support_snapshot_body),
      command("get_data_file_status", Async, get_data_file_status_body),
      command("open_system_log_location", Async, open_system_log_location_body),
      command("open_system_log_file", Async, open_system_log_file_body),
      command("open_external_url", Async, open_external_url_body, text("url")),
      command("apply_proxy_settings", Async, accounts::apply_proxy_settings_body),
      command("test_proxy_connection", Async, accounts::test_proxy_connection_body, text("proxyMode"),
              optional_text("proxyUrl"), optional_text("proxyProfileId")),
      command("collect_metrics", Scan, monitor::collect_metrics_body, optional_text("awsProfile"),
              optional_text("awsRegion")),
      command("get_resource_metrics", Async, monitor::get_resource_metrics_body, flag("demoMode")),
      command("get_monitor_snapshots", Async, store_commands::get_monitor_snapshots_body, flag("demoMode"),
              optional_whole("windowDays")),
      command("test_connection", Async, accounts::test_connection_body, text("provider"), text("credentials"),
              optional_text("region"), optional_flag("silent"), optional_text("proxyProfileId"),
              optional_text("accountId")),
      command("track_event", Async, track_event_body, text("event"), value("meta")),
      command("list_policies", Async, store_commands::list_policies_body),
      command("save_policy_cmd", Async, store_commands::save_policy_body, record<Policy>("policy")),
      command("delete_policy_cmd", Async, store_commands::delete_policy_body, text("id")),
      command("list_notification_channels", Async, store_commands::list_notification_channels_body),
      command("save_notification_channel", Async, notifications::save_notification_channel_body,
              record<NotificationChannel>("channel")),
      command("delete_notification_channel", Async, store_commands::delete_notification_channel_body, text("id")),
      command("test_notification_channel", Async, notifications::test_notification_channel_body,
              record<NotificationChannel>("channel")),
      command("get_scan_history", Async, store_commands::get_scan_history_body),
      command("get_latest_scan_check_failures", Async, store_commands::get_latest_scan_check_failures_body),
      command("get_ai_analyst_summary", Async, analyst::get_ai_analyst_summary_body, optional_whole("windowDays")),
      command("get_ai_analyst_drilldown", Async, analyst::get_ai_analyst_drilldown_body, optional_whole("windowDays"),
              text("dimension"), text("key")),
      command("ask_ai_analyst_local", Async, analyst::ask_ai_analyst_local_body, text("question"),
              optional_whole("windowDays")),
      command("delete_scan_history", Async, store_commands::delete_scan_history_body, whole("id")),
      command("mark_resource_handled", Async, store_commands::mark_resource_handled_body, text("id"), text("provider"),
              optional_text("note"), optional_text("accountId")),
      command("list_finding_lifecycle_records", Async, governance::list_finding_lifecycle_records_body),
      command("list_finding_owner_records", Async, governance::list_finding_owner_records_body),
      command("upsert_finding_owner_record", Async, governance::upsert_finding_owner_record_body, text("id"),
              text("displayName"), optional_text("email"), optional_text("orgUnitId"), optional_text("role"),
              optional_flag("isActive")),
      command("list_org_unit_records", Async, governance::list_org_unit_records_body),
      command("upsert_org_unit_record", Async, governance::upsert_org_unit_record_body, text("id"), text("name"),
              optional_text("parentId"), optional_flag("isActive")),
      command("create_handoff_package_record", Async, governance::create_handoff_package_record_body, value("payload")),
      command("list_handoff_package_records", Async, governance::list_handoff_package_records_body),
      command("get_handoff_package_record", Async, governance::get_handoff_package_record_body, text("packageId")),
      command("assign_finding_owner_record", Async, governance::assign_finding_owner_record_body, text("resourceId"),
              text("provider"), text("ownerId"), optional_text("reopenReason"), optional_text("accountId")),
      command("deactivate_finding_owner_record", Async, governance::deactivate_finding_owner_record_body,
              text("ownerId"), optional_text("transferToOwnerId")),
      command("get_org_unit_lifecycle_summary", Async, governance::get_org_unit_lifecycle_summary_body),
      command("get_account_rules_config", Async, store_commands::get_account_rules_config_body, text("accountId")),
      command("get_provider_rules_config", Async, store_commands::get_provider_rules_config_body, text("provider")),
      command("update_account_rule_config", Async, store_commands::update_account_rule_config_body, text("accountId"),
              text("ruleId"), flag("enabled"), optional_text("params")),
  };
  return table;
}

}  // namespace veydrin::shell::ipc
