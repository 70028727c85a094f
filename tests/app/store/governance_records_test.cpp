#include "app/store/governance_records.h"

#include "app/store/monitor_records.h"
#include "app/store/row_decoder.h"
#include "tests/app/store/store_fixture.h"

namespace veydrin::store::testing {
namespace {

TEST_F(StoreTest, GovernanceListsInTheirOrder) {
  auto pool = open();
  EXPECT_TRUE(list_org_units(pool).empty());
  EXPECT_TRUE(list_finding_owners(pool).empty());
  EXPECT_TRUE(list_finding_lifecycle(pool).empty());
  exec(
      "INSERT INTO org_units (id, name, is_active, created_at, updated_at) VALUES "
      "('1', 'beta', 1, 1, 1), ('2', 'Alpha', 0, 1, 1), ('3', 'alpha', 1, 1, 1)");
  std::vector<std::string> names;
  for (const auto& unit : list_org_units(pool)) names.push_back(unit.name);
  EXPECT_EQ(names, (std::vector<std::string>{"alpha", "beta", "Alpha"}));
  EXPECT_EQ(json::to_json(list_org_units(pool)[0]),
            R"({"id":"3","name":"alpha","parent_id":null,"is_active":true,"created_at":1,"updated_at":1})");

  exec(
      "INSERT INTO finding_lifecycle (resource_id, provider, created_at, updated_at) VALUES "
      "('r2', 'AWS', 1, 50), ('r3', 'AWS', 1, 90), ('r1', 'AWS', 1, 50)");
  auto lifecycle = list_finding_lifecycle(pool);
  ASSERT_EQ(lifecycle.size(), 3u);
  EXPECT_EQ(lifecycle[0].resource_id, "r3");
  EXPECT_EQ(lifecycle[1].resource_id, "r1");
  EXPECT_EQ(lifecycle[2].resource_id, "r2");
  EXPECT_EQ(
      json::to_json(lifecycle[0]),
      R"({"resource_id":"r3","provider":"AWS","status":"detected","owner_id":null,"due_at":null,"assigned_at":null,"in_progress_at":null,"verified_at":null,"closed_at":null,"reopen_reason":null,"evidence_note":null,"created_at":1,"updated_at":90})");

  exec("INSERT INTO finding_owners (id, display_name, created_at, updated_at) VALUES ('o1', 'Zed', 1, 2)");
  exec(
      "INSERT INTO finding_owners (id, display_name, is_active, role, created_at, updated_at) VALUES ('o2', 'Amy', 0, "
      "'lead', 1, 2)");
  auto owners = list_finding_owners(pool);
  ASSERT_EQ(owners.size(), 2u);
  EXPECT_EQ(owners[0].role, "owner");
  EXPECT_EQ(owners[1].display_name, "Amy");

  exec("UPDATE finding_lifecycle SET due_at = 'soon' WHERE resource_id = 'r1'");
  try {
    list_finding_lifecycle(pool);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "error occurred while decoding column \"due_at\": mismatched types; expected INTEGER, found TEXT");
  }
}

TEST_F(StoreTest, HandoffAndMonitorRowsDecode) {
  open();
  exec(
      "INSERT INTO handoff_packages VALUES ('h', 'all', 'finance', 1, 3, 12.5, 0.25, 's.md', 'f.csv', 'm.json', "
      "'sum', 'a,b', '{}', 9)");
  exec(
      "INSERT INTO resource_metrics (id, provider, region, resource_type, status, updated_at) VALUES "
      "('i-1', 'AWS', 'eu', 'EC2', 'running', 4)");
  auto connection = raw();
  sql::Statement handoff(connection, "SELECT * FROM handoff_packages");
  ASSERT_TRUE(handoff.step());
  HandoffPackageRecord package = read_handoff_package(handoff);
  EXPECT_TRUE(package.include_sensitive_fields);
  EXPECT_EQ(package.identified_savings_monthly, 12.5);
  EXPECT_EQ(package.manifest_json, "{}");
  sql::Statement metric(connection, "SELECT * FROM resource_metrics");
  ASSERT_TRUE(metric.step());
  EXPECT_EQ(
      json::to_json(read_row<MonitorMetric>(metric)),
      R"({"id":"i-1","provider":"AWS","region":"eu","resource_type":"EC2","name":null,"status":"running","cpu_utilization":null,"network_in_mb":null,"connections":null,"updated_at":4,"source":null,"account_id":null})");
  EXPECT_EQ(json::to_json(MonitorSnapshot{1, 2, 3, 4}),
            R"({"collected_at":1,"total_resources":2,"idle_resources":3,"high_load_resources":4})");
}

}  // namespace
}  // namespace veydrin::store::testing
