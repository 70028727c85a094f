#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/store/cloud_profiles.h"
#include "app/store/notification_channels.h"
#include "app/store/policies.h"
#include "app/store/proxy_profiles.h"
#include "tests/app/store/store_fixture.h"

namespace veydrin::store::testing {
namespace {

class ConfigRecordsTest : public StoreTest {
 protected:
  void SetUp() override {
    pool.emplace(open());
    exec("DELETE FROM policies");
  }
  std::string file_bytes() {
    // Everything SQLite holds for the file: the main file and its write-ahead log.
    std::string bytes;
    for (std::string suffix : {"", "-wal"}) {
      std::ifstream in(db_path.string() + suffix, std::ios::binary);
      bytes.append(std::istreambuf_iterator<char>(in), {});
    }
    return bytes;
  }
  std::optional<StorePool> pool;
};

TEST_F(ConfigRecordsTest, PoliciesSaveAndList) {
  Policy policy{.id = "p1",
                .name = "One",
                .description = std::nullopt,
                .target_type = "all",
                .conditions = {},
                .logic = "AND",
                .is_active = true,
                .priority = 5};
  save_policy(*pool, policy);
  EXPECT_EQ(text("SELECT conditions AS v FROM policies WHERE id = 'p1'"), "[]");
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM policies WHERE id = 'p1' AND description IS NULL"), 1);
  Policy high = policy;
  high.id = "p2";
  high.priority = 10;
  high.conditions = {{"cpu", "<", 2.0, "%"}};
  save_policy(*pool, high);
  Policy low = policy;
  low.id = "p3";
  low.priority = 0;
  save_policy(*pool, low);
  policy.name = "One again";
  save_policy(*pool, policy);
  EXPECT_EQ(list_policies(*pool), (std::vector<Policy>{high, policy, low}));
}

TEST_F(ConfigRecordsTest, UnreadableConditionsListTheRowSwitchedOff) {
  exec("INSERT INTO policies VALUES ('bad', 'Bad', NULL, 'all', 'not json', 'AND', 1, 3)");
  exec("INSERT INTO policies VALUES ('trail', 'Trail', NULL, 'all', '[] x', 'AND', 1, 2)");
  exec(
      "INSERT INTO policies VALUES ('good', 'Good', 'g', 'all', "
      "'[{\"metric\":\"cpu\",\"operator\":\"<\",\"value\":1}]', 'OR', 1, 1)");
  auto policies = list_policies(*pool);
  ASSERT_EQ(policies.size(), 3u);
  EXPECT_TRUE(policies[0].conditions.empty());
  EXPECT_FALSE(policies[0].is_active);
  EXPECT_FALSE(policies[1].is_active);
  EXPECT_TRUE(policies[2].is_active);
  EXPECT_EQ(policies[2].conditions.size(), 1u);
  EXPECT_EQ(text("SELECT conditions AS v FROM policies WHERE id = 'bad'"), "not json") << "the row is not rewritten";
  EXPECT_EQ(count("SELECT is_active AS n FROM policies WHERE id = 'bad'"), 1);
}

TEST_F(ConfigRecordsTest, PolicyRowOfWrongStorageClassFailsTheList) {
  exec("INSERT INTO policies VALUES ('x', 'X', NULL, 'all', '[]', 'AND', 'yes', 3)");
  try {
    list_policies(*pool);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(),
                 "error occurred while decoding column \"is_active\": mismatched types; expected INTEGER, found TEXT");
  }
}

TEST_F(ConfigRecordsTest, CloudProfileCredentialsAreProtectedAtRest) {
  CloudProfile profile{.id = "a1",
                       .provider = "azure",
                       .name = "Prod",
                       .credentials = R"({"client_secret":"TOPSECRET-1"})",
                       .created_at = 7,
                       .timeout_seconds = 30,
                       .policy_custom = std::nullopt,
                       .proxy_profile_id = "__direct__"};
  save_cloud_profile(*pool, profile);
  exec(
      "INSERT INTO cloud_profiles (id, provider, name, credentials, created_at) VALUES ('old', 'gcp', 'Old', "
      "'legacy-plain', 1)");
  auto profiles = list_cloud_profiles(*pool);
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[0], profile);
  EXPECT_EQ(profiles[1].credentials, "legacy-plain");
  EXPECT_EQ(profiles[1].timeout_seconds, std::nullopt);
  EXPECT_EQ(
      json::to_json(profiles[1]),
      R"({"id":"old","provider":"gcp","name":"Old","credentials":"legacy-plain","created_at":1,"timeout_seconds":null,"policy_custom":null,"proxy_profile_id":null})");
  EXPECT_EQ(file_bytes().find("TOPSECRET-1"), std::string::npos);
}

