// Saved cloud accounts over the real server and store file: the records with masked
// credentials, create, change and delete with their messages, and the connection test through
// a provider probe and a proxy played by fakes on 127.0.0.1.
#include "app/api/cloud_account_routes.h"

#include "app/base/outside_endpoints.h"
#include "app/store/cloud_profiles.h"
#include "app/store/settings.h"
#include "tests/app/api/inventory_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/fake_proxy.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;
using ::testing::HasSubstr;
using ::testing::Not;

// Azure-shaped credentials whose secret is the canary.
const std::string azure_credentials =
    R"({"client_id":"cid","client_secret":")" + vt::canary_text + R"(","tenant_id":"tid","subscription_id":"sub"})";

struct CloudAccountRoutesTest : vt::InventoryRoutesTest {
  // The answer's text with its generated id and time put back as placeholders.
  static std::string shape(const net::Response& answer) {
    const json::Value value = json::parse(answer.body);
    std::string text = answer.body;
    auto replace = [&](const std::string& from, const std::string& to) {
      if (auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
    };
    replace("\"" + value.at("id").get<std::string>() + "\"", "\"ID\"");
    replace(":" + std::to_string(value.at("created_at").get<std::int64_t>()) + ",", ":T,");
    return text;
  }
  std::string create_id(const std::string& body) {
    return call_json("POST", "/v1/cloud-accounts", body).at("id").get<std::string>();
  }
};

TEST_F(CloudAccountRoutesTest, CreateReadAndListAnswerMaskedRecords) {
  EXPECT_EQ(call("GET", "/v1/accounts").body, "[]");
  EXPECT_EQ(call("GET", "/v1/cloud-accounts").body, "[]");
  EXPECT_EQ(call("GET", "/v1/cloud-accounts/none").body, R"({"error":"cloud account id not found"})");

  struct Case {
    std::string body;
    int status;
    std::string answer;  // the record with "ID" and T for the generated values, or the error body
  };
  const json::Value credentials(azure_credentials);
  const std::vector<Case> cases{
      {R"({"provider":" GCP ","name":" main ","credentials":)" + credentials.dump() + "}", 200,
       R"({"id":"ID","provider":"gcp","name":"main","timeout_seconds":null,"policy_custom":null,)"
       R"("proxy_profile_id":null,"created_at":T,"credentials_masked":{"client_id":"cid","client_secret":"CAN***4e",)"
       R"("subscription_id":"sub","tenant_id":"tid"}})"},
      {R"(["aws_local","n","tok-)" + vt::canary_text + R"(",30,"{\"cpu_percent\":3}","nowhere"])", 200,
       R"({"id":"ID","provider":"aws_local","name":"n","timeout_seconds":30,)"
       R"("policy_custom":"{\"cpu_percent\":3}","proxy_profile_id":"nowhere","created_at":T,)"
       R"("credentials_masked":{"raw":"tok***4e"}})"},
      {R"({"provider":" AwS ","name":"n","credentials":"x"})", 400,
       R"({"error":"AWS accounts must be managed via local AWS profile flows."})"},
      {R"({"provider":"gcp","name":"   ","credentials":"x"})", 400,
       R"({"error":"provider, name, and credentials are required."})"},
      {R"({"provider":"gcp","name":"n","credentials":" \n"})", 400,
       R"({"error":"provider, name, and credentials are required."})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const net::Response answer = call("POST", "/v1/cloud-accounts", c.body);
    ASSERT_EQ(answer.status, c.status) << answer.body;
    EXPECT_EQ(c.status == 200 ? shape(answer) : answer.body, c.answer);
  }
  // Refused by the body reader: nothing stored.
  EXPECT_EQ(call("POST", "/v1/cloud-accounts", R"({"provider":"gcp","name":"n","credentials":{"k":"v"}})").status, 422);
  EXPECT_EQ(call("POST", "/v1/cloud-accounts", R"(["gcp","n","c"])").status, 422);

  const json::Value listed = call_json("GET", "/v1/cloud-accounts");
  ASSERT_EQ(listed.size(), 2u);
  const std::string id = listed[0].at("id").get<std::string>();
  EXPECT_EQ(call_json("GET", "/v1/cloud-accounts/" + id), listed[0]);
  EXPECT_EQ(call("GET", "/v1/accounts").body, R"([{"id":")" + id + R"(","provider":"gcp","name":"main"},{"id":")" +
                                                  listed[1].at("id").get<std::string>() +
                                                  R"(","provider":"aws_local","name":"n"}])");
  EXPECT_THAT(call("GET", "/v1/cloud-accounts").body, Not(HasSubstr("\"credentials\"")));
  for (const std::string& other : {"%20" + id, id.substr(0, 35), std::string("ID")})
    EXPECT_EQ(call("GET", "/v1/cloud-accounts/" + other).status, 404) << other;
  // The store holds the whole secret, protected in the file (the fixture checks the file).
  EXPECT_EQ(store::get_cloud_profile(pool, id)->credentials, azure_credentials);
}

