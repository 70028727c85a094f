// Webhook subscriptions on the real server, with receivers played by the fake HTTP server.
#include "app/api/webhook_routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/base/store_access.h"
#include "app/store/settings.h"
#include "core/json/value.h"
#include "tests/app/api/api_test_server.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/hmac_oracle.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;
using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

std::string openssl_signature(std::string_view secret, std::string_view signed_text) {
  return veydrin::testing::openssl_webhook_signature(secret, signed_text);
}

struct WebhookRoutesTest : ::testing::Test {
  // Long enough for a TLS handshake on a loaded machine; the stalled receiver waits it out.
  vt::ApiTestServer server{vt::ApiTestServer::Options{.webhook_time_limit = 5s}};
  store::StorePool pool = base::open_store(server.data_dir() / "vdn_pro.db");

  net::Response create(std::string body) {
    return server.send("POST", "/v1/webhooks", std::move(body), vt::api_json_headers);
  }
  std::string create_id(const std::string& url, std::string extra = "") {
    const auto answer = create(R"({"url":")" + url + "\"" + extra + "}");
    EXPECT_EQ(answer.status, 200) << answer.body;
    return json::parse(answer.body).at("id").get<std::string>();
  }
  net::Response test_delivery(const std::string& id) { return server.send("POST", "/v1/webhooks/" + id + "/test"); }
};

