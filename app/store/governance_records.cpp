#include "app/store/governance_records.h"

#include "app/store/row_decoder.h"
#include "app/store/rows_by_finding.h"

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

namespace {

constexpr std::string_view org_unit_columns = "id, name, parent_id, is_active, created_at, updated_at";
constexpr std::string_view owner_columns =
    "id, display_name, email, org_unit_id, role, is_active, created_at, updated_at";
constexpr std::string_view lifecycle_columns =
    "resource_id, provider, status, owner_id, due_at, assigned_at, in_progress_at, verified_at, closed_at, "
    "reopen_reason, evidence_note, created_at, updated_at, account_id";
constexpr std::string_view handoff_columns =
    "id, scope_type, audience, include_sensitive_fields, findings_count, identified_savings_monthly, "
    "estimated_co2e_kg_monthly, summary_filename, findings_filename, manifest_filename, summary_text, findings_csv, "
    "manifest_json, created_at";
constexpr std::string_view open_statuses = "('detected', 'triaged', 'assigned', 'in_progress', 'verified')";

std::string sql_text(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) out += part;
  return out;
}

}  // namespace

std::vector<OrgUnitRecord> list_org_units(sql::Connection& connection) {
  sql::Statement select(connection,
                        sql_text({"SELECT ", org_unit_columns, " FROM org_units ORDER BY is_active DESC, name ASC"}));
  return read_rows<OrgUnitRecord>(select);
}

std::vector<OrgUnitRecord> list_org_units(const StorePool& pool) { return list_org_units(*pool.acquire()); }

std::vector<FindingOwnerRecord> list_finding_owners(sql::Connection& connection) {
  sql::Statement select(connection, sql_text({"SELECT ", owner_columns,
                                              " FROM finding_owners ORDER BY is_active DESC, display_name ASC"}));
  return read_rows<FindingOwnerRecord>(select);
}

std::vector<FindingOwnerRecord> list_finding_owners(const StorePool& pool) {
  return list_finding_owners(*pool.acquire());
}

std::vector<FindingLifecycleRecord> list_finding_lifecycle(const StorePool& pool) {
  return select_all<FindingLifecycleRecord>(
      pool,
      sql_text({"SELECT ", lifecycle_columns, " FROM finding_lifecycle ORDER BY updated_at DESC, resource_id ASC"}));
}

std::optional<FindingLifecycleRecord> get_finding_lifecycle(sql::Connection& connection, std::string_view resource_id,
                                                            std::string_view provider,
                                                            const std::optional<std::string>& account_id) {
  const std::optional<std::string> account = account_key(account_id);
  sql::Statement select(connection, sql_text({"SELECT ", lifecycle_columns, " FROM finding_lifecycle WHERE ",
                                              account ? row_of_the_account : row_without_account}));
  select.bind(1, resource_id);
  if (account) select.bind(2, *account).bind(3, provider);
  if (!select.step()) return std::nullopt;
  return read_row<FindingLifecycleRecord>(select);
}

void upsert_finding_lifecycle(sql::Connection& connection, const FindingLifecycleRecord& r) {
  sql::Statement insert(connection, sql_text({"INSERT OR REPLACE INTO finding_lifecycle (", lifecycle_columns,
                                              ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"}));
  insert.bind_all(r.resource_id, r.provider, r.status, r.owner_id, r.due_at, r.assigned_at, r.in_progress_at,
                  r.verified_at, r.closed_at, r.reopen_reason, r.evidence_note, r.created_at, r.updated_at,
                  account_key(r.account_id));
  insert.run();
}

void upsert_finding_owner(sql::Connection& connection, const FindingOwnerRecord& o) {
  sql::Statement insert(connection, sql_text({"INSERT OR REPLACE INTO finding_owners (", owner_columns,
                                              ") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"}));
  insert.bind_all(o.id, o.display_name, o.email, o.org_unit_id, o.role, o.is_active, o.created_at, o.updated_at);
  insert.run();
}

std::int64_t count_open_findings_of_owner(sql::Connection& connection, std::string_view owner_id) {
  sql::Statement count(connection, sql_text({"SELECT COUNT(*) AS n FROM finding_lifecycle WHERE owner_id = ? AND "
                                             "status IN ",
                                             open_statuses}));
  count.bind(1, owner_id);
  count.step();
  return count.get<std::int64_t>("n");
}

std::int64_t transfer_open_findings(sql::Connection& connection, std::string_view from_owner_id,
                                    std::string_view to_owner_id, std::int64_t updated_at) {
  sql::Statement update(connection, sql_text({"UPDATE finding_lifecycle SET owner_id = ?, updated_at = ? "
                                              "WHERE owner_id = ? AND status IN ",
                                              open_statuses}));
  update.bind_all(to_owner_id, updated_at, from_owner_id);
  update.run();
  return connection.changes();
}

void deactivate_finding_owner(sql::Connection& connection, std::string_view owner_id, std::int64_t updated_at) {
  sql::Statement update(connection, "UPDATE finding_owners SET is_active = 0, updated_at = ? WHERE id = ?");
  update.bind_all(updated_at, owner_id);
  update.run();
}

void upsert_org_unit(sql::Connection& connection, const OrgUnitRecord& u) {
  sql::Statement insert(
      connection, sql_text({"INSERT OR REPLACE INTO org_units (", org_unit_columns, ") VALUES (?, ?, ?, ?, ?, ?)"}));
  insert.bind_all(u.id, u.name, u.parent_id, u.is_active, u.created_at, u.updated_at);
  insert.run();
}

void insert_handoff_package(sql::Connection& connection, const HandoffPackageRecord& p) {
  sql::Statement insert(connection, sql_text({"INSERT INTO handoff_packages (", handoff_columns,
                                              ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"}));
  insert.bind_all(p.id, p.scope_type, p.audience, p.include_sensitive_fields, p.findings_count,
                  p.identified_savings_monthly, p.estimated_co2e_kg_monthly, p.summary_filename, p.findings_filename,
                  p.manifest_filename, p.summary_text, p.findings_csv, p.manifest_json, p.created_at);
  insert.run();
}

std::vector<HandoffPackageRecord> list_handoff_packages(const StorePool& pool) {
  auto connection = pool.acquire();
  sql::Statement select(
      *connection, sql_text({"SELECT ", handoff_columns, " FROM handoff_packages ORDER BY created_at DESC, id DESC"}));
  std::vector<HandoffPackageRecord> out;
  while (select.step()) out.push_back(read_handoff_package(select));
  return out;
}

std::optional<HandoffPackageRecord> get_handoff_package(const StorePool& pool, std::string_view id) {
  auto connection = pool.acquire();
  sql::Statement select(*connection, sql_text({"SELECT ", handoff_columns, " FROM handoff_packages WHERE id = ?"}));
  select.bind(1, id);
  if (!select.step()) return std::nullopt;
  return read_handoff_package(select);
}

}  // namespace veydrin::store