TEST_F(CloudAccountRoutesTest, StoredCredentialsOfEveryShapeAreAnsweredMasked) {
  struct Case {
    std::string stored;
    std::string masked;
  };
  const std::vector<Case> cases{
      {R"({"b":{"password":")" + vt::canary_text +
           R"(","user":"u"},"a":[{"api_key":"k1234567"},"plain"],"region":"r"})",
       R"({"a":[{"api_key":"k12***67"},"plain"],"b":{"password":"CAN***4e","user":"u"},"region":"r"})"},
      {R"({"Private_KEY":17,"token":[")" + vt::canary_text + R"("],"secret":{"x":1},"access_key_id":null,"n":true})",
       R"({"Private_KEY":"***","access_key_id":"***","n":true,"secret":"***","token":"***"})"},
      {R"({"token":"  abcdef  ","api_key":"","client_secret":"abcdefg"})",
       R"({"api_key":"","client_secret":"abc***fg","token":"***"})"},
      {R"({"application_key":"ak","consumer_key":")" + vt::canary_text + R"("})",
       R"({"application_key":"ak","consumer_key":"CAN***4e"})"},
      {"  " + vt::canary_text + "\n", R"({"raw":"CAN***4e"})"},
      {"\"" + vt::canary_text + "\"", R"({"raw":"\"CA***e\""})"},
      {"12345678901234", R"({"raw":"123***34"})"},
      {"[\"" + vt::canary_text + "\"]", R"({"raw":"[\"C***\"]"})"},
      {"", R"({"raw":""})"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].stored);
    const std::string id = "acc-" + std::to_string(i);
    store::save_cloud_profile(pool, {.id = id, .provider = "ovh", .name = "n", .credentials = cases[i].stored});
    const json::Value record = call_json("GET", "/v1/cloud-accounts/" + id);
    EXPECT_EQ(json::dump(record.at("credentials_masked")), cases[i].masked);
  }
}

