// Policies, proxy profiles, notification channels and scan rule configuration through the
// dispatcher.
#include "app/store/cloud_profiles.h"
#include "app/store/notification_channels.h"
#include "tests/app/store_commands/config_command_fixture.h"
#include "tests/support/product_figures.h"

namespace veydrin::store_commands::testing {
namespace {

using json::Value;

Value policy(const std::string& id, int priority, std::optional<std::string> description) {
  Value p = {{"id", id},
             {"name", "P " + id},
             {"target_type", "ec2"},
             {"logic", "AND"},
             {"is_active", true},
             {"priority", priority},
             {"conditions", Value::parse(R"([{"metric":"cpu","operator":"<","value":2,"unit":"%"}])")}};
  if (description) p["description"] = *description;
  return p;
}

TEST_F(ConfigCommandTest, PoliciesListSaveReplaceAndDelete) {
  // The first open seeds the two built-in policies.
  const Value seeded = ok("list_policies");
  ASSERT_EQ(seeded.size(), 2u);
  ok("save_policy_cmd", {{"policy", policy("high", 10, "first")}});
  ok("save_policy_cmd", {{"policy", policy("low", -5, std::nullopt)}});
  ok("save_policy_cmd", {{"policy", policy("high", 30, std::nullopt)}});  // replaces the row whole
  exec(
      "INSERT INTO policies (id, name, target_type, conditions, logic, is_active, priority) "
      "VALUES ('bad', 'B', 'all', 'not json', 'OR', 1, 0)");
  const auto listed = call_text("list_policies");
  EXPECT_TRUE(listed.json.starts_with(
      R"([{"id":"high","name":"P high","description":null,"target_type":"ec2","conditions":[{"metric":"cpu",)"
      R"("operator":"<","value":2.0,"unit":"%"}],"logic":"AND","is_active":true,"priority":30},)"))
      << listed.json;
  Value all = json::parse(listed.json);
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[4]["id"], "low") << "a negative priority comes after zero";
  for (const auto& p : all) {
    if (p["id"] == "bad") {
      EXPECT_EQ(p["conditions"], Value::array());
    }
  }

  EXPECT_EQ(ok("delete_policy_cmd", {{"id", "no-such"}}), nullptr);
  for (const auto& p : all) ok("delete_policy_cmd", {{"id", p["id"]}});
  // The next opening of the store seeds the built-in policies again.
  EXPECT_EQ(ok("list_policies").size(), 2u);
}

TEST_F(ConfigCommandTest, ProxyProfileChecksInOrderThenSaveListAndDelete) {
  auto proxy = [](std::string protocol, std::string host, std::int64_t port) {
    return Value{{"name", " Office "}, {"protocol", protocol}, {"host", host}, {"port", port}};
  };
  struct Refusal {
    Value args;
    std::string text;
  } refusals[] = {
      {proxy("socks4", "", 0), "Unsupported proxy protocol."},
      {proxy("", "h", 1), "Unsupported proxy protocol."},
      {proxy("http", "  ", 0), "Proxy host cannot be empty."},
      {proxy("http", "h", 0), "Proxy port must be between 1 and 65535."},
      {proxy("http", "h", 65536), "Proxy port must be between 1 and 65535."},
      {proxy("http", "h", -1), "Proxy port must be between 1 and 65535."},
      {[&] {
         Value v = proxy("http", "h", 8080);
         v["authUsername"] = " ";
         v["authPassword"] = "pw";
         return v;
       }(),
       "Proxy username is required when password is provided."},
  };
  for (const auto& r : refusals) EXPECT_EQ(error("save_proxy_profile", r.args), r.text) << json::dump(r.args);
  EXPECT_FALSE(std::filesystem::exists(db_path));
  Value fractional = proxy("http", "h", 1);
  fractional["port"] = 8080.5;
  EXPECT_EQ(
      error("save_proxy_profile", fractional),
      "invalid args `port` for command `save_proxy_profile`: invalid type: floating point `8080.5`, expected i64");

  Value with_password = proxy(" SOCKS5H ", " proxy.local ", 1);
  with_password["authUsername"] = "u";
  with_password["authPassword"] = "pw-secret";
  const std::string first = ok("save_proxy_profile", with_password).get<std::string>();
  Value named = proxy("https", "other", 65535);
  named["id"] = "chosen-id";
  EXPECT_EQ(ok("save_proxy_profile", named), "chosen-id");
  exec("UPDATE proxy_profiles SET created_at = 100 WHERE id = '" + first + "'");
  exec("UPDATE proxy_profiles SET created_at = 200 WHERE id = 'chosen-id'");
  // An edit of the same endpoint without the password keeps it, and keeps the profile's place in
  // the list.
  Value edit = proxy("socks5h", "proxy.local", 1);
  edit["id"] = first;
  edit["authUsername"] = "u";
  ok("save_proxy_profile", edit);
  EXPECT_EQ(
      call_text("list_proxy_profiles").json,
      R"([{"id":"chosen-id","name":"Office","protocol":"https","host":"other","port":65535,"auth_username":null,"has_auth_password":false,"created_at":200},)"
      R"({"id":")" +
          first +
          R"(","name":"Office","protocol":"socks5h","host":"proxy.local","port":1,"auth_username":"u","has_auth_password":true,"created_at":100}])");

  // Deleting clears the profile from accounts and channels, in one transaction.
  store::CloudProfile account{
      .id = "a1", .provider = "gcp", .name = "g", .credentials = "{}", .proxy_profile_id = first};
  store::save_cloud_profile(pool(), account);
  account.id = "a2";
  store::save_cloud_profile(pool(), account);
  store::save_notification_channel(
      pool(),
      {.id = "c1", .name = "n", .method = "slack", .config = "{}", .is_active = true, .proxy_profile_id = first});
  EXPECT_EQ(ok("delete_proxy_profile", {{"id", "no-such"}}), nullptr);
  exec("CREATE TRIGGER refuse BEFORE UPDATE ON notification_channels BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(error("delete_proxy_profile", {{"id", first}}), "error returned from database: (code: 1811) refused");
  EXPECT_EQ(count("proxy_profiles"), 2);
  EXPECT_EQ(count("cloud_profiles WHERE proxy_profile_id IS NULL"), 0);
  exec("DROP TRIGGER refuse");
  EXPECT_EQ(ok("delete_proxy_profile", {{"id", first}}), nullptr);
  EXPECT_EQ(count("proxy_profiles"), 1);
  EXPECT_EQ(count("cloud_profiles WHERE proxy_profile_id IS NULL"), 2);
  EXPECT_EQ(count("notification_channels WHERE proxy_profile_id IS NULL"), 1);
}

