// Saved cloud accounts through the dispatcher: the AWS refusal, the account life cycle with its
// audit rows, masked credentials sent back, imports and connection tests of saved accounts.
#include "app/store/cloud_profiles.h"
#include "tests/app/store_commands/config_command_fixture.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::store_commands::testing {
namespace {

using json::Value;

constexpr const char* kAwsRefusal =
    "AWS accounts must be saved as local AWS profiles. Use the AWS-specific add/import flow.";

Value account(const std::string& provider, const std::string& name, const std::string& credentials) {
  return {{"provider", provider}, {"name", name}, {"credentials", credentials}, {"proxyProfileId", nullptr}};
}

TEST_F(ConfigCommandTest, AwsIsRefusedInAnyCaseBeforeTheStoreOpens) {
  for (const char* provider : {"aws", "AWS", "aWs", " aws ", "\taws\n", "\u3000aws"}) {
    EXPECT_EQ(error("save_cloud_profile", account(provider, "n", "c")), kAwsRefusal) << provider;
    Value update = account(provider, "n", "c");
    update["id"] = "x";
    EXPECT_EQ(error("update_cloud_profile", update), kAwsRefusal) << provider;
  }
  EXPECT_FALSE(std::filesystem::exists(db_path));
  for (const char* provider : {"awsome", "aws-cn", "a ws", "gcp"})
    ok("save_cloud_profile", account(provider, "n", "c"));
  EXPECT_EQ(count("cloud_profiles"), 4);
}

TEST_F(ConfigCommandTest, AccountLifeCycleAndItsAuditRows) {
  Value first = ok("save_cloud_profile", account("hetzner", "Team", "token-0123456789"));
  Value second = ok("save_cloud_profile", account("hetzner", "Team", "token-abcdefghij"));
  ASSERT_TRUE(first.is_string());
  EXPECT_EQ(first.get<std::string>().size(), 36u);
  EXPECT_NE(first, second);
  const std::string id = first.get<std::string>();
  exec("UPDATE cloud_profiles SET created_at = 1000, timeout_seconds = 9, policy_custom = '{}' WHERE id = '" + id +
       "'");

  // The page sends neither timeout nor policy: both become NULL; created_at stays.
  Value update = account("hetzner", "Renamed", "tok***89");
  update["id"] = id;
  EXPECT_EQ(ok("update_cloud_profile", update), nullptr);
  const auto listed = call_text("list_cloud_profiles");
  EXPECT_NE(listed.json.find(R"({"id":")" + id +
                             R"(","provider":"hetzner","name":"Renamed","credentials":"tok***89","created_at":1000,)"
                             R"("timeout_seconds":null,"policy_custom":null,"proxy_profile_id":null})"),
            std::string::npos)
      << listed.json;

  // A negative or huge timeout is stored as sent.
  Value with_timeout = account("hetzner", "Renamed", "tok***89");
  with_timeout["id"] = id;
  with_timeout["timeout"] = INT64_MIN;
  ok("update_cloud_profile", with_timeout);
  EXPECT_EQ(scalar("SELECT timeout_seconds FROM cloud_profiles WHERE id = '" + id + "'"), "-9223372036854775808");

  Value unknown = account("hetzner", "Ghost", "x");
  unknown["id"] = "no-such-id";
  EXPECT_EQ(ok("update_cloud_profile", unknown), nullptr);
  EXPECT_EQ(count("cloud_profiles WHERE id = 'no-such-id'"), 0);
  EXPECT_EQ(ok("delete_cloud_profile", {{"id", "no-such-id"}}), nullptr);
  EXPECT_EQ(ok("delete_cloud_profile", {{"id", id}}), nullptr);
  EXPECT_EQ(ok("list_cloud_profiles").size(), 1u);

  auto connection = raw();
  store::sql::Statement rows(connection, "SELECT action, target, details FROM audit_logs ORDER BY id");
  std::vector<std::string> audit;
  while (rows.step())
    audit.push_back(rows.get<std::string>("action") + "|" + rows.get<std::string>("target") + "|" +
                    rows.get<std::string>("details"));
  EXPECT_EQ(audit, (std::vector<std::string>{
                       "CONNECT|hetzner|Added account: Team", "CONNECT|hetzner|Added account: Team",
                       "UPDATE|hetzner|Updated account: Renamed", "UPDATE|hetzner|Updated account: Renamed",
                       "UPDATE|hetzner|Updated account: Ghost", "DISCONNECT|System|Removed account: Unknown Account",
                       "DISCONNECT|System|Removed account: Renamed"}));
}

TEST_F(ConfigCommandTest, ListingsMaskCredentialsAndMaskedEditsKeepTheStoredSecrets) {
  const std::string azure = R"({"client_id":"cid","client_secret":"supersecretvalue","tenant_id":"t"})";
  const std::string id = ok("save_cloud_profile", account("azure", "Az", azure)).get<std::string>();
  const std::string token_id =
      ok("save_cloud_profile", account("linode", "Li", "linode-token-123456")).get<std::string>();
  std::map<std::string, std::string> shown;
  for (const auto& a : ok("list_cloud_profiles"))
    shown[a["id"].get<std::string>()] = a["credentials"].get<std::string>();
  EXPECT_EQ(shown[id], R"({"client_id":"cid","client_secret":"sup***ue","tenant_id":"t"})");
  EXPECT_EQ(shown[token_id], "lin***56");

  auto stored = [&](const std::string& account_id) {
    return store::get_cloud_profile(pool(), account_id)->credentials;
  };
  struct Case {
    std::string id, provider, sent, kept;
  } cases[] = {
      // The listed form unchanged, and with another member edited around the masked secret.
      {id, "azure", shown[id], azure},
      {id, "azure", R"({"tenant_id":"t2","client_secret":"sup***ue","client_id":"cid"})",
       R"({"client_id":"cid","client_secret":"supersecretvalue","tenant_id":"t2"})"},
      {token_id, "linode", "lin***56", "linode-token-123456"},
      // A new secret is stored as sent.
      {id, "azure", R"({"client_id":"cid","client_secret":"fresh-secret","tenant_id":"t"})",
       R"({"client_id":"cid","client_secret":"fresh-secret","tenant_id":"t"})"},
      {token_id, "linode", "lin***57", "lin***57"},
  };
  for (const auto& c : cases) {
    Value update = account(c.provider, "n", c.sent);
    update["id"] = c.id;
    ok("update_cloud_profile", update);
    EXPECT_EQ(stored(c.id), c.kept) << c.sent;
  }
}

