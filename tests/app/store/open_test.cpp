#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/store/governance_records.h"
#include "app/store/policies.h"
#include "app/store/scan_results.h"
#include "app/store/scan_rule_catalogue.h"
#include "app/store/settings.h"
#include "tests/app/store/store_fixture.h"
#include "tests/support/product_figures.h"

namespace veydrin::store::testing {
namespace {

// The figures as SQLite counts them.
constexpr auto kTables = static_cast<std::int64_t>(veydrin::testing::figures::kStoreTables);
constexpr auto kRuleTemplates = static_cast<std::int64_t>(veydrin::testing::figures::kRuleTemplates);
constexpr auto kAwsRules = static_cast<std::int64_t>(veydrin::testing::figures::kAwsRules);
constexpr auto kProviderKeys = static_cast<std::int64_t>(veydrin::testing::figures::kProviderKeys);

constexpr const char* table_count = "SELECT COUNT(*) AS n FROM sqlite_schema WHERE type = 'table'";

std::vector<std::string> columns(sql::Connection& c, const std::string& table) {
  sql::Statement s(c, "SELECT name FROM pragma_table_info('" + table + "')");
  std::vector<std::string> out;
  while (s.step()) out.push_back(s.get<std::string>("name"));
  return out;
}

TEST_F(StoreTest, FreshFileGetsWalTablesAndSeeds) {
  open();
  EXPECT_EQ(text("SELECT journal_mode AS v FROM pragma_journal_mode"), "wal");
  EXPECT_EQ(count(table_count), kTables);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM scan_rule_templates"), kRuleTemplates);
  EXPECT_EQ(count("SELECT COUNT(DISTINCT provider) AS n FROM scan_rule_templates"), kProviderKeys);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM policies"), 2);
  auto connection = raw();
  auto profile_columns = columns(connection, "cloud_profiles");
  EXPECT_EQ(profile_columns[profile_columns.size() - 2], "timeout_seconds");
  EXPECT_EQ(profile_columns.back(), "policy_custom");
  EXPECT_EQ(columns(connection, "scan_history").back(), "scan_meta");
}

TEST_F(StoreTest, DatabaseFilesAreThisUsersAlone) {
  auto mode = [](const std::string& file) {
    struct stat info {};
    return ::stat(file.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000u;
  };
  const std::string db = db_path.string();
  for (const mode_t mask : {022, 077}) {
    const mode_t before = ::umask(mask);
    {
      auto pool = open();
      store::save_setting(pool, "k", "v");  // the write-ahead files exist while the pool is open
      for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(mode(db + suffix), 0600u) << suffix;
    }
    ::umask(before);
    ::chmod(db.c_str(), 0644);  // as an older version left it
  }
  open();
  EXPECT_EQ(mode(db), 0600u);
}

TEST_F(StoreTest, CatalogueSeedsInOrderWithExactDefaults) {
  open();
  auto connection = raw();
  sql::Statement s(connection, "SELECT id, provider, name, description, default_params FROM scan_rule_templates");
  std::size_t i = 0;
  for (; s.step(); ++i) {
    ASSERT_LT(i, scan_rule_catalogue().size());
    const RuleTemplate& rule = scan_rule_catalogue()[i];
    EXPECT_EQ(s.get<std::string>("id"), rule.id);
    EXPECT_EQ(s.get<std::string>("default_params"), rule.default_params);
  }
  EXPECT_EQ(i, veydrin::testing::figures::kRuleTemplates);
  EXPECT_EQ(text("SELECT default_params AS v FROM scan_rule_templates WHERE id = 'aws_snapshot_old'"),
            "{\"days\": 30}");
  EXPECT_EQ(text("SELECT default_params AS v FROM scan_rule_templates WHERE id = 'azure_vm_idle'"),
            "{\"cpu_threshold\": 5.0}");
  EXPECT_EQ(text("SELECT description AS v FROM scan_rule_templates WHERE id = 'nutanix_old_versions'"),
            "Find Nutanix Objects versions older than 30 days.");
  EXPECT_EQ(text("SELECT id AS v FROM scan_rule_templates ORDER BY rowid DESC LIMIT 1"), "ionos_snapshot_old");
}

// The catalogue as it was first written, one row a line (id, provider, name, description,
// default parameters, tab-separated): however its rows are assembled, the seed stays this one.
TEST_F(StoreTest, CatalogueIsTheFixedListRowForRow) {
  std::ifstream fixture(VEYDRIN_RULE_CATALOGUE_FIXTURE);
  ASSERT_TRUE(fixture) << VEYDRIN_RULE_CATALOGUE_FIXTURE;
  std::vector<std::string> expected;
  for (std::string line; std::getline(fixture, line);) expected.push_back(line);
  auto row_text = [](auto id, auto provider, auto name, auto description, auto params) {
    return std::string(id) + '\t' + std::string(provider) + '\t' + std::string(name) + '\t' + std::string(description) +
           '\t' + std::string(params);
  };
  std::vector<std::string> catalogued;
  for (const RuleTemplate& rule : scan_rule_catalogue())
    catalogued.push_back(row_text(rule.id, rule.provider, rule.name, rule.description, rule.default_params));
  EXPECT_EQ(catalogued, expected);

  open();
  auto connection = raw();
  sql::Statement s(connection,
                   "SELECT id, provider, name, description, default_params FROM scan_rule_templates ORDER BY rowid");
  std::vector<std::string> seeded;
  while (s.step())
    seeded.push_back(row_text(s.get<std::string>("id"), s.get<std::string>("provider"), s.get<std::string>("name"),
                              s.get<std::string>("description"), s.get<std::string>("default_params")));
  EXPECT_EQ(seeded, expected);
}

TEST_F(StoreTest, SecondOpenChangesNothing) {
  auto file_bytes = [&] {
    std::ifstream in(db_path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  open();
  std::string before = file_bytes();
  open();
  open();
  EXPECT_EQ(file_bytes(), before) << "a current file is only read";
  EXPECT_FALSE(std::filesystem::exists(db_path.string() + "-wal"));
}

TEST_F(StoreTest, CatalogueRowsAreRestoredButEditsKept) {
  open();
  exec("UPDATE scan_rule_templates SET name = 'Mine' WHERE id = 'aws_ec2_idle'");
  exec("DELETE FROM scan_rule_templates WHERE id = 'minio_old_versions'");
  open();
  EXPECT_EQ(text("SELECT name AS v FROM scan_rule_templates WHERE id = 'aws_ec2_idle'"), "Mine");
  EXPECT_EQ(text("SELECT name AS v FROM scan_rule_templates WHERE id = 'minio_old_versions'"), "Old Object Versions");
}

TEST_F(StoreTest, PoliciesSeedOnlyIntoAnEmptyTable) {
  open();
  std::string first_ids = text("SELECT group_concat(id) AS v FROM policies");
  exec("DELETE FROM policies");
  auto pool = open();
  auto policies = list_policies(pool);
  ASSERT_EQ(policies.size(), 2u);
  EXPECT_EQ(policies[0].name, "Orphaned EBS Volumes");
  EXPECT_EQ(policies[0].priority, 20);
  EXPECT_EQ(policies[1].name, "Aggressive Idle EC2 Check");
  EXPECT_EQ(policies[1].conditions.size(), 2u);
  EXPECT_NE(policies[0].id, policies[1].id);
  EXPECT_EQ(first_ids.find(policies[0].id), std::string::npos);

  exec("DELETE FROM policies WHERE priority = 20");
  open();
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM policies"), 1);
}

TEST_F(StoreTest, FailedSeedFailsTheOpenAndWritesNoneOfIt) {
  open();
  exec(
      "DELETE FROM policies; DELETE FROM scan_rule_templates WHERE provider = 'aws';"
      "CREATE TRIGGER refuse BEFORE INSERT ON policies WHEN NEW.priority = 20 "
      "BEGIN SELECT RAISE(ABORT, 'no second policy'); END");
  try {
    open();
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "error returned from database: (code: 1811) no second policy");
  }
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM policies"), 0) << "never one built-in policy without the other";
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM scan_rule_templates"), kRuleTemplates - kAwsRules);
  exec("DROP TRIGGER refuse");
  open();
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM policies"), 2);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM scan_rule_templates"), kRuleTemplates);
}

TEST_F(StoreTest, OlderSchemaGainsColumnsWithDefaultsAndKeepsRows) {
  {
    auto c = raw();
    c.exec(
        "CREATE TABLE scanned_resources (id TEXT PRIMARY KEY, provider TEXT NOT NULL, region TEXT NOT NULL, "
        "resource_type TEXT NOT NULL, details TEXT NOT NULL, estimated_monthly_cost REAL NOT NULL, "
        "scanned_at INTEGER NOT NULL);"
        "INSERT INTO scanned_resources VALUES ('vol-1', 'AWS', 'eu', 'EBS', 'd1', 1.5, 10);"
        "INSERT INTO scanned_resources VALUES ('vol-2', 'AWS', 'eu', 'EBS', 'd2', 2.5, 10);"
        "CREATE TABLE scan_history (id INTEGER PRIMARY KEY, scanned_at INTEGER NOT NULL, total_waste REAL NOT NULL, "
        "resource_count INTEGER NOT NULL, status TEXT DEFAULT 'completed', results_json TEXT NOT NULL);"
        "INSERT INTO scan_history (scanned_at, total_waste, resource_count, results_json) VALUES (5, 1.0, 0, '[]');"
        "CREATE TABLE finding_owners (id TEXT PRIMARY KEY, display_name TEXT NOT NULL, email TEXT, "
        "is_active BOOLEAN NOT NULL DEFAULT 1, created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);"
        "INSERT INTO finding_owners (id, display_name, created_at, updated_at) VALUES ('o1', 'Ann', 1, 1);"
        "CREATE TABLE cloud_profiles (id TEXT PRIMARY KEY, provider TEXT NOT NULL, name TEXT NOT NULL, "
        "credentials TEXT NOT NULL, created_at INTEGER NOT NULL);"
        "INSERT INTO cloud_profiles VALUES ('a1', 'azure', 'Prod', 'plain-creds', 3);"
        "CREATE TABLE policies (id TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT, target_type TEXT NOT NULL, "
        "conditions TEXT NOT NULL, logic TEXT NOT NULL, is_active BOOLEAN NOT NULL DEFAULT 1, priority INTEGER DEFAULT "
        "0);"
        "INSERT INTO policies VALUES ('p', 'Mine', NULL, 'all', '[]', 'AND', 1, 0);");
  }
  auto pool = open();
  EXPECT_EQ(count(table_count), kTables);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM policies"), 1) << "a user's policy prevents the seed";
  auto results = get_scan_results(pool);
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].id, "vol-1");
  EXPECT_EQ(results[0].action_type, "DELETE");
  EXPECT_EQ(results[0].account_id, std::nullopt) << "stored before findings named their account";
  EXPECT_EQ(results[1].estimated_monthly_cost, 2.5);
  auto history = get_scan_history(pool);
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].scan_meta, std::nullopt);
  EXPECT_EQ(
      json::to_json(history[0]),
      R"({"id":1,"scanned_at":5,"total_waste":1.0,"resource_count":0,"status":"completed","results_json":"[]","scan_meta":null})");
  EXPECT_EQ(text("SELECT role AS v FROM finding_owners"), "owner");
  // The old key no longer refuses two findings of one resource, nor two accounts' of one id.
  const std::vector<WastedResource> two_accounts{
      {.id = "vol-1", .details = "a", .account_id = "p1"},
      {.id = "vol-1", .details = "a", .account_id = "p2", .account_name = "B"}};
  save_scan_results(pool, two_accounts);
  EXPECT_EQ(get_scan_results(pool), two_accounts);
}