TEST_F(ConfigCommandTest, NotificationChannelsListAndDelete) {
  EXPECT_EQ(call_text("list_notification_channels").json, "[]");
  store::save_notification_channel(pool(), {.id = "c1",
                                            .name = "Ops",
                                            .method = "email",
                                            .config = R"({"to":"ops@example.com"})",
                                            .is_active = false,
                                            .proxy_profile_id = std::nullopt,
                                            .trigger_mode = "always",
                                            .min_savings = 1.5,
                                            .min_findings = 2});
  // A channel from before the last four columns existed.
  exec("INSERT INTO notification_channels (id, name, method, config, is_active) VALUES ('old', 'O', 'slack', '{}', 1)");
  exec(R"(INSERT INTO settings (key, value) VALUES ('account_notification_assignments', '{"acc":["c1"]}'))");
  EXPECT_EQ(
      call_text("list_notification_channels").json,
      R"([{"id":"c1","name":"Ops","method":"email","config":"{\"to\":\"ops@example.com\"}","is_active":false,"proxy_profile_id":null,"trigger_mode":"always","min_savings":1.5,"min_findings":2},)"
      R"({"id":"old","name":"O","method":"slack","config":"{}","is_active":true,"proxy_profile_id":null,"trigger_mode":null,"min_savings":null,"min_findings":null}])");
  EXPECT_EQ(ok("delete_notification_channel", {{"id", "none"}}), nullptr);
  EXPECT_EQ(ok("delete_notification_channel", {{"id", "c1"}}), nullptr);
  EXPECT_EQ(ok("list_notification_channels").size(), 1u);
  EXPECT_EQ(scalar("SELECT value FROM settings WHERE key = 'account_notification_assignments'"), R"({"acc":["c1"]})");
}

TEST_F(ConfigCommandTest, ScanRuleConfiguration) {
  const Value aws = ok("get_provider_rules_config", {{"provider", "aws"}});
  ASSERT_EQ(aws.size(), veydrin::testing::figures::kAwsRules);
  EXPECT_EQ(aws[0]["id"], "aws_ec2_idle");
  EXPECT_EQ(json::parse(aws[0]["params"].get<std::string>())["cpu_threshold"], 2.0);
  EXPECT_EQ(ok("get_provider_rules_config", {{"provider", "aws_local"}}), aws);
  for (const char* other : {"AWS_LOCAL", " aws_local", "nonesuch"})
    EXPECT_EQ(ok("get_provider_rules_config", {{"provider", other}}), Value::array()) << other;
  EXPECT_EQ(call_text("get_provider_rules_config", {{"provider", "aws"}}).json.substr(0, 16), R"([{"description":)");

  EXPECT_EQ(ok("get_account_rules_config", {{"accountId", "aws_local:"}}), aws);
  EXPECT_EQ(error("get_account_rules_config", {{"accountId", "nowhere"}}), "Account not found");
  store::save_cloud_profile(pool(), {.id = "z", .provider = "zzz", .name = "z", .credentials = "t"});
  EXPECT_EQ(ok("get_account_rules_config", {{"accountId", "z"}}), Value::array());

  ok("update_account_rule_config",
     {{"accountId", "aws_local:prod"}, {"ruleId", "aws_ec2_idle"}, {"enabled", true}, {"params", "not json"}});
  EXPECT_EQ(ok("get_account_rules_config", {{"accountId", "aws_local:prod"}})[0]["params"], "not json");
  ok("update_account_rule_config", {{"accountId", "aws_local:prod"}, {"ruleId", "aws_ec2_idle"}, {"enabled", false}});
  const Value rules = ok("get_account_rules_config", {{"accountId", "aws_local:prod"}});
  EXPECT_EQ(rules[0]["enabled"], false);
  EXPECT_EQ(rules[0]["params"], aws[0]["params"]) << "no params clears the account's own";
  for (std::size_t i = 1; i < rules.size(); ++i) EXPECT_EQ(rules[i]["enabled"], true);
  for (const char* enabled : {"0", R"("false")"})
    EXPECT_NE(error("update_account_rule_config",
                    Value::parse(R"({"accountId":"a","ruleId":"r","enabled":)" + std::string(enabled) + "}")),
              "");
}

}  // namespace
}  // namespace veydrin::store_commands::testing
