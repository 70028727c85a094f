#pragma once
// The page's governance commands: statistics, the finding lifecycle, owners, organisation units
// and handoff packages. Each opens the store for its call after its own checks; a refusal or a
// store failure is the call's error text. The local API's routes call the same operations.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "app/governance/finding_owners.h"
#include "app/governance/governance_stats.h"
#include "app/governance/handoff_packages.h"
#include "app/governance/org_units.h"
#include "app/store/governance_records.h"
#include "core/json/value.h"

namespace veydrin::governance {

// The statistics of the stored history at the current time, as the page and the local API's
// report routes answer them. A history that cannot be read fails; lifecycle records that cannot
// be read count as none (one log line carries the store's error).
GovernanceStatsResponse governance_stats_from_store(const store::StorePool& pool,
                                                    std::optional<std::int64_t> window_days);

// Demonstration mode answers from the synthetic history with no lifecycle records and never
// opens the store.
GovernanceStatsResponse get_governance_stats_body(const base::AppHandle& app, std::optional<std::int64_t> window_days,
                                                  std::optional<bool> demo_mode);

store::FindingLifecycleRecord assign_finding_owner_record_body(const base::AppHandle& app, std::string resource_id,
                                                               std::string provider, std::string owner_id,
                                                               std::optional<std::string> reopen_reason,
                                                               std::optional<std::string> account_id);
std::vector<store::FindingLifecycleRecord> list_finding_lifecycle_records_body(const base::AppHandle& app);

std::vector<store::FindingOwnerRecord> list_finding_owner_records_body(const base::AppHandle& app);
store::FindingOwnerRecord upsert_finding_owner_record_body(const base::AppHandle& app, std::string id,
                                                           std::string display_name, std::optional<std::string> email,
                                                           std::optional<std::string> org_unit_id,
                                                           std::optional<std::string> role,
                                                           std::optional<bool> is_active);
OwnerDeactivation deactivate_finding_owner_record_body(const base::AppHandle& app, std::string owner_id,
                                                       std::optional<std::string> transfer_to_owner_id);

std::vector<store::OrgUnitRecord> list_org_unit_records_body(const base::AppHandle& app);
store::OrgUnitRecord upsert_org_unit_record_body(const base::AppHandle& app, std::string id, std::string name,
                                                 std::optional<std::string> parent_id, std::optional<bool> is_active);
std::vector<ApiOrgUnitLifecycleRow> get_org_unit_lifecycle_summary_body(const base::AppHandle& app);

// The payload must read as the create request; its reader's message otherwise.
ApiHandoffPackageSummary create_handoff_package_record_body(const base::AppHandle& app, json::Value payload);
std::vector<ApiHandoffPackageSummary> list_handoff_package_records_body(const base::AppHandle& app);
// By the trimmed id; "handoff package id not found" when none.
ApiHandoffPackageDetail get_handoff_package_record_body(const base::AppHandle& app, std::string package_id);

}  // namespace veydrin::governance