TEST_F(ConfigCommandTest, ConnectionTestOfAnUnknownProviderFails) {
  // No provider has the key, so nothing can be verified: a failure, with or without a saved
  // account behind it, never a pass.
  const std::string id = ok("save_cloud_profile", account("acme", "A", "0123456789abc")).get<std::string>();
  Value test = {{"provider", "acme"}, {"credentials", "012***bc"}, {"silent", true}};
  EXPECT_EQ(error("test_connection", test), "Unknown provider: acme");
  test["accountId"] = id;
  EXPECT_EQ(error("test_connection", test), "Unknown provider: acme");
  test["credentials"] = "0123456789abcdef";
  EXPECT_EQ(error("test_connection", test), "Unknown provider: acme");
}

TEST_F(ConfigCommandTest, AMaskedSecretNeverFollowsAChangedAddress) {
  // Neither fake may see a request: every case is refused, or stored, before anything is sent.
  veydrin::testing::FakeHttpServer home, elsewhere;
  const std::string secret = "civo-token-0123456789";
  const Value saved = {{"token", secret}, {"endpoint", home.base_url()}};
  const std::string id = ok("save_cloud_profile", account("civo", "C", json::dump(saved))).get<std::string>();
  const Value listed = json::parse(ok("list_cloud_profiles")[0]["credentials"].get<std::string>());
  ASSERT_EQ(listed["token"], "civ***89");

  auto with = [&](Value credentials, const std::string& member, Value value) {
    if (value.is_null())
      credentials.erase(member);
    else
      credentials[member] = std::move(value);
    return json::dump(credentials);
  };
  const std::string refused_text = "Enter the secret again: the address changed.";
  struct Case {
    std::string sent;
    std::string stored;  // empty: refused
  } cases[] = {
      {with(listed, "endpoint", elsewhere.base_url()), ""},
      {with(listed, "endpoint", home.base_url() + "/"), ""},
      {with(listed, "endpoint", nullptr), ""},                    // back to the provider's default
      {with(listed, "api_url", elsewhere.base_url()), ""},        // an address member added
      {with(listed, "proxy", Value{{"host", "127.0.0.9"}}), ""},  // at any depth
      {with(listed, "endpoint", Value{{"port", 1}}), ""},
      // The addresses as stored: the masked token stands for the stored one.
      {json::dump(listed), json::dump(saved)},
      {with(listed, "label", "x"), with(saved, "label", "x")},
      // A token entered again goes wherever the user says.
      {with(saved, "endpoint", elsewhere.base_url()), with(saved, "endpoint", elsewhere.base_url())},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    store::update_cloud_profile(pool(), {.id = id, .provider = "civo", .name = "C", .credentials = json::dump(saved)});
    Value update = account("civo", "C", c.sent);
    update["id"] = id;
    Value test = {{"provider", "civo"}, {"credentials", c.sent}, {"silent", true}, {"accountId", id}};
    if (c.stored.empty()) {
      EXPECT_EQ(error("test_connection", test), refused_text);
      EXPECT_EQ(error("update_cloud_profile", update), refused_text);
      EXPECT_EQ(store::get_cloud_profile(pool(), id)->credentials, json::dump(saved));
    } else {
      ok("update_cloud_profile", update);
      EXPECT_EQ(store::get_cloud_profile(pool(), id)->credentials, c.stored);
    }
  }
  EXPECT_EQ(home.request_count() + elsewhere.request_count(), 0u);

  // Under another provider the masked text stands for nothing and is taken as sent.
  Value moved = account("ionos", "C", with(listed, "endpoint", elsewhere.base_url()));
  moved["id"] = id;
  ok("update_cloud_profile", moved);
  EXPECT_EQ(store::get_cloud_profile(pool(), id)->credentials, with(listed, "endpoint", elsewhere.base_url()));
}

TEST_F(ConfigCommandTest, AMaskedImportStoresTheDiscoveredCredentials) {
  ScopedVariable token("DIGITALOCEAN_TOKEN", "dop_v1_realtoken987");
  Value candidates = ok("discover_importable_cloud_accounts");
  Value listed;
  for (const auto& c : candidates)
    if (c["provider"] == "digitalocean") listed = c;
  ASSERT_TRUE(listed.is_object()) << json::dump(candidates);
  EXPECT_EQ(listed["credentials"], "dop***87");

  std::string id = ok("save_cloud_profile", account("digitalocean", "do", "dop***87")).get<std::string>();
  // A masked text that matches nothing discovered is stored as sent.
  std::string other = ok("save_cloud_profile", account("digitalocean", "do", "abc***xy")).get<std::string>();
  EXPECT_EQ(store::get_cloud_profile(pool(), id)->credentials, "dop_v1_realtoken987");
  EXPECT_EQ(store::get_cloud_profile(pool(), other)->credentials, "abc***xy");
}

}  // namespace
}  // namespace veydrin::store_commands::testing
