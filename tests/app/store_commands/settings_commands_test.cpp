// Settings and operator roles through the dispatcher: the port and role rules in their order,
// audited keys with masked values, and the role administrators with the user source injected.
#include "app/store/settings.h"
#include "app/store_commands/operator_roles.h"
#include "core/text/utf8.h"
#include "tests/app/store_commands/config_command_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

using json::Value;

class SettingsTest : public ConfigCommandTest {
 protected:
  Value save(const std::string& key, const std::string& value) {
    return call("save_setting", {{"key", key}, {"value", value}}).value;
  }
  std::string audit_details() { return scalar("SELECT details FROM audit_logs ORDER BY id DESC LIMIT 1"); }
  std::string stored(const std::string& key) { return store::get_setting(pool(), key); }
  // The name the role check compares, as this process's user is seen.
  std::string me = current_local_username(process_local_user());
};

TEST_F(SettingsTest, UnknownKeysReadAsEmptyText) {
  EXPECT_EQ(call_text("get_setting", {{"key", "never_stored"}}).json, R"("")");
  EXPECT_EQ(ok("save_setting", {{"key", "currency"}, {"value", " EUR "}}), nullptr);
  EXPECT_EQ(ok("get_setting", {{"key", "currency"}}), "EUR");
  EXPECT_EQ(ok("get_setting", {{"key", " currency"}}), "") << "get_setting does not trim";
}

TEST_F(SettingsTest, ApiPortRulesComeBeforeTheStore) {
  ok("save_setting", {{"key", " api_port "}, {"value", " +08080 "}});
  EXPECT_EQ(stored("api_port"), "8080");
  EXPECT_EQ(audit_details(), "Updated api_port: 8080");
  for (const char* port : {"1", "65535"}) {
    ok("save_setting", {{"key", "api_port"}, {"value", port}});
    EXPECT_EQ(stored("api_port"), port);
  }
  std::filesystem::remove(db_path);
  for (const char* bad : {"0", "65536", "", "+", "-1", "80a", "++80", "8 080", "99999999999999999999"})
    EXPECT_EQ(save("api_port", bad), "api_port must be between 1 and 65535.") << bad;
  EXPECT_FALSE(std::filesystem::exists(db_path)) << "refused before the store is opened";
}

TEST_F(SettingsTest, RoleKeysNeedARoleAdministratorFirst) {
  const std::string refusal =
      "Only mapped admin users can change role settings. current_user='" + text::to_lower_ascii(me) + "'.";
  // No list stored: nobody may change either key, not even to store the first list; the
  // administrator check comes before the value's own check.
  EXPECT_EQ(save("runtime_role_admin_users", me), refusal);
  EXPECT_EQ(save("runtime_operator_role", "admin"), refusal);
  EXPECT_EQ(count("settings WHERE key LIKE 'runtime_%'"), 0);

  store::save_setting(pool(), "runtime_role_admin_users", "someone, " + text::to_lower_ascii(me));
  EXPECT_EQ(save("runtime_operator_role", "admin"), "runtime_operator_role must be 'owner' or 'manager'.");
  EXPECT_EQ(save("runtime_operator_role", "Manager "), nullptr);
  EXPECT_EQ(stored("runtime_operator_role"), "manager");
  EXPECT_EQ(audit_details(), "Updated runtime_operator_role: manager");
  EXPECT_EQ(ok("get_runtime_operator_role"), "manager");
  EXPECT_EQ(save("runtime_role_admin_users", " , ,, "), "runtime_role_admin_users cannot be empty.");
  EXPECT_EQ(save("runtime_role_admin_users", "Alice, ,BOB ,alice," + me), nullptr);
  EXPECT_EQ(stored("runtime_role_admin_users"), "alice,bob,alice," + text::to_lower_ascii(me));

  // An administrator may leave themselves off the list; then they are refused too.
  EXPECT_EQ(save("runtime_role_admin_users", "alice"), nullptr);
  EXPECT_EQ(save("runtime_operator_role", "owner"), refusal);
  EXPECT_EQ(stored("runtime_operator_role"), "manager");
}