TEST_F(CloudAccountRoutesTest, UpdateMergesGivenMembersAndKeepsMaskedSecrets) {
  const std::string id = create_id(R"({"provider":"azure","name":"main","credentials":)" +
                                   json::Value(azure_credentials).dump() + R"(,"proxy_profile_id":"p1"})");
  const store::CloudProfile before = *store::get_cloud_profile(pool, id);
  const std::string path = "/v1/cloud-accounts/" + id;

  struct Case {
    std::string body;
    int status;
    std::string error;
  };
  const std::vector<Case> refused{
      {"{}", 400, "At least one field must be provided for update."},
      {R"({"timeout_seconds":null})", 400, "At least one field must be provided for update."},
      {R"({"provider":" AWS "})", 400, "AWS accounts must be managed via local AWS profile flows."},
      {R"({"credentials":"  "})", 400, "credentials cannot be empty."},
      {R"({"name":" ","credentials":" "})", 400, "name cannot be empty."},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.body);
    const net::Response answer = call("PATCH", path, c.body);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(error_of(answer), c.error);
  }
  EXPECT_EQ(error_of(call("PATCH", "/v1/cloud-accounts/missing", "{}")),
            "At least one field must be provided for update.");
  EXPECT_EQ(error_of(call("PATCH", "/v1/cloud-accounts/missing", R"({"name":"x"})")), "cloud account id not found");
  EXPECT_EQ(*store::get_cloud_profile(pool, id), before);

  // A name alone; the masked credentials sent back keep the stored secret; null keeps a value.
  const json::Value masked = call_json("GET", path).at("credentials_masked");
  json::Value changed = call_json("PATCH", path,
                                  R"({"name":" renamed ","credentials":)" + json::Value(json::dump(masked)).dump() +
                                      R"(,"proxy_profile_id":null,"timeout_seconds":45})");
  EXPECT_EQ(changed.at("name"), "renamed");
  EXPECT_EQ(changed.at("timeout_seconds"), 45);
  EXPECT_EQ(changed.at("proxy_profile_id"), "p1");
  store::CloudProfile after = *store::get_cloud_profile(pool, id);
  EXPECT_EQ(after.credentials, before.credentials);
  EXPECT_EQ(after.created_at, before.created_at);

  // A provider change is an address change: the stored secret does not follow it, whether the
  // masked form comes back or the credentials are left out; credentials entered again are taken.
  for (const std::string& body :
       {R"({"provider":"gcp","credentials":)" + json::Value(json::dump(masked)).dump() + "}",
        std::string(R"({"provider":"gcp"})"), std::string(R"({"provider":"gcp","name":"moved"})")}) {
    SCOPED_TRACE(body);
    const net::Response answer = call("PATCH", path, body);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(error_of(answer), "Enter the secret again: the address changed.");
  }
  EXPECT_EQ(*store::get_cloud_profile(pool, id), after);
  call_json("PATCH", path, R"({"provider":"gcp","credentials":"{\"project_id\":\"p\"}"})");
  EXPECT_EQ(store::get_cloud_profile(pool, id)->credentials, R"({"project_id":"p"})");
  // An empty proxy choice is stored as empty text; a blank provider as an empty provider.
  changed = call_json("PATCH", path, R"({"proxy_profile_id":"","provider":"  ","credentials":"t-0123456789"})");
  EXPECT_EQ(changed.at("proxy_profile_id"), "");
  EXPECT_EQ(changed.at("provider"), "");
}

TEST_F(CloudAccountRoutesTest, AMaskedSecretSentTowardsAnotherAddressIsRefused) {
  vt::FakeHttpServer home, elsewhere;
  const json::Value saved = {{"token", vt::canary_text}, {"endpoint", home.base_url()}};
  const std::string id =
      create_id(R"({"provider":"ionos","name":"i","credentials":)" + json::Value(json::dump(saved)).dump() + "}");
  const std::string path = "/v1/cloud-accounts/" + id;
  const json::Value masked = call_json("GET", path).at("credentials_masked");
  ASSERT_EQ(masked.at("token"), "CAN***4e");

  auto patch = [&](json::Value credentials) {
    return call("PATCH", path, json::Value{{"credentials", json::dump(credentials)}}.dump());
  };
  for (const std::string& endpoint : {elsewhere.base_url(), std::string("http://example.invalid"), std::string()}) {
    SCOPED_TRACE(endpoint);
    json::Value sent = masked;
    if (endpoint.empty())
      sent.erase("endpoint");
    else
      sent["endpoint"] = endpoint;
    const net::Response answer = patch(sent);
    EXPECT_EQ(answer.status, 400);
    EXPECT_EQ(error_of(answer), "Enter the secret again: the address changed.");
  }
  EXPECT_EQ(store::get_cloud_profile(pool, id)->credentials, json::dump(saved));
  EXPECT_EQ(home.request_count() + elsewhere.request_count(), 0u);

  // The same address keeps the stored token; a token entered again may go anywhere.
  EXPECT_EQ(patch(masked).status, 200);
  EXPECT_EQ(store::get_cloud_profile(pool, id)->credentials, json::dump(saved));
  json::Value fresh = {{"token", "fresh-token-123"}, {"endpoint", elsewhere.base_url()}};
  EXPECT_EQ(patch(fresh).status, 200);
  EXPECT_EQ(store::get_cloud_profile(pool, id)->credentials, json::dump(fresh));
}

