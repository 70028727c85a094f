#include "app/store/governance_records.h"

#include "app/store/row_decoder.h"

namespace veydrin::store {

HandoffPackageRecord read_handoff_package(const sql::Statement& row) {
  return {.id = row.get<std::string>("id"),
          .scope_type = row.get<std::string>("scope_type"),
          .audience = row.get<std::string>("audience"),
          .include_sensitive_fields = row.get<bool>("include_sensitive_fields"),
          .findings_count = row.get<std::int64_t>("findings_count"),
          .identified_savings_monthly = row.get<double>("identified_savings_monthly"),
          .estimated_co2e_kg_monthly = row.get<double>("estimated_co2e_kg_monthly"),
          .summary_filename = row.get<std::string>("summary_filename"),
          .findings_filename = row.get<std::string>("findings_filename"),
          .manifest_filename = row.get<std::string>("manifest_filename"),
          .summary_text = row.get<std::string>("summary_text"),
          .findings_csv = row.get<std::string>("findings_csv"),
          .manifest_json = row.get<std::string>("manifest_json"),
          .created_at = row.get<std::int64_t>("created_at")};
}

std::vector<OrgUnitRecord> list_org_units(const StorePool& pool) {
  return select_all<OrgUnitRecord>(pool,
                                   "SELECT id, name, parent_id, is_active, created_at, updated_at FROM org_units "
                                   "ORDER BY is_active DESC, name ASC");
}

std::vector<FindingOwnerRecord> list_finding_owners(const StorePool& pool) {
  return select_all<FindingOwnerRecord>(
      pool,
      "SELECT id, display_name, email, org_unit_id, role, is_active, created_at, updated_at "
      "FROM finding_owners ORDER BY is_active DESC, display_name ASC");
}

std::vector<FindingLifecycleRecord> list_finding_lifecycle(const StorePool& pool) {
  return select_all<FindingLifecycleRecord>(
      pool,
      "SELECT resource_id, provider, status, owner_id, due_at, assigned_at, in_progress_at, "
      "verified_at, closed_at, reopen_reason, evidence_note, created_at, updated_at "
      "FROM finding_lifecycle ORDER BY updated_at DESC, resource_id ASC");
}

}  // namespace veydrin::store
