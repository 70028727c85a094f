#include "app/governance/governance_commands.h"

#include "app/base/runtime.h"
#include "app/base/startup_log.h"
#include "app/governance/demo_history.h"
#include "app/governance/finding_lifecycle.h"
#include "app/store/unix_time.h"
#include "app/store_commands/store_command.h"
#include "core/text/utf8.h"

namespace veydrin::governance {

namespace {

OpenStore store_of(const base::AppHandle& app) {
  return [&app] { return base::open_store(app.state()->db_path); };
}

}  // namespace

GovernanceStatsResponse governance_stats_from_store(const store::StorePool& pool,
                                                    std::optional<std::int64_t> window_days) {
  const std::vector<store::ScanHistoryItem> history = store::get_scan_history(pool);
  std::vector<store::FindingLifecycleRecord> lifecycle;
  try {
    lifecycle = store::list_finding_lifecycle(pool);
  } catch (...) {
    base::log_startup_event("Governance stats: lifecycle records unreadable, counted as none: " +
                            base::current_exception_text());
  }
  return compute_governance_stats(history, lifecycle, window_days, store::unix_now());
}

GovernanceStatsResponse get_governance_stats_body(const base::AppHandle& app, std::optional<std::int64_t> window_days,
                                                  std::optional<bool> demo_mode) {
  if (demo_mode.value_or(false)) {
    const std::int64_t now = store::unix_now();
    return compute_governance_stats(generate_demo_governance_history(window_days, now), {}, window_days, now);
  }
  return store_commands::with_store(
      app, [&](const store::StorePool& pool) { return governance_stats_from_store(pool, window_days); });
}

store::FindingLifecycleRecord assign_finding_owner_record_body(const base::AppHandle& app, std::string resource_id,
                                                               std::string provider, std::string owner_id,
                                                               std::optional<std::string> reopen_reason,
                                                               std::optional<std::string> account_id) {
  return assign_finding_owner(store_of(app), resource_id, provider, owner_id,
                              reopen_reason ? std::optional<std::string_view>(*reopen_reason) : std::nullopt,
                              account_id);
}

std::vector<store::FindingLifecycleRecord> list_finding_lifecycle_records_body(const base::AppHandle& app) {
  return store_commands::with_store(app,
                                    [](const store::StorePool& pool) { return store::list_finding_lifecycle(pool); });
}

std::vector<store::FindingOwnerRecord> list_finding_owner_records_body(const base::AppHandle& app) {
  return store_commands::with_store(app, [](const store::StorePool& pool) { return store::list_finding_owners(pool); });
}

store::FindingOwnerRecord upsert_finding_owner_record_body(const base::AppHandle& app, std::string id,
                                                           std::string display_name, std::optional<std::string> email,
                                                           std::optional<std::string> org_unit_id,
                                                           std::optional<std::string> role,
                                                           std::optional<bool> is_active) {
  return upsert_finding_owner_record(
      store_of(app),
      {std::move(id), std::move(display_name), std::move(email), std::move(org_unit_id), std::move(role), is_active},
      "id and display_name are required");
}

OwnerDeactivation deactivate_finding_owner_record_body(const base::AppHandle& app, std::string owner_id,
                                                       std::optional<std::string> transfer_to_owner_id) {
  const std::string owner(text::trim(owner_id));
  if (owner.empty()) throw Refusal(400, "owner_id is required");
  return deactivate_finding_owner_record(store_of(app), owner, transfer_to_owner_id);
}

std::vector<store::OrgUnitRecord> list_org_unit_records_body(const base::AppHandle& app) {
  return store_commands::with_store(app, [](const store::StorePool& pool) { return store::list_org_units(pool); });
}

store::OrgUnitRecord upsert_org_unit_record_body(const base::AppHandle& app, std::string id, std::string name,
                                                 std::optional<std::string> parent_id, std::optional<bool> is_active) {
  return upsert_org_unit_record(store_of(app), {std::move(id), std::move(name), std::move(parent_id), is_active},
                                "id and name are required");
}

std::vector<ApiOrgUnitLifecycleRow> get_org_unit_lifecycle_summary_body(const base::AppHandle& app) {
  return store_commands::with_store(app, [](const store::StorePool& pool) { return org_unit_lifecycle_summary(pool); });
}

ApiHandoffPackageSummary create_handoff_package_record_body(const base::AppHandle& app, json::Value payload) {
  const auto request = json::from_value<ApiHandoffPackageCreateRequest>(payload);
  return store_commands::with_store(
      app, [&](const store::StorePool& pool) { return create_handoff_package(pool, request); });
}

std::vector<ApiHandoffPackageSummary> list_handoff_package_records_body(const base::AppHandle& app) {
  return store_commands::with_store(app, [](const store::StorePool& pool) {
    std::vector<ApiHandoffPackageSummary> out;
    for (store::HandoffPackageRecord& record : store::list_handoff_packages(pool)) {
      out.push_back(map_handoff_package_summary(std::move(record)));
    }
    return out;
  });
}

ApiHandoffPackageDetail get_handoff_package_record_body(const base::AppHandle& app, std::string package_id) {
  return store_commands::with_store(app, [&](const store::StorePool& pool) {
    auto record = store::get_handoff_package(pool, text::trim(package_id));
    if (!record) throw Refusal(404, "handoff package id not found");
    return map_handoff_package_detail(std::move(*record));
  });
}

}  // namespace veydrin::governance
