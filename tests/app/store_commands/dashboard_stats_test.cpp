#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/store_commands/command_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

TEST_F(CommandTest, DashboardTotalsFromTheStore) {
  EXPECT_EQ(call("get_dashboard_stats", R"({"demoMode":false})"),
            ok(R"({"total_savings":0.0,"wasted_resource_count":0,"cleanup_count":0,"history":[]})"));
  exec(
      "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
      "scanned_at) VALUES ('a', 'AWS', 'r', 't', 'd', 1.25, 1), ('a', 'AWS', 'r', 't', 'd', 2.5, 1)");
  exec(
      "INSERT INTO cleanup_history (resource_id, resource_type, saved_amount, cleaned_at) VALUES "
      "('z', 'EBS', 5, 300), ('x', 'EBS', 10, 100), ('y', 'EBS', 20, 200), ('w', 'EBS', 0.5, 300)");
  // Equal times come in the store's order; the running total counts each once.
  const std::string head =
      R"({"total_savings":3.75,"wasted_resource_count":2,"cleanup_count":4,"history":[[100,10.0],[200,30.0],)";
  EXPECT_THAT(call("get_dashboard_stats", R"({"demoMode":false})"),
              ::testing::AnyOf(ok(head + "[300,35.0],[300,35.5]]}"), ok(head + "[300,30.5],[300,35.5]]}")));

  // Totals too large for a double are written as null.
  exec(
      "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
      "scanned_at) VALUES ('b', 'AWS', 'r', 't', 'd', 1e308, 1), ('c', 'AWS', 'r', 't', 'd', 1e308, 1)");
  exec("DELETE FROM cleanup_history");
  exec(
      "INSERT INTO cleanup_history (resource_id, resource_type, saved_amount, cleaned_at) VALUES "
      "('x', 'EBS', 1e308, 1), ('y', 'EBS', 1e308, 2)");
  EXPECT_EQ(call("get_dashboard_stats", R"({"demoMode":false})"),
            ok(R"({"total_savings":null,"wasted_resource_count":4,"cleanup_count":2,"history":[[1,1e308],[2,null]]})"));
}

TEST_F(CommandTest, DemonstrationTotalsNeverOpenTheStore) {
  std::filesystem::create_directories(db_path);  // a store that cannot be opened
  const Answer answer = call("get_dashboard_stats", R"({"demoMode":true})");
  ASSERT_TRUE(answer.ok) << answer.json;
  const std::string head = R"({"total_savings":1611.75,"wasted_resource_count":13,"cleanup_count":15,"history":[[)" +
                           std::to_string(now - 29 * 86'400) + ",120.0],";
  EXPECT_EQ(answer.json.substr(0, head.size()), head);
  EXPECT_TRUE(answer.json.ends_with("[" + std::to_string(now) + ",570.0]]}")) << answer.json;
}

}  // namespace
}  // namespace veydrin::store_commands::testing
