#include "app/store/schema.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <unordered_set>

#include "app/store/policies.h"
#include "app/store/scan_rule_catalogue.h"
#include "app/store/uuid.h"

namespace veydrin::store {
namespace {

// Bumped whenever a table, column or key changes; files of other programs' versions read 0.
constexpr std::int64_t schema_version = 4;

// A handled mark and a lifecycle record belong to one finding: the one of its account when they
// name one (nullable `account_id`, keyed with the id and provider by account_keys below), else
// every finding of their resource id, as rows stored before findings named their account do.
constexpr const char* handled_resources_table =
    "CREATE TABLE IF NOT EXISTS handled_resources (resource_id TEXT, provider TEXT NOT NULL, "
    "handled_at INTEGER NOT NULL, note TEXT, account_id TEXT)";
constexpr const char* finding_lifecycle_table =
    "CREATE TABLE IF NOT EXISTS finding_lifecycle (resource_id TEXT, provider TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'detected', owner_id TEXT, due_at INTEGER, assigned_at INTEGER, "
    "in_progress_at INTEGER, verified_at INTEGER, closed_at INTEGER, reopen_reason TEXT, evidence_note TEXT, "
    "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL, account_id TEXT)";

// In creation order. `scanned_resources` is keyed by the finding's position in its list, not
// by `id`: several checks of one resource give several findings with the same id.
constexpr const char* tables[] = {
    "CREATE TABLE IF NOT EXISTS resource_metrics (id TEXT PRIMARY KEY, provider TEXT, region TEXT, "
    "resource_type TEXT, name TEXT, status TEXT, cpu_utilization REAL, network_in_mb REAL, connections INTEGER, "
    "source TEXT, account_id TEXT, updated_at INTEGER)",
    "CREATE TABLE IF NOT EXISTS resource_metrics_history (id INTEGER PRIMARY KEY, resource_id TEXT NOT NULL, "
    "provider TEXT, region TEXT, resource_type TEXT, name TEXT, status TEXT, cpu_utilization REAL, "
    "network_in_mb REAL, connections INTEGER, source TEXT, account_id TEXT, collected_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS cleanup_history (id INTEGER PRIMARY KEY, resource_id TEXT NOT NULL, "
    "resource_type TEXT NOT NULL, saved_amount REAL NOT NULL, cleaned_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS scanned_resources (id TEXT NOT NULL, provider TEXT NOT NULL, region TEXT NOT NULL, "
    "resource_type TEXT NOT NULL, details TEXT NOT NULL, estimated_monthly_cost REAL NOT NULL, "
    "scanned_at INTEGER NOT NULL, action_type TEXT DEFAULT 'DELETE', position INTEGER PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS audit_logs (id INTEGER PRIMARY KEY, action TEXT NOT NULL, target TEXT NOT NULL, "
    "details TEXT, created_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS cloud_profiles (id TEXT PRIMARY KEY, provider TEXT NOT NULL, name TEXT NOT NULL, "
    "credentials TEXT NOT NULL, created_at INTEGER NOT NULL, proxy_profile_id TEXT)",
    "CREATE TABLE IF NOT EXISTS proxy_profiles (id TEXT PRIMARY KEY, name TEXT NOT NULL, protocol TEXT NOT NULL, "
    "host TEXT NOT NULL, port INTEGER NOT NULL, auth_username TEXT, auth_password TEXT, created_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT)",
    "CREATE TABLE IF NOT EXISTS policies (id TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT, "
    "target_type TEXT NOT NULL, conditions TEXT NOT NULL, logic TEXT NOT NULL, is_active BOOLEAN NOT NULL DEFAULT 1, "
    "priority INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS notification_channels (id TEXT PRIMARY KEY, name TEXT NOT NULL, method TEXT NOT NULL, "
    "config TEXT NOT NULL, is_active BOOLEAN NOT NULL DEFAULT 1, proxy_profile_id TEXT, trigger_mode TEXT, "
    "min_savings REAL, min_findings INTEGER)",
    "CREATE TABLE IF NOT EXISTS scan_history (id INTEGER PRIMARY KEY, scanned_at INTEGER NOT NULL, "
    "total_waste REAL NOT NULL, resource_count INTEGER NOT NULL, status TEXT DEFAULT 'completed', "
    "results_json TEXT NOT NULL)",
    handled_resources_table,
    finding_lifecycle_table,
    "CREATE TABLE IF NOT EXISTS handoff_packages (id TEXT PRIMARY KEY, scope_type TEXT NOT NULL, "
    "audience TEXT NOT NULL, include_sensitive_fields BOOLEAN NOT NULL DEFAULT 0, findings_count INTEGER NOT NULL, "
    "identified_savings_monthly REAL NOT NULL, estimated_co2e_kg_monthly REAL NOT NULL, "
    "summary_filename TEXT NOT NULL, findings_filename TEXT NOT NULL, manifest_filename TEXT NOT NULL, "
    "summary_text TEXT NOT NULL, findings_csv TEXT NOT NULL, manifest_json TEXT NOT NULL, "
    "created_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS finding_owners (id TEXT PRIMARY KEY, display_name TEXT NOT NULL, email TEXT, "
    "org_unit_id TEXT, role TEXT NOT NULL DEFAULT 'owner', is_active BOOLEAN NOT NULL DEFAULT 1, "
    "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS org_units (id TEXT PRIMARY KEY, name TEXT NOT NULL, parent_id TEXT, "
    "is_active BOOLEAN NOT NULL DEFAULT 1, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS scan_rule_templates (id TEXT PRIMARY KEY, provider TEXT NOT NULL, "
    "name TEXT NOT NULL, description TEXT, default_params TEXT)",
    "CREATE TABLE IF NOT EXISTS account_scan_config (account_id TEXT NOT NULL, rule_id TEXT NOT NULL, "
    "enabled BOOLEAN NOT NULL DEFAULT 1, custom_params TEXT, PRIMARY KEY (account_id, rule_id))",
};

// Columns that later versions added. On a file that has them, each fails at once and is skipped.
// The findings' account columns come after the findings are keyed by position (below).
constexpr const char* migrations[] = {
    "ALTER TABLE scanned_resources ADD COLUMN action_type TEXT DEFAULT 'DELETE'",
    "ALTER TABLE cloud_profiles ADD COLUMN timeout_seconds INTEGER",
    "ALTER TABLE cloud_profiles ADD COLUMN policy_custom TEXT",
    "ALTER TABLE cloud_profiles ADD COLUMN proxy_profile_id TEXT",
    "ALTER TABLE notification_channels ADD COLUMN proxy_profile_id TEXT",
    "ALTER TABLE notification_channels ADD COLUMN trigger_mode TEXT",
    "ALTER TABLE notification_channels ADD COLUMN min_savings REAL",
    "ALTER TABLE notification_channels ADD COLUMN min_findings INTEGER",
    "ALTER TABLE proxy_profiles ADD COLUMN auth_username TEXT",
    "ALTER TABLE proxy_profiles ADD COLUMN auth_password TEXT",
    "ALTER TABLE scan_history ADD COLUMN scan_meta TEXT",
    "ALTER TABLE resource_metrics ADD COLUMN network_in_mb REAL",
    "ALTER TABLE resource_metrics ADD COLUMN connections INTEGER",
    "ALTER TABLE resource_metrics ADD COLUMN source TEXT",
    "ALTER TABLE resource_metrics ADD COLUMN account_id TEXT",
    "ALTER TABLE finding_owners ADD COLUMN org_unit_id TEXT",
    "ALTER TABLE finding_owners ADD COLUMN role TEXT DEFAULT 'owner'",
};

constexpr const char* current_schema_query =
    "SELECT (SELECT user_version FROM pragma_user_version) AS version, "
    "(SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name IN ('resource_metrics', "
    "'resource_metrics_history', 'cleanup_history', 'scanned_resources', 'audit_logs', 'cloud_profiles', "
    "'proxy_profiles', 'settings', 'policies', 'notification_channels', 'scan_history', 'handled_resources', "
    "'finding_lifecycle', 'handoff_packages', 'finding_owners', 'org_units', 'scan_rule_templates', "
    "'account_scan_config')) AS tables";

bool schema_is_current(sql::Connection& connection) {
  sql::Statement check(connection, current_schema_query);
  check.step();
  return check.get<std::int64_t>("version") == schema_version &&
         check.get<std::int64_t>("tables") == static_cast<std::int64_t>(std::size(tables));
}

std::unordered_set<std::string> column_names(sql::Connection& connection, std::string_view table) {
  sql::Statement columns(connection, "SELECT name FROM pragma_table_info(?)");
  columns.bind(1, table);
  std::unordered_set<std::string> names;
  while (columns.step()) names.insert(columns.get<std::string>("name"));
  return names;
}

// Files of earlier versions key `scanned_resources` by `id`, which refuses two findings of one
// resource. The rows move to a table keyed by position, in their stored order. A table of that
// name with other columns is not ours to rebuild and stays as it is.
void rekey_scanned_resources(sql::Connection& connection) {
  const std::unordered_set<std::string> old_shape = {
      "id", "provider", "region", "resource_type", "details", "estimated_monthly_cost", "scanned_at", "action_type"};
  if (column_names(connection, "scanned_resources") != old_shape) return;
  connection.exec("SAVEPOINT rekey");
  bool ok = connection.try_exec(
      "CREATE TABLE scanned_resources_rekeyed (id TEXT NOT NULL, provider TEXT NOT NULL, region TEXT NOT NULL, "
      "resource_type TEXT NOT NULL, details TEXT NOT NULL, estimated_monthly_cost REAL NOT NULL, "
      "scanned_at INTEGER NOT NULL, action_type TEXT DEFAULT 'DELETE', position INTEGER PRIMARY KEY);"
      "INSERT INTO scanned_resources_rekeyed (id, provider, region, resource_type, details, "
      "estimated_monthly_cost, scanned_at, action_type) SELECT id, provider, region, resource_type, details, "
      "estimated_monthly_cost, scanned_at, action_type FROM scanned_resources ORDER BY rowid;"
      "DROP TABLE scanned_resources;"
      "ALTER TABLE scanned_resources_rekeyed RENAME TO scanned_resources;");
  if (!ok) connection.try_exec("ROLLBACK TO rekey");
  connection.exec("RELEASE rekey");
}

// The tables keyed by resource id alone in earlier versions, with their columns then.
struct KeyedByAccount {
  std::string_view table;
  const char* create;
  std::string_view columns;  // those of earlier versions, all copied
};
constexpr KeyedByAccount keyed_by_account[] = {
    {"handled_resources", handled_resources_table, "resource_id, provider, handled_at, note"},
    {"finding_lifecycle", finding_lifecycle_table,
     "resource_id, provider, status, owner_id, due_at, assigned_at, in_progress_at, verified_at, closed_at, "
     "reopen_reason, evidence_note, created_at, updated_at"},
};

// One row per resource id without an account (as before), and per id, account and provider with
// one. The account is never stored empty: a row either names one or has none.
constexpr const char* account_keys[] = {
    "CREATE UNIQUE INDEX IF NOT EXISTS handled_resources_key ON handled_resources (resource_id, "
    "IFNULL(account_id, ''), CASE WHEN account_id IS NULL THEN '' ELSE provider END)",
    "CREATE UNIQUE INDEX IF NOT EXISTS finding_lifecycle_key ON finding_lifecycle (resource_id, "
    "IFNULL(account_id, ''), CASE WHEN account_id IS NULL THEN '' ELSE provider END)",
};

// Files of earlier versions key the handled marks and the lifecycle records by resource id
// alone, so that one account's mark or record replaced another's of the same id. Their rows move,
// in their stored order and all without an account, to the table as it is now made. A table of
// that name with other columns is not ours to rebuild and stays as it is.
void key_by_account(sql::Connection& connection, const KeyedByAccount& keyed) {
  std::unordered_set<std::string> old_shape;
  for (std::string_view rest = keyed.columns; !rest.empty();) {
    const std::size_t comma = rest.find(", ");
    old_shape.emplace(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
  }
  if (column_names(connection, keyed.table) != old_shape) return;
  const std::string table(keyed.table), columns(keyed.columns);
  connection.exec("SAVEPOINT key_by_account");
  const bool ok = connection.try_exec(("ALTER TABLE " + table + " RENAME TO " + table + "_by_id").c_str()) &&
                  connection.try_exec(keyed.create) &&
                  connection.try_exec(("INSERT INTO " + table + " (" + columns + ") SELECT " + columns + " FROM " +
                                       table + "_by_id ORDER BY rowid")
                                          .c_str()) &&
                  connection.try_exec(("DROP TABLE " + table + "_by_id").c_str());
  if (!ok) connection.try_exec("ROLLBACK TO key_by_account");
  connection.exec("RELEASE key_by_account");
}

void insert_catalogue(sql::Connection& connection) {
  sql::Statement insert(connection,
                        "INSERT OR IGNORE INTO scan_rule_templates (id, provider, name, description, default_params) "
                        "VALUES (?, ?, ?, ?, ?)");
  for (const RuleTemplate& rule : scan_rule_catalogue()) {
    insert.bind_all(rule.id, rule.provider, rule.name, rule.description, rule.default_params);
    insert.run();
    insert.reset();
  }
}

std::vector<Policy> built_in_policies() {
  Policy idle_ec2{.id = new_uuid_v4(),
                  .name = "Aggressive Idle EC2 Check",
                  .description = "Flag instances with very low CPU (< 2%) and Network traffic.",
                  .target_type = "ec2",
                  .conditions = {{"cpu", "<", 2.0, "%"}, {"network_in", "<", 5.0, "MB"}},
                  .logic = "AND",
                  .is_active = true,
                  .priority = 10};
  Policy orphaned_disks{.id = new_uuid_v4(),
                        .name = "Orphaned EBS Volumes",
                        .description = "Identify disks not attached to any instance.",
                        .target_type = "disk",
                        .conditions = {{"status", "=", 0.0, "available"}},
                        .logic = "AND",
                        .is_active = true,
                        .priority = 20};
  return {idle_ec2, orphaned_disks};
}

std::int64_t count_policies(sql::Connection& connection) {
  sql::Statement count(connection, "SELECT COUNT(*) as c FROM policies");
  count.step();
  return count.get<std::int64_t>("c");
}

bool catalogue_complete(sql::Connection& connection) {
  std::unordered_set<std::string> stored;
  sql::Statement ids(connection, "SELECT id FROM scan_rule_templates");
  while (ids.step()) stored.insert(ids.get_or<std::string>("id", ""));
  for (const RuleTemplate& rule : scan_rule_catalogue()) {
    if (!stored.contains(std::string(rule.id))) return false;
  }
  return true;
}

}  // namespace

void enable_wal(sql::Connection& connection) {
  // Switching a new file to WAL needs it to itself for a moment, and SQLite answers "locked"
  // at once instead of calling the busy handler: wait here, within the same 5 seconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  auto pause = std::chrono::milliseconds(1);
  while (!connection.try_exec("PRAGMA journal_mode=WAL;")) {
    if ((sqlite3_errcode(connection.handle()) & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() > deadline)
      throw connection.error();
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

void prepare_schema(sql::Connection& connection) {
  if (schema_is_current(connection)) return;
  sql::Transaction transaction(connection, sql::Transaction::Mode::Immediate);
  // Another open may have brought the file up to date while this one waited for the lock.
  if (schema_is_current(connection)) return;
  for (const char* create : tables) connection.exec(create);
  for (const char* migration : migrations) connection.try_exec(migration);
  rekey_scanned_resources(connection);
  for (const KeyedByAccount& keyed : keyed_by_account) key_by_account(connection, keyed);
  for (const char* key : account_keys) connection.try_exec(key);
  // The account that found each finding; rows of earlier versions read NULL (no account).
  connection.try_exec("ALTER TABLE scanned_resources ADD COLUMN account_id TEXT");
  connection.try_exec("ALTER TABLE scanned_resources ADD COLUMN account_name TEXT");
  // Findings are still looked up by resource id (handled marks, lifecycle, cleanup).
  connection.try_exec("CREATE INDEX IF NOT EXISTS scanned_resources_by_id ON scanned_resources (id)");
  // The audit log is paged newest first and windowed by time; it only grows.
  connection.try_exec("CREATE INDEX IF NOT EXISTS audit_logs_by_created_at ON audit_logs (created_at)");
  connection.exec(("PRAGMA user_version = " + std::to_string(schema_version)).c_str());
  transaction.commit();
}

void seed(sql::Connection& connection) {
  if (count_policies(connection) != 0 && catalogue_complete(connection)) return;
  // Immediate: two first opens at once must not both find the policy table empty.
  sql::Transaction transaction(connection, sql::Transaction::Mode::Immediate);
  if (count_policies(connection) == 0) {
    for (const Policy& policy : built_in_policies()) save_policy(connection, policy);
  }
  insert_catalogue(connection);
  transaction.commit();
}

}  // namespace veydrin::store
