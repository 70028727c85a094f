// Rule sets and thresholds read from a real store file.
#include <gtest/gtest.h>

#include <cmath>

#include "app/jobs/rule_gating.h"
#include "app/jobs/scan_progress.h"
#include "app/jobs/scan_thresholds.h"
#include "app/store/settings.h"
#include "tests/app/store/store_fixture.h"

namespace veydrin::jobs {
namespace {

using Rules = std::set<std::string, std::less<>>;

struct RulesAndThresholds : store::testing::StoreTest {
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

TEST_F(RulesAndThresholds, EnabledRuleSetsFromTheStoredConfiguration) {
  exec(
      "INSERT INTO account_scan_config (account_id, rule_id, enabled) "
      "SELECT 'az-2', id, 0 FROM scan_rule_templates WHERE provider = 'azure'");
  exec("INSERT INTO account_scan_config (account_id, rule_id, enabled) VALUES ('aws_local:dev', 'aws_ec2_idle', 0)");

  EXPECT_EQ(load_account_enabled_rules(*pool, "az-1"), catalogue("azure"));
  EXPECT_EQ(load_account_enabled_rules(*pool, "az-2"), Rules{});
  Rules aws = catalogue("aws");
  ASSERT_EQ(aws.size(), 18u);
  aws.erase("aws_ec2_idle");
  EXPECT_EQ(load_account_enabled_rules(*pool, "aws_local:dev"), aws);

  // Deleted between the listing and the loading: every rule runs.
  exec("DELETE FROM cloud_profiles WHERE id = 'hz-1'");
  EXPECT_EQ(load_account_enabled_rules(*pool, "hz-1"), std::nullopt);

  // An account with every rule off takes one step besides its two own ones.
  std::map<std::string, EnabledRules, std::less<>> by_account{{"az-2", load_account_enabled_rules(*pool, "az-2")}};
  EXPECT_EQ(estimate_scan_steps({}, {store::CloudProfile{.id = "az-2", .provider = "azure"}}, by_account), 3u);
}

TEST_F(RulesAndThresholds, RuleEnabled) {
  const EnabledRules none, empty = Rules{}, one = Rules{"aws_ec2_idle"};
  EXPECT_TRUE(rule_enabled(none, "anything"));
  EXPECT_FALSE(rule_enabled(empty, "aws_ec2_idle"));
  EXPECT_TRUE(rule_enabled(one, "aws_ec2_idle"));
  EXPECT_FALSE(rule_enabled(one, "AWS_EC2_IDLE"));
}

TEST_F(RulesAndThresholds, ThresholdsFromSettingsWithBadValues) {
  store::save_setting(*pool, "policy_cpu_percent", "0");
  store::save_setting(*pool, "policy_net_mb", " 3");
  store::save_setting(*pool, "policy_days", "1.5");
  store::save_setting(*pool, "provider_policies",
                      R"({"azure":{"cpu":"1.5"},"gcp":{"cpu":1.5},"hetzner":{"cpu":"abc","days":"+12"},"ibm":[1]})");
  const ScanThresholds t = ScanThresholds::read(*pool);
  EXPECT_EQ(t.global(), (ScanPolicy{0.0, 5.0, 7}));

  struct Case {
    const char* provider;
    std::optional<std::string> custom;
    ScanPolicy expected;
  } cases[] = {
      {"azure", R"({"cpu_percent":10,"network_mb":5,"lookback_days":3})", {10, 5, 3}},
      {"azure", R"({"cpu_percent":10})", {1.5, 5.0, 7}},
      {"azure", "not json", {1.5, 5.0, 7}},
      {"gcp", std::nullopt, {2.0, 5.0, 7}},
      {"hetzner", std::nullopt, {0.0, 5.0, 12}},
      {"ibm", std::nullopt, {2.0, 5.0, 7}},
      {"Azure", std::nullopt, {0.0, 5.0, 7}},
      {"aws", std::nullopt, {0.0, 5.0, 7}},
      // A look-back below one day from any source is the default week.
      {"aws", R"({"cpu_percent":1,"network_mb":1,"lookback_days":-3})", {1, 1, 7}},
      {"aws", R"({"cpu_percent":1,"network_mb":1,"lookback_days":0})", {1, 1, 7}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(t.resolve_account_scan_policy(c.provider, c.custom), c.expected)
        << c.provider << " " << c.custom.value_or("-");
}

TEST(ScanThresholdTexts, GlobalsAndProviderEntries) {
  auto global = [](const char* cpu, const char* net, const char* days) {
    return ScanThresholds::from_settings(cpu, net, days, "{}").global();
  };
  EXPECT_EQ(global("", "", ""), (ScanPolicy{2.0, 5.0, 7}));
  EXPECT_EQ(global("+1.5", "1e2", "-3"), (ScanPolicy{1.5, 100.0, -3}));
  EXPECT_EQ(global("1,5", "5 ", "9223372036854775808"), (ScanPolicy{2.0, 5.0, 7}));
  EXPECT_TRUE(std::isinf(global("inf", "5", "7").cpu_percent));
  EXPECT_TRUE(std::isnan(global("NaN", "5", "7").cpu_percent));
  EXPECT_EQ(global("nan(1)", "++1", "0x10"), (ScanPolicy{2.0, 5.0, 7}));
  // An unreadable per-provider map leaves the globals; a stored negative window is read as 7.
  const auto t = ScanThresholds::from_settings("3.0", "20.0", "-3", "[1,2]");
  EXPECT_EQ(t.resolve_account_scan_policy("azure", std::nullopt), (ScanPolicy{3.0, 20.0, 7}));
  const auto entry = ScanThresholds::from_settings("3.0", "20.0", "30", R"({"azure":{"cpu":"1.5"}})");
  EXPECT_EQ(entry.resolve_account_scan_policy("azure", std::nullopt), (ScanPolicy{1.5, 5.0, 7}));
}

TEST(ScannedAccountIds, ProfilesThenAccountsThenInspections) {
  EXPECT_EQ(scanned_account_ids({"b", "a"}, {store::CloudProfile{.id = "acct-1"}}, true, false),
            (std::vector<std::string>{"aws_local:b", "aws_local:a", "acct-1", "kubernetes:local"}));
  EXPECT_EQ(scanned_account_ids({}, {}, false, true), (std::vector<std::string>{"ai-runtime:local"}));
}

}  // namespace
}  // namespace veydrin::jobs