TEST_F(CloudAccountRoutesTest, DeleteAnswersTheSameWhetherOrNotARowWent) {
  const std::string id = create_id(R"({"provider":"gcp","name":"n","credentials":")" + vt::canary_text + "\"}");
  const std::string assignments = R"({")" + id + R"(":"p"})";
  store::save_setting(pool, "account_proxy_assignments", assignments);
  store::save_setting(pool, "account_notification_assignments", R"({")" + id + R"(":["c"]})");
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(call("DELETE", "/v1/cloud-accounts/" + id).body, R"({"id":")" + id + R"(","status":"deleted"})");
  EXPECT_EQ(call("GET", "/v1/cloud-accounts").body, "[]");
  EXPECT_EQ(store::get_setting(pool, "account_proxy_assignments"), assignments);
  EXPECT_EQ(store::get_setting(pool, "account_notification_assignments"), R"({")" + id + R"(":["c"]})");
}

struct CloudAccountTestRoute : CloudAccountRoutesTest {
  CloudAccountTestRoute() {
    api.on("GET", "/v2/instances", [](const vt::FakeRequest& r) {
      if (r.header("Authorization") != "Bearer " + vt::canary_text) return vt::FakeResponse::text(401, "denied");
      return vt::FakeResponse::text(200, R"({"instances":[]})");
    });
    base::OutsideEndpoints outside;
    outside.endpoints.set("vultr", net::kApiService, api.base_url());
    base::install_outside_endpoints(std::move(outside));
  }
  ~CloudAccountTestRoute() override { base::install_outside_endpoints({}); }
  vt::FakeHttpServer api;
};

TEST_F(CloudAccountTestRoute, AnswersTheOutcomeWithStatus200) {
  const int closed = vt::closed_local_port();
  const json::Value proxy =
      call_json("POST", "/v1/proxies",
                R"({"name":"p","protocol":"http","host":"127.0.0.1","port":)" + std::to_string(closed) +
                    R"(,"auth_username":"u","auth_password":")" + vt::canary_text + "\"}");
  struct Case {
    std::string body;
    std::string answer;  // exact, or (starting with "~") a part of the message with ok false
  };
  const std::vector<Case> cases{
      {R"({"provider":" VULTR ","credentials":"{\"api_key\":\")" + vt::canary_text + R"(\"}"})",
       R"({"message":"Vultr Connection Successful!","ok":true,"provider":"vultr"})"},
      {R"({"provider":"vultr","credentials":"{\"api_key\":\"wrong-key-1\"}","region":null})",
       R"x({"message":"Vultr Auth Failed: Vultr API /v2/instances failed (401): denied","ok":false,"provider":"vultr"})x"},
      {R"(["newcloud"," 0123456789 ",null,"__direct__"])",
       R"({"message":"Unknown provider: newcloud","ok":false,"provider":"newcloud"})"},
      {R"({"provider":"newcloud","credentials":"123456789"})",
       R"({"message":"Unknown provider: newcloud","ok":false,"provider":"newcloud"})"},
      {R"({"provider":"vultr","credentials":"{\"api_key\":\")" + vt::canary_text + R"(\"}","proxy_profile_id":")" +
           proxy.at("id").get<std::string>() + "\"}",
       "~Vultr connection failed. Stage: proxy_connect | Reason: proxy_unreachable | Proxy: custom / "
       "http://127.0.0.1:" +
           std::to_string(closed) + " | Cannot connect to proxy endpoint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const net::Response answer = call("POST", "/v1/cloud-accounts/test", c.body);
    EXPECT_EQ(answer.status, 200);
    if (c.answer.starts_with("~")) {
      EXPECT_THAT(answer.body, HasSubstr(c.answer.substr(1)));
      EXPECT_EQ(json::parse(answer.body).at("ok"), false);
    } else {
      EXPECT_EQ(answer.body, c.answer);
    }
  }
  for (const std::string body : {R"({"provider":" ","credentials":"x"})", R"({"provider":"gcp","credentials":"\t"})"})
    EXPECT_EQ(call("POST", "/v1/cloud-accounts/test", body).body,
              R"({"error":"provider and credentials are required."})");
  EXPECT_EQ(call("POST", "/v1/cloud-accounts/test", R"({"provider":"gcp"})").status, 422);
  EXPECT_EQ(call("GET", "/v1/cloud-accounts").body, "[]");  // nothing saved
}

}  // namespace
