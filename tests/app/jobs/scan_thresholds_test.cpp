// Scan thresholds read from a real store file and from setting texts.
#include "app/jobs/scan_thresholds.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/store/settings.h"
#include "tests/app/store/store_fixture.h"

namespace veydrin::jobs {
namespace {

struct StoredThresholds : store::testing::StoreTest {
  void SetUp() override { pool.emplace(open()); }
  std::optional<store::StorePool> pool;
};

TEST_F(StoredThresholds, ThresholdsFromSettingsWithBadValues) {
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