TEST_F(WebhookRoutesTest, CreateNormalisesAndNeverShowsTheSecret) {
  // The receiver URL is masked as a channel's URL: its path and query may be the secret.
  struct Case {
    std::string body;
    int status;
    std::string expected;  // the answer without id and created_at, or the error body
  };
  const std::vector<Case> cases{
      {R"({"url":"  http://127.0.0.1:9/h  "})", 200,
       R"({"name":"webhook","url":"htt***/h","events":["scan.completed","scan.failed"],)"
       R"("is_active":true,"has_secret":false,"secret":null})"},
      {R"({"name":" ops ","url":"https://x","events":[" Scan.Failed ","","SCAN.COMPLETED","scan.failed"],)"
       R"("is_active":false,"secret":" s3cr3t ","other":1})",
       200,
       R"({"name":"ops","url":"htt***/x","events":["scan.completed","scan.failed"],"is_active":false,)"
       R"("has_secret":true,"secret":null})"},
      {R"({"name":"   ","url":"http://","events":[],"secret":"  "})", 200,
       R"({"name":"webhook","url":"htt***//","events":[],"is_active":true,"has_secret":false,"secret":null})"},
      {R"(["n","http://a",null,null,"k"])", 200,
       R"({"name":"n","url":"htt***/a","events":["scan.completed","scan.failed"],"is_active":true,)"
       R"("has_secret":true,"secret":null})"},
      {R"({"url":"HTTP://x"})", 400, R"({"error":"webhook url must start with http:// or https://"})"},
      {R"({"url":""})", 400, R"({"error":"webhook url must start with http:// or https://"})"},
      {R"({})", 400, R"({"error":"webhook url must start with http:// or https://"})"},
      {R"({"url":"ftp://x"})", 400, R"({"error":"webhook url must start with http:// or https://"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto answer = create(c.body);
    ASSERT_EQ(answer.status, c.status) << answer.body;
    if (c.status != 200) {
      EXPECT_EQ(answer.body, c.expected);
      continue;
    }
    json::Value got = json::parse(answer.body);
    EXPECT_EQ(got.at("id").get<std::string>().size(), 36u);
    EXPECT_GT(got.at("created_at").get<std::int64_t>(), 0);
    // Member order is the record's: compare the text after the id.
    const auto after_id = answer.body.find(",\"name\"");
    const auto created = answer.body.find(",\"created_at\":");
    std::string trimmed = "{" + answer.body.substr(after_id + 1, created - after_id - 1) +
                          answer.body.substr(answer.body.find(',', created + 1));
    EXPECT_EQ(trimmed, c.expected);
  }
  const auto listed = server.send("GET", "/v1/webhooks");
  EXPECT_EQ(json::parse(listed.body).size(), 4u);
  EXPECT_EQ(json::parse(listed.body)[1].at("name"), "ops");
  EXPECT_THAT(listed.body, Not(HasSubstr("s3cr3t")));
  ASSERT_EQ(create(R"({"url":"https://hooks.example.test/in?token=t0ps3cr3tvalue"})").status, 200);
  EXPECT_THAT(
      server.send("GET", "/v1/webhooks").body,
      ::testing::AllOf(HasSubstr(R"("url":"htt***ue")"), Not(HasSubstr("t0ps3cr3t")), Not(HasSubstr("example"))));
  // The stored row is protected as a whole: the secret is in none of the database's files.
  EXPECT_THAT(store::get_setting(pool, "api_webhooks_json"), HasSubstr("s3cr3t"));
  for (const auto& file : std::filesystem::directory_iterator(server.data_dir())) {
    if (!file.is_regular_file()) continue;
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_THAT(bytes, Not(HasSubstr("s3cr3t"))) << file.path();
  }
  EXPECT_EQ(server.send("POST", "/v1/webhooks", "{\"url\":1}", vt::api_json_headers).status, 422);
  const auto null_url = server.send("POST", "/v1/webhooks", "{\"url\":null}", vt::api_json_headers);
  EXPECT_EQ(null_url.status, 422);
  EXPECT_EQ(null_url.body,
            "Failed to deserialize the JSON body into the target type: invalid type: null, expected a string at line 1 "
            "column 11");
}

TEST_F(WebhookRoutesTest, DeleteMatchesTheExactId) {
  const std::string id = create_id("http://127.0.0.1:9/a");
  create_id("http://127.0.0.1:9/b");
  std::string upper = id;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string& gone : {upper, std::string("nope"), id}) {
    const auto answer = server.send("DELETE", "/v1/webhooks/" + gone);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"id":")" + gone + R"(","status":"deleted"})");
  }
  const auto listed = json::parse(server.send("GET", "/v1/webhooks").body);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].at("url"), "htt***/b");
}

TEST_F(WebhookRoutesTest, StoredValuesThatCannotBeReadAreKept) {
  struct Case {
    std::string stored;
    int status;
    std::size_t listed;
  };
  const std::vector<Case> cases{
      {"", 200, 0},
      {R"([{"id":"a","name":"n","url":"http://x","events":[],"is_active":true,"created_at":1,"extra":2}])", 200, 1},
      {R"([{"id":"a","name":"n","url":"http://x","events":[],"is_active":true}])", 500, 0},
      {"{not json", 500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    store::save_setting(pool, "api_webhooks_json", c.stored);
    const auto listed = server.send("GET", "/v1/webhooks");
    ASSERT_EQ(listed.status, c.status) << listed.body;
    if (c.status == 200) {
      EXPECT_EQ(json::parse(listed.body).size(), c.listed);
      continue;
    }
    EXPECT_EQ(listed.body, R"({"error":"stored webhook subscriptions cannot be read"})");
    EXPECT_EQ(create(R"({"url":"http://y"})").status, 500);
    EXPECT_EQ(server.send("DELETE", "/v1/webhooks/a").status, 500);
    EXPECT_EQ(test_delivery("a").status, 500);
    EXPECT_EQ(store::get_setting(pool, "api_webhooks_json"), c.stored);
  }
}

TEST_F(WebhookRoutesTest, TestDeliverySignsAndReportsTheReceiver) {
  vt::FakeHttpServer receiver;
  receiver.on("POST", "/ok", vt::FakeResponse{.status = 204});
  receiver.on("POST", "/fail", vt::FakeResponse::text(500, "no"));
  receiver.on("POST", "/moved", vt::FakeResponse{.status = 302, .headers = {{"Location", "/ok"}}});
  receiver.on("POST", "/slow", vt::FakeResponse{.stall = true});
  vt::FakeHttpServer tls_receiver(vt::FakeHttpServer::Options{.tls = true});
  tls_receiver.on("POST", "*", vt::FakeResponse{.status = 204});
  vt::FakeHttpServer closed;
  const std::string closed_url = closed.base_url() + "/x";
  closed.stop();

  struct Case {
    std::string url;
    std::string extra;
    int status;
    std::string answer;  // exact, or a part of the error text
  };
  const std::vector<Case> cases{
      {receiver.base_url() + "/ok", R"(,"secret":" k ","is_active":false,"events":["other"])", 200,
       R"({"ok":true,"status":204})"},
      {receiver.base_url() + "/fail", "", 200, R"({"ok":false,"status":500})"},
      {receiver.base_url() + "/moved", "", 200, R"({"ok":false,"status":302})"},
      {receiver.base_url() + "/slow", "", 400, "timed out"},
      {closed_url, "", 400, "connection refused"},
      {tls_receiver.base_url() + "/t?token=abc", "", 400, "tls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const auto answer = test_delivery(create_id(c.url, c.extra));
    EXPECT_EQ(answer.status, c.status);
    if (c.status == 200) {
      EXPECT_EQ(answer.body, c.answer);
    } else {
      EXPECT_THAT(answer.body, HasSubstr(c.answer));
      EXPECT_THAT(answer.body, Not(HasSubstr("127.0.0.1")));
    }
  }
  EXPECT_EQ(test_delivery("missing").body, R"({"error":"webhook id not found"})");

  const auto requests = receiver.requests();
  ASSERT_GE(requests.size(), 3u);
  // The redirect to /ok was not followed: /ok saw only its own delivery.
  EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.path == "/ok"; }), 1);
  const vt::FakeRequest& signed_request = requests[0];
  const json::Value body = json::parse(signed_request.body);
  const std::string timestamp = std::to_string(body.at("timestamp").get<std::int64_t>());
  EXPECT_EQ(signed_request.body,
            R"({"event":"webhook.test","message":"Veydrin webhook test","timestamp":)" + timestamp + "}");
  EXPECT_EQ(signed_request.header("Content-Type"), "application/json");
  EXPECT_EQ(signed_request.header("X-VDN-Event"), "webhook.test");
  EXPECT_EQ(signed_request.header("X-VDN-Timestamp"), timestamp);
  EXPECT_EQ(signed_request.header("X-VDN-Signature"), openssl_signature("k", timestamp + "." + signed_request.body));
  EXPECT_EQ(requests[1].header("X-VDN-Signature"), std::nullopt);
}

}  // namespace