TEST_F(ConfigRecordsTest, ProxyProfilesProtectPasswords) {
  EXPECT_EQ(get_proxy_profile(*pool, "none"), std::nullopt);
  EXPECT_EQ(get_proxy_profile(*pool, ""), std::nullopt);
  ProxyProfile proxy{.id = "px",
                     .name = "Corp",
                     .protocol = "http",
                     .host = "127.0.0.1",
                     .port = 3128,
                     .auth_username = "u",
                     .auth_password = "PROXYPASS-9",
                     .created_at = 5};
  ProxyProfile open_proxy{.id = "py",
                          .name = "Open",
                          .protocol = "socks5",
                          .host = "127.0.0.1",
                          .port = 1080,
                          .auth_username = std::nullopt,
                          .auth_password = std::nullopt,
                          .created_at = 9};
  save_proxy_profile(*pool, proxy);
  save_proxy_profile(*pool, open_proxy);
  EXPECT_EQ(get_proxy_profile(*pool, "px"), proxy);
  EXPECT_EQ(list_proxy_profiles(*pool), (std::vector<ProxyProfile>{open_proxy, proxy}));
  EXPECT_EQ(file_bytes().find("PROXYPASS-9"), std::string::npos);
  exec("UPDATE proxy_profiles SET port = 'many' WHERE id = 'px'");
  EXPECT_THROW(get_proxy_profile(*pool, "px"), Error);
}

TEST_F(ConfigRecordsTest, NotificationChannelsRoundTripWithConfigProtected) {
  NotificationChannel slack{.id = "c1",
                            .name = "Ops",
                            .method = "slack",
                            .config = R"({"webhook_url":"https://hooks.invalid/SLACKSECRET"})",
                            .is_active = true,
                            .proxy_profile_id = std::nullopt,
                            .trigger_mode = "waste_only",
                            .min_savings = 10.5,
                            .min_findings = 3};
  NotificationChannel bare{.id = "c2", .name = "Mail", .method = "email", .config = "", .is_active = false};
  save_notification_channel(*pool, slack);
  save_notification_channel(*pool, bare);
  EXPECT_EQ(list_notification_channels(*pool), (std::vector<NotificationChannel>{slack, bare}));
  EXPECT_EQ(count("SELECT COUNT(*) AS n FROM notification_channels WHERE min_savings IS NULL AND min_findings IS NULL"),
            1);
  EXPECT_EQ(file_bytes().find("SLACKSECRET"), std::string::npos);
  slack.name = "Ops 2";
  save_notification_channel(*pool, slack);
  EXPECT_EQ(std::ranges::count_if(list_notification_channels(*pool), [](auto& c) { return c.name == "Ops 2"; }), 1);
}

TEST_F(ConfigRecordsTest, NotificationChannelRowDecoding) {
  exec(
      "INSERT INTO notification_channels (id, name, method, config, is_active) VALUES ('old', 'n', 'email', 'plain', "
      "1)");
  exec("INSERT INTO notification_channels (id, name, method, config, is_active) VALUES ('nul', '', 'email', '', 2)");
  auto channels = list_notification_channels(*pool);
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_EQ(channels[0].config, "plain");
  EXPECT_EQ(channels[0].min_findings, std::nullopt);
  EXPECT_EQ(channels[1].name, "");
  EXPECT_TRUE(channels[1].is_active);

  struct Case {
    std::string update;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"method = X'01'",
            "error occurred while decoding column \"method\": mismatched types; expected TEXT, found BLOB"},
           {"is_active = 1.5",
            "error occurred while decoding column \"is_active\": mismatched types; expected INTEGER, found REAL"},
           {"min_savings = 'ten'",
            "error occurred while decoding column \"min_savings\": mismatched types; expected REAL, found TEXT"},
           {"min_findings = 2.5",
            "error occurred while decoding column \"min_findings\": mismatched types; expected INTEGER, found REAL"},
           {"trigger_mode = CAST(X'C328' AS TEXT)",
            "error occurred while decoding column \"trigger_mode\": invalid utf-8 sequence"},
       }) {
    exec("UPDATE notification_channels SET " + c.update + " WHERE id = 'old'");
    try {
      list_notification_channels(*pool);
      ADD_FAILURE() << c.update;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
    exec("DELETE FROM notification_channels WHERE id = 'old'");
    exec(
        "INSERT INTO notification_channels (id, name, method, config, is_active) VALUES ('old', 'n', 'email', 'plain', "
        "1)");
  }
}

TEST_F(ConfigRecordsTest, MissingColumnIsADecodeError) {
  auto connection = raw();
  sql::Statement row(connection, "SELECT 'x' AS id");
  ASSERT_TRUE(row.step());
  try {
    decode_notification_channel(row);
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "error occurred while decoding column \"name\": no such column in the row");
  }
}

}  // namespace
}  // namespace veydrin::store::testing