// Files of earlier versions key the handled marks and the lifecycle records by resource id:
// their rows move, in order and without an account, to tables that also take one mark or record
// per account. An earlier program that opens the file again and lowers its version changes
// nothing of that.
TEST_F(StoreTest, OlderHandledMarksAndLifecycleRecordsGainTheirAccount) {
  exec(
      "CREATE TABLE handled_resources (resource_id TEXT PRIMARY KEY, provider TEXT NOT NULL, "
      "handled_at INTEGER NOT NULL, note TEXT);"
      "INSERT INTO handled_resources VALUES ('vol-2', 'AWS', 7, 'old'), ('vol-1', 'AWS', 5, NULL);"
      "CREATE TABLE finding_lifecycle (resource_id TEXT PRIMARY KEY, provider TEXT NOT NULL, "
      "status TEXT NOT NULL DEFAULT 'detected', owner_id TEXT, due_at INTEGER, assigned_at INTEGER, "
      "in_progress_at INTEGER, verified_at INTEGER, closed_at INTEGER, reopen_reason TEXT, evidence_note TEXT, "
      "created_at INTEGER NOT NULL, updated_at INTEGER NOT NULL);"
      "INSERT INTO finding_lifecycle (resource_id, provider, status, owner_id, created_at, updated_at) "
      "VALUES ('vol-1', 'AWS', 'assigned', 'o1', 1, 2);"
      "PRAGMA user_version = 3;");
  for (int open_count = 0; open_count < 2; ++open_count) {
    SCOPED_TRACE(open_count);
    auto pool = open();
    EXPECT_EQ(text("SELECT group_concat(resource_id || '/' || handled_at || '/' || IFNULL(note, '-') || '/' || "
                   "IFNULL(account_id, '-'), ' ') AS v FROM (SELECT * FROM handled_resources ORDER BY rowid)"),
              "vol-2/7/old/- vol-1/5/-/-");
    const auto lifecycle = list_finding_lifecycle(pool);
    ASSERT_EQ(lifecycle.size(), 1u);
    EXPECT_EQ(lifecycle[0].owner_id, "o1");
    EXPECT_EQ(lifecycle[0].account_id, std::nullopt);
    exec("PRAGMA user_version = 3");
  }
  auto pool = open();
  mark_resource_handled(pool, "vol-1", "AWS", "a", "acct-a");
  mark_resource_handled(pool, "vol-1", "AWS", "b", "acct-b");
  mark_resource_handled(pool, "vol-2", "AWS", "new", std::nullopt);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM handled_resources"), 4);
  EXPECT_EQ(text("SELECT note AS v FROM handled_resources WHERE resource_id = 'vol-2'"), "new");
  EXPECT_EQ(count(table_count), kTables);
}

