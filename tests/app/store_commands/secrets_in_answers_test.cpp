// Secrets stay protected in the file and never leave in a listing: one store with a secret in
// every place, every answer searched for them; masked values sent back keep the stored secret.
#include "app/store/cloud_profiles.h"
#include "app/store/notification_channels.h"
#include "app/store/settings.h"
#include "platform/secret_protector.h"
#include "tests/app/store_commands/config_command_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

using json::Value;

const std::vector<std::string> kSecrets = {"AzureClientSecret42",     "LinodeToken1234567", "ProxyPassword77",
                                           "T00000/B00000/XXXXSLACK", "TelegramBotToken99", "/hooks/ChannelPath5",
                                           "SettingProxyPw8",         "AiApiKey123456789",  "WebhookSigning33"};

class SecretsTest : public ConfigCommandTest {
 protected:
  void plant() {
    auto p = pool();
    store::save_cloud_profile(p, {.id = "az",
                                  .provider = "azure",
                                  .name = "Az",
                                  .credentials = R"({"client_id":"c","client_secret":"AzureClientSecret42"})"});
    store::save_cloud_profile(p, {.id = "li", .provider = "linode", .name = "Li", .credentials = "LinodeToken1234567"});
    ok("save_proxy_profile", {{"id", "px"},
                              {"name", "P"},
                              {"protocol", "http"},
                              {"host", "proxy.local"},
                              {"port", 3128},
                              {"authUsername", "u"},
                              {"authPassword", "ProxyPassword77"}});
    store::save_notification_channel(p, {.id = "tg",
                                         .name = "Tg",
                                         .method = "telegram",
                                         .config = R"({"bot_token":"TelegramBotToken99","chat_id":"42"})",
                                         .is_active = true});
    store::save_notification_channel(
        p, {.id = "wh",
            .name = "Wh",
            .method = "webhook",
            .config = R"({"url":"https://hooks.example.com/hooks/ChannelPath5?x=1","secret":"WebhookSigning33"})",
            .is_active = true});
    store::save_setting(p, "slack_webhook", "https://hooks.slack.example/services/T00000/B00000/XXXXSLACK");
    store::save_setting(p, "proxy_url", "http://me:SettingProxyPw8@proxy.local:3128");
    store::save_setting(p, "vdn_ai_api_key", "AiApiKey123456789");
    store::save_setting(p, "api_access_token", "LocalApiToken55");
  }
};

TEST_F(SecretsTest, NoSecretInTheFileInTheClearNorInAnyListing) {
  plant();
  for (const char* query :
       {"SELECT credentials AS v FROM cloud_profiles", "SELECT auth_password AS v FROM proxy_profiles",
        "SELECT config AS v FROM notification_channels",
        "SELECT value AS v FROM settings WHERE key IN ('slack_webhook', 'proxy_url', 'vdn_ai_api_key', "
        "'api_access_token')"}) {
    auto connection = raw();
    store::sql::Statement select(connection, query);
    while (select.step()) EXPECT_TRUE(platform::SecretProtector::is_protected(select.get<std::string>("v"))) << query;
  }
  std::string answers;
  for (const char* command : {"list_cloud_profiles", "list_proxy_profiles", "list_notification_channels"})
    answers += call_text(command).json;
  for (const char* key : {"slack_webhook", "proxy_url", "vdn_ai_api_key"})
    answers += call_text("get_setting", {{"key", key}}).json;
  for (const auto& secret : kSecrets) EXPECT_EQ(answers.find(secret), std::string::npos) << secret << "\n" << answers;

  // What the listings show instead.
  EXPECT_EQ(ok("get_setting", {{"key", "slack_webhook"}}), "https://hooks.slack.example/***");
  EXPECT_EQ(ok("get_setting", {{"key", "proxy_url"}}), "http://proxy.local:3128");
  EXPECT_EQ(ok("get_setting", {{"key", "vdn_ai_api_key"}}), "AiA***89");
  EXPECT_EQ(ok("get_setting", {{"key", "api_access_token"}}), "LocalApiToken55") << "the page shows it to copy";
  std::map<std::string, std::string> config;
  for (const auto& c : ok("list_notification_channels"))
    config[c["id"].get<std::string>()] = c["config"].get<std::string>();
  EXPECT_EQ(config["tg"], R"({"bot_token":"Tel***99","chat_id":"42"})");
  EXPECT_EQ(config["wh"], R"({"secret":"Web***33","url":"https://hooks.example.com/***"})");
}

TEST_F(SecretsTest, MaskedSettingsSentBackKeepTheStoredSecret) {
  plant();
  struct Case {
    std::string key, sent, kept;
  } cases[] = {
      {"slack_webhook", "https://hooks.slack.example/***",
       "https://hooks.slack.example/services/T00000/B00000/XXXXSLACK"},
      {"proxy_url", " http://proxy.local:3128 ", "http://me:SettingProxyPw8@proxy.local:3128"},
      {"vdn_ai_api_key", "AiA***89", "AiApiKey123456789"},
      {"proxy_url", "http://proxy.other:3128", "http://proxy.other:3128"},
      {"vdn_ai_api_key", "new-key", "new-key"},
      {"slack_webhook", "https://hooks.slack.example/services/NEW", "https://hooks.slack.example/services/NEW"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ok("save_setting", {{"key", c.key}, {"value", c.sent}}), nullptr);
    EXPECT_EQ(store::get_setting(pool(), c.key), c.kept) << c.key << " " << c.sent;
  }
}

TEST_F(SecretsTest, ALegacyPlainRowIsReadAndProtectedWhenNextWritten) {
  ok("list_cloud_profiles");
  exec(
      "INSERT INTO cloud_profiles (id, provider, name, credentials, created_at) VALUES ('old', 'hetzner', 'Old', "
      "'legacy-plain-token', 5)");
  EXPECT_EQ(ok("list_cloud_profiles")[0]["credentials"], "leg***en");
  ok("update_cloud_profile", {{"id", "old"}, {"provider", "hetzner"}, {"name", "Old"}, {"credentials", "leg***en"}});
  const std::string raw_value = scalar("SELECT credentials FROM cloud_profiles WHERE id = 'old'");
  EXPECT_TRUE(platform::SecretProtector::is_protected(raw_value)) << raw_value;
  EXPECT_EQ(store::get_cloud_profile(pool(), "old")->credentials, "legacy-plain-token");
}

}  // namespace
}  // namespace veydrin::store_commands::testing
