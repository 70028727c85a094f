#include "app/store/scan_rules.h"

#include "tests/app/store/store_fixture.h"
#include "tests/support/product_figures.h"

namespace veydrin::store::testing {
namespace {

TEST_F(StoreTest, LocalAwsProfilesGetTheAwsRules) {
  auto pool = open();
  for (std::string account : {"aws_local:default", "aws_local:"}) {
    auto rules = get_account_rules_config(pool, account);
    ASSERT_EQ(rules.size(), veydrin::testing::figures::kAwsRules);
    EXPECT_EQ(rules[0].id, "aws_ec2_idle");
    EXPECT_TRUE(rules[3].enabled);
    EXPECT_EQ(
        json::to_json(rules[3]),
        R"({"description":"List snapshots older than configured days.","enabled":true,"id":"aws_snapshot_old","name":"Old Snapshots","params":"{\"days\": 30}"})");
  }
}

TEST_F(StoreTest, AccountRulesUseTheAccountsOwnRows) {
  auto pool = open();
  exec(
      "INSERT INTO cloud_profiles (id, provider, name, credentials, created_at) VALUES ('m1', 'minio', 'M', 'c', 1), "
      "('x1', 'nothing', 'X', 'c', 1)");
  exec(
      "INSERT INTO account_scan_config VALUES ('m1', 'minio_old_versions', 0, NULL), "
      "('other', 'minio_bucket_empty', 0, '{\"a\":1}'), ('aws_local:p', 'aws_snapshot_old', 1, '{\"days\": 7}')");
  auto rules = get_account_rules_config(pool, "m1");
  ASSERT_EQ(rules.size(), 4u);
  EXPECT_TRUE(rules[0].enabled);
  EXPECT_EQ(rules[0].params, "{}");
  EXPECT_FALSE(rules[3].enabled);
  EXPECT_EQ(rules[3].params, "{}");
  EXPECT_EQ(get_account_rules_config(pool, "aws_local:p")[3].params, "{\"days\": 7}");
  EXPECT_EQ(get_account_rules_config(pool, "aws_local:q")[3].params, "{\"days\": 30}");
  EXPECT_TRUE(get_account_rules_config(pool, "x1").empty());
  for (std::string unknown : {"AWS_LOCAL:default", "nope", ""}) {
    try {
      get_account_rules_config(pool, unknown);
      ADD_FAILURE() << unknown;
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Account not found");
    }
  }
}

}  // namespace
}  // namespace veydrin::store::testing
