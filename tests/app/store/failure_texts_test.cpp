// Every operation reports the database's own failure text, unchanged.
#include <functional>

#include "app/store/store.h"
#include "tests/app/store/store_fixture.h"

namespace veydrin::store::testing {
namespace {

TEST_F(StoreTest, EveryOperationReportsTheDatabaseError) {
  auto pool = open();
  for (std::string table :
       {"resource_metrics", "resource_metrics_history", "cleanup_history", "scanned_resources", "audit_logs",
        "cloud_profiles", "proxy_profiles", "settings", "policies", "notification_channels", "scan_history",
        "handled_resources", "finding_lifecycle", "handoff_packages", "finding_owners", "org_units",
        "scan_rule_templates", "account_scan_config"})
    exec("DROP TABLE " + table);
  struct Case {
    std::string table;
    std::function<void()> call;
  };
  std::vector<Case> cases = {
      {"settings", [&] { get_setting(pool, "k"); }},
      {"settings", [&] { save_setting(pool, "k", "v"); }},
      {"scanned_resources", [&] { save_scan_results(pool, {}); }},
      {"scanned_resources", [&] { get_scan_results(pool); }},
      {"scan_history", [&] { save_scan_history(pool, {}, 0, 0, "{}"); }},
      {"scan_history", [&] { get_scan_history(pool); }},
      {"handled_resources", [&] { get_handled_resources(pool); }},
      {"scanned_resources", [&] { get_stats(pool); }},
      {"audit_logs", [&] { record_audit_log(pool, "a", "t", "d"); }},
      {"audit_logs", [&] { get_audit_logs(pool, std::nullopt, std::nullopt, 10, 0); }},
      {"policies", [&] { save_policy(pool, Policy{}); }},
      {"policies", [&] { list_policies(pool); }},
      {"cloud_profiles", [&] { list_cloud_profiles(pool); }},
      {"cloud_profiles", [&] { save_cloud_profile(pool, CloudProfile{}); }},
      {"cloud_profiles", [&] { get_cloud_profile(pool, "a"); }},
      {"cloud_profiles", [&] { update_cloud_profile(pool, CloudProfile{}); }},
      {"cloud_profiles", [&] { delete_cloud_profile(pool, "a"); }},
      {"policies", [&] { delete_policy(pool, "p"); }},
      {"audit_logs", [&] { clear_audit_logs(pool); }},
      {"scan_rule_templates", [&] { get_provider_rules_config(pool, "aws"); }},
      {"account_scan_config", [&] { update_account_rule_config(pool, "a", "r", true, std::nullopt); }},
      {"proxy_profiles", [&] { delete_proxy_profile(pool, "p"); }},
      {"notification_channels", [&] { delete_notification_channel(pool, "c"); }},
      {"cloud_profiles", [&] { get_account_rules_config(pool, "acc"); }},
      {"scan_rule_templates", [&] { get_account_rules_config(pool, "aws_local:x"); }},
      {"proxy_profiles", [&] { get_proxy_profile(pool, "p"); }},
      {"proxy_profiles", [&] { list_proxy_profiles(pool); }},
      {"proxy_profiles", [&] { save_proxy_profile(pool, ProxyProfile{}); }},
      {"notification_channels", [&] { list_notification_channels(pool); }},
      {"notification_channels", [&] { save_notification_channel(pool, NotificationChannel{}); }},
      {"org_units", [&] { list_org_units(pool); }},
      {"finding_owners", [&] { list_finding_owners(pool); }},
      {"finding_lifecycle", [&] { list_finding_lifecycle(pool); }},
  };
  for (const Case& c : cases) {
    try {
      c.call();
      ADD_FAILURE() << c.table;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), "error returned from database: (code: 1) no such table: " + c.table);
    }
  }
}

TEST_F(StoreTest, SecretsNeedAProtector) {
  auto pool = open();
  save_setting(pool, "api_access_token", "t");
  auto unprotected = init_db(db_path, nullptr);
  EXPECT_THROW(save_setting(unprotected, "slack_webhook", "w"), Error);
  EXPECT_THROW(get_setting(unprotected, "api_access_token"), Error);
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM settings WHERE key = 'slack_webhook'"), 0);
  EXPECT_NO_THROW(save_setting(unprotected, "currency", "EUR"));
}

}  // namespace
}  // namespace veydrin::store::testing
