// Enabled rule sets read from a real store file.
#include "app/scan/rule_gating.h"

#include <gtest/gtest.h>

#include "app/scan/step_estimate.h"
#include "tests/app/store/store_fixture.h"
#include "tests/support/product_figures.h"

namespace veydrin::scan {
namespace {

using Rules = std::set<std::string, std::less<>>;

struct RuleGating : store::testing::StoreTest {
  void SetUp() override {
    pool.emplace(open());
    exec(
        "INSERT INTO cloud_profiles (id, provider, name, credentials, created_at) VALUES "
        "('az-1', 'azure', 'Prod', 'c', 1), ('hz-1', 'hetzner', 'H', 'c', 1), ('az-2', 'azure', 'Off', 'c', 1)");
  }
  Rules catalogue(const char* provider) {
    Rules ids;
    store::sql::Connection connection = raw();
    store::sql::Statement rows(connection, "SELECT id FROM scan_rule_templates WHERE provider = ?");
    rows.bind_all(std::string(provider));
    while (rows.step()) ids.insert(rows.get<std::string>("id"));
    return ids;
  }
  std::optional<store::StorePool> pool;
};

TEST_F(RuleGating, EnabledRuleSetsFromTheStoredConfiguration) {
  exec(
      "INSERT INTO account_scan_config (account_id, rule_id, enabled) "
      "SELECT 'az-2', id, 0 FROM scan_rule_templates WHERE provider = 'azure'");
  exec("INSERT INTO account_scan_config (account_id, rule_id, enabled) VALUES ('aws_local:dev', 'aws_ec2_idle', 0)");

  EXPECT_EQ(load_account_enabled_rules(*pool, "az-1"), catalogue("azure"));
  EXPECT_EQ(load_account_enabled_rules(*pool, "az-2"), Rules{});
  Rules aws = catalogue("aws");
  ASSERT_EQ(aws.size(), veydrin::testing::figures::kAwsRules);
  aws.erase("aws_ec2_idle");
  EXPECT_EQ(load_account_enabled_rules(*pool, "aws_local:dev"), aws);

  // Deleted between the listing and the loading: every rule runs.
  exec("DELETE FROM cloud_profiles WHERE id = 'hz-1'");
  EXPECT_EQ(load_account_enabled_rules(*pool, "hz-1"), std::nullopt);

  // An account with every rule off takes one step besides its two own ones.
  std::map<std::string, EnabledRules, std::less<>> by_account{{"az-2", load_account_enabled_rules(*pool, "az-2")}};
  EXPECT_EQ(estimate_scan_steps({}, {store::CloudProfile{.id = "az-2", .provider = "azure"}}, by_account), 3u);
}

TEST(RuleEnabled, NoSetEmptySetAndExactIds) {
  const EnabledRules none, empty = Rules{}, one = Rules{"aws_ec2_idle"};
  EXPECT_TRUE(rule_enabled(none, "anything"));
  EXPECT_FALSE(rule_enabled(empty, "aws_ec2_idle"));
  EXPECT_TRUE(rule_enabled(one, "aws_ec2_idle"));
  EXPECT_FALSE(rule_enabled(one, "AWS_EC2_IDLE"));
}

}  // namespace
}  // namespace veydrin::scan