TEST_F(StoreTest, ForeignTableOfSameNameKeepsItsColumns) {
  exec("CREATE TABLE scanned_resources (id TEXT PRIMARY KEY, extra TEXT)");
  open();
  auto c = raw();
  EXPECT_EQ(columns(c, "scanned_resources"),
            (std::vector<std::string>{"id", "extra", "action_type", "account_id", "account_name"}));
}

TEST_F(StoreTest, OpenFailures) {
  struct Case {
    std::string name;
    std::filesystem::path path;
    std::string content;
    std::string error;
  };
  std::vector<Case> cases = {
      {"missing folder", dir / "no" / "such" / "db", "",
       "error returned from database: (code: 14) unable to open database file"},
      {"not a database", dir / "junk.db", std::string(4096, 'x'),
       "error returned from database: (code: 26) file is not a database"},
  };
  for (const Case& c : cases) {
    if (!c.content.empty()) std::ofstream(c.path) << c.content;
    try {
      init_db(c.path, secrets);
      ADD_FAILURE() << c.name;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.error) << c.name;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "no"));
  EXPECT_EQ(std::filesystem::file_size(dir / "junk.db"), 4096u);
}

TEST_F(StoreTest, EmptyFileBecomesANewDatabase) {
  std::ofstream(db_path).close();
  open();
  EXPECT_EQ(count(table_count), kTables);
}

TEST_F(StoreTest, ConcurrentFirstOpensSeedOnce) {
  for (int round = 0; round < 5; ++round) {
    std::filesystem::path path = dir / ("concurrent" + std::to_string(round) + ".db");
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int i = 0; i < 4; ++i)
      threads.emplace_back([&] {
        try {
          init_db(path, secrets);
        } catch (const std::exception& e) {
          ADD_FAILURE() << e.what();
          ++failures;
        }
      });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    db_path = path;
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM policies"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) AS n FROM scan_rule_templates"), kRuleTemplates);
  }
}

TEST_F(StoreTest, PoolGivesAtMostFiveConnectionsAndTimesOut) {
  StorePool pool(db_path, secrets, {.max_connections = 2, .acquire_timeout = std::chrono::milliseconds(50)});
  auto a = pool.acquire();
  auto b = pool.acquire();
  try {
    pool.acquire();
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "pool timed out while waiting for an open connection");
  }
  { auto released = std::move(a); }
  EXPECT_NO_THROW(pool.acquire());
}

}  // namespace
}  // namespace veydrin::store::testing