TEST_F(SettingsTest, OperatorRoleAndGuardAnswers) {
  struct Case {
    std::optional<std::string> stored;
    std::string role;
  } cases[] = {{std::nullopt, "owner"}, {" Manager\t", "manager"}, {"MANAGER", "manager"}, {"admin", "owner"}};
  for (const auto& c : cases) {
    if (c.stored) store::save_setting(pool(), "runtime_operator_role", *c.stored);
    EXPECT_EQ(ok("get_runtime_operator_role"), c.role);
  }
  EXPECT_EQ(call_text("get_runtime_role_admin_guard").json,
            R"({"current_user":")" + me + R"(","can_manage_runtime_role":false,"admin_users":[]})");
  store::save_setting(pool(), "runtime_role_admin_users", " , Alice,," + text::to_lower_ascii(me) + " ,alice");
  EXPECT_EQ(call_text("get_runtime_role_admin_guard").json,
            R"({"current_user":")" + me + R"(","can_manage_runtime_role":true,"admin_users":["Alice",")" +
                text::to_lower_ascii(me) + R"(","alice"]})");
}

TEST(LocalUserTest, NameComesFromTheProcessAccount) {
  struct Case {
    LocalUser user;
    std::optional<std::string> name;
  } cases[] = {
      {{"root", true, std::nullopt}, "root"},
      {{"root", true, "alice"}, "alice"},
      {{"root", true, "  "}, "root"},
      {{"root", true, "\xff"}, "root"},
      {{"bob", false, "alice"}, "bob"},  // an ordinary account cannot claim another name
      {{" bob ", false, std::nullopt}, "bob"},
      {{std::nullopt, false, "alice"}, std::nullopt},
      {{std::nullopt, true, std::nullopt}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(local_username(c.user), c.name) << c.user.account_name.value_or("-") << c.user.is_root;
    EXPECT_EQ(current_local_username(c.user), c.name.value_or("unknown"));
  }
  // Without a name nobody is a role administrator, not even one listed as "unknown".
  EXPECT_FALSE(is_role_admin("unknown", local_username({std::nullopt, false, std::nullopt})));
  EXPECT_TRUE(is_role_admin("x, ALICE", local_username({"root", true, "alice"})));
  EXPECT_FALSE(is_role_admin("x, ALICE", local_username({"root", true, std::nullopt})));
  EXPECT_EQ(role_admin_guard("", {"bob", false, std::nullopt}).admin_users, std::vector<std::string>{});
}

TEST_F(SettingsTest, AuditedKeysAndTheirShownValues) {
  store::save_setting(pool(), "runtime_role_admin_users", me);
  struct Case {
    std::string key, value;
    std::optional<std::string> details;  // none: not audited
  } cases[] = {
      {"proxy_mode", "custom", "Updated proxy_mode: custom"},
      {"proxy_url", "http://user:pw@proxy.local:3128/x", "Updated proxy_url: http://proxy.local:3128"},
      {"policy_days", "7", "Updated policy_days: 7"},
      {"api_bind_host", "127.0.0.1", "Updated api_bind_host: 127.0.0.1"},
      {"api_tls_enabled", "true", "Updated api_tls_enabled: true"},
      {"api_access_token", "tok-123", "Updated api_access_token: ***"},
      {"slack_webhook", "https://hooks.example/T/B/secret", "Updated slack_webhook: ***"},
      {"proxy_secret_hint", "s", "Updated proxy_secret_hint: ***"},
      {"policyKEY", "k", "Updated policyKEY: ***"},
      {"runtime_role_admin_users", me + ",x", "Updated runtime_role_admin_users: " + text::to_lower_ascii(me) + ",x"},
      {"Proxy_mode", "none", std::nullopt},
      {"provider_policies", "{}", std::nullopt},
      {"currency", "EUR", std::nullopt},
      {"  ", "v", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto before = count("audit_logs");
    EXPECT_EQ(save(c.key, c.value), nullptr) << c.key;
    EXPECT_EQ(count("audit_logs") - before, c.details ? 1 : 0) << c.key;
    if (c.details) {
      EXPECT_EQ(audit_details(), *c.details);
      EXPECT_EQ(scalar("SELECT action || '|' || target FROM audit_logs ORDER BY id DESC LIMIT 1"), "CONFIG|System");
    }
  }
  EXPECT_EQ(stored(""), "v") << "a blank key is stored under the empty key";
}

TEST_F(SettingsTest, AFailingWriteAnswersTheDatabaseTextAndAuditsNothing) {
  create_store();
  make_read_only();
  EXPECT_EQ(save("proxy_mode", "none"), "error returned from database: (code: 8) attempt to write a readonly database");
  EXPECT_EQ(ok("get_setting", {{"key", "proxy_mode"}}), "");
  EXPECT_EQ(count("audit_logs"), 0);
}

}  // namespace
}  // namespace veydrin::store_commands::testing
