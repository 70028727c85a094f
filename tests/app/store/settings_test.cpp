#include "app/store/settings.h"

#include <regex>

#include "tests/app/store/store_fixture.h"

namespace veydrin::store::testing {
namespace {

TEST_F(StoreTest, SettingsReadWrite) {
  auto pool = open();
  EXPECT_EQ(get_setting(pool, "never_saved"), "");
  save_setting(pool, "currency", "EUR");
  save_setting(pool, "currency", "USD");
  save_setting(pool, "Currency", "GBP");
  save_setting(pool, "empty", "");
  EXPECT_EQ(get_setting(pool, "currency"), "USD");
  EXPECT_EQ(get_setting(pool, "Currency"), "GBP");
  EXPECT_EQ(get_setting(pool, "empty"), "");
  exec("INSERT INTO settings (key, value) VALUES ('null_value', NULL)");
  EXPECT_EQ(get_setting(pool, "null_value"), "");
  exec("INSERT INTO settings (key, value) VALUES ('number', X'05')");
  EXPECT_THROW(get_setting(pool, "number"), Error);
}

TEST_F(StoreTest, SecretSettingsAreProtectedInTheFile) {
  auto pool = open();
  for (std::string key : {"api_access_token", "slack_webhook", "api_webhooks_json", "vdn_ai_api_key", "proxy_url"}) {
    save_setting(pool, key, "hunter2-" + key);
    EXPECT_EQ(get_setting(pool, key), "hunter2-" + key);
    EXPECT_TRUE(text("SELECT value AS v FROM settings WHERE key = '" + key + "'").starts_with("vdnsec1:")) << key;
  }
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM settings WHERE value LIKE '%hunter2%'"), 0);
  save_setting(pool, "currency", "EUR");
  EXPECT_EQ(text("SELECT value AS v FROM settings WHERE key = 'currency'"), "EUR");
}

TEST_F(StoreTest, LegacyPlainSecretSettingReadsAndIsProtectedOnNextSave) {
  auto pool = open();
  exec("INSERT INTO settings (key, value) VALUES ('api_access_token', 'old-plain-token')");
  EXPECT_EQ(get_setting(pool, "api_access_token"), "old-plain-token");
  save_setting(pool, "api_access_token", get_setting(pool, "api_access_token"));
  EXPECT_TRUE(text("SELECT value AS v FROM settings WHERE key = 'api_access_token'").starts_with("vdnsec1:"));
}

TEST_F(StoreTest, SecretUnderAnotherKeyIsReportedNotEmpty) {
  auto pool = open();
  save_setting(pool, "api_access_token", "t");
  auto other = init_db(db_path, std::make_shared<platform::SecretProtector>(platform::SecretProtector::Key{9}));
  try {
    get_setting(other, "api_access_token");
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "error occurred while decoding column \"value\": stored secret cannot be decrypted with this user's key");
  }
}

TEST(SecretSettingKeys, FollowTheAuditMaskingWords) {
  for (std::string key : {"api_access_token", "slack_webhook", "vdn_ai_api_key", "client_SECRET", "proxy_url"})
    EXPECT_TRUE(is_secret_setting(key)) << key;
  for (std::string key : {"currency", "api_port", "proxy_mode", "machine_id", "policy_days"})
    EXPECT_FALSE(is_secret_setting(key)) << key;
}

TEST_F(StoreTest, MachineIdIsMadeOnceAndKeptAsStored) {
  auto pool = open();
  std::string id = get_or_create_machine_id(pool);
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(get_or_create_machine_id(pool), id);
  save_setting(pool, "machine_id", "abc");
  EXPECT_EQ(get_or_create_machine_id(pool), "abc");
  save_setting(pool, "machine_id", "");
  EXPECT_NE(get_or_create_machine_id(pool), "");
}

}  // namespace
}  // namespace veydrin::store::testing
