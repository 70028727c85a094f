// The senders against the shared fake HTTP(S) server: exact bodies and headers, status ranges,
// missing fields, limits, proxies, and destinations that must reach nothing.
#include "core/notify/channel_senders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/notify/notify_transport.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/fake_proxy.h"

namespace veydrin::notify {
namespace {

namespace vt = veydrin::testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

NotificationChannel channel(std::string method, std::string config) {
  return {.id = "ch-1", .name = "Ops", .method = std::move(method), .config = std::move(config), .is_active = true};
}

std::string error_of(const NotificationChannel& c, const net::Route& route = net::Route::direct()) {
  try {
    send_notification_with_proxy(c, "hello", route);
  } catch (const NotifyError& failure) {
    return failure.what();
  }
  return "no error";
}

struct SendersTest : ::testing::Test {
  vt::FakeHttpServer plain;
  vt::FakeHttpServer tls{vt::FakeHttpServer::Options{.tls = true}};
  ScopedNotifyTransport transport{NotifyTransport{.telegram_origin = tls.base_url(),
                                                  .whatsapp_origin = tls.base_url(),
                                                  .extra_ca_file = tls.ca_file().string(),
                                                  .send_limits = {10s, 10s}}};
  std::string hook() const { return plain.base_url() + "/hook/T0KEN"; }
};

TEST_F(SendersTest, EachMethodPostsItsBodyToItsDestination) {
  plain.on("POST", "/hook/T0KEN", vt::FakeResponse::text(204, ""));
  tls.on("POST", "*", vt::FakeResponse::text(200, "{}"));
  struct Case {
    std::string method, config;
    vt::FakeHttpServer* server;
    std::string path, body;
    std::optional<std::string> authorization;
  };
  const std::string url = R"({"url":"  )" + hook() + R"(  ","token":"ignored"})";
  const Case cases[] = {
      {"slack", url, &plain, "/hook/T0KEN", R"({"text":"hi \"you\""})", {}},
      {"teams", url, &plain, "/hook/T0KEN", R"({"text":"hi \"you\""})", {}},
      {"discord", url, &plain, "/hook/T0KEN", R"({"content":"hi \"you\""})", {}},
      {"webhook", url, &plain, "/hook/T0KEN", R"({"message":"hi \"you\""})", {}},
      {"telegram",
       R"({"token":" 12:AB/c?d ","chat_id":" -100 "})",
       &tls,
       "/bot12:AB%2Fc%3Fd/sendMessage",
       R"({"chat_id":"-100","text":"hi \"you\"","parse_mode":"Markdown"})",
       {}},
      {"whatsapp", R"({"token":"wa-tok","phone_id":"555","to_phone":"+4917"})", &tls, "/v17.0/555/messages",
       R"({"messaging_product":"whatsapp","to":"+4917","type":"text","text":{"body":"hi \"you\""}})", "Bearer wa-tok"},
  };
  for (const Case& c : cases) {
    c.server->clear_requests();
    const auto status = send_notification_with_proxy(channel(c.method, c.config), "hi \"you\"", net::Route::direct());
    EXPECT_EQ(status, c.server == &plain ? 204 : 200) << c.method;
    const auto requests = c.server->requests();
    ASSERT_EQ(requests.size(), 1u) << c.method;
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, c.path) << c.method;
    EXPECT_EQ(requests[0].body, c.body) << c.method;
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
    EXPECT_EQ(requests[0].header("Authorization"), c.authorization) << c.method;
  }
}

TEST_F(SendersTest, RefusalsComeInOrderAndNeverNameTheUrl) {
  const std::pair<NotificationChannel, std::string> cases[] = {
      {channel("Slack", R"({"url":"x"})"), "Unsupported notification method: Slack"},
      {channel("email", "{}"), "Unsupported notification method: email"},
      {channel("custom", "{}"), "Unsupported notification method: custom"},
      {channel("teams", "garbage"), "expected value"},
      {channel("slack", R"({"url":5})"), "invalid type"},
      {channel("slack", R"({"url":"a","url":"b"})"), "duplicate field"},
      {channel("slack", "{}"), "Missing required field: url"},
      {channel("slack", R"({"url":"   "})"), "Missing required field: url"},
      {channel("telegram", R"({"chat_id":"1"})"), "Missing required field: token"},
      {channel("telegram", R"({"token":"t","chat_id":" "})"), "Missing required field: chat_id"},
      {channel("whatsapp", R"({"token":"t","to_phone":"1"})"), "Missing required field: phone_id"},
      {channel("webhook", R"({"url":"file:///etc/passwd"})"), "invalid url"},
  };
  for (const auto& [c, expected] : cases) EXPECT_THAT(error_of(c), HasSubstr(expected)) << c.method << c.config;
}

TEST_F(SendersTest, OnlyTwoHundredsAreAcceptedAndRedirectsAreNotFollowed) {
  vt::FakeHttpServer elsewhere;
  elsewhere.on("*", "*", vt::FakeResponse::text(200, ""));
  const std::pair<int, std::string> cases[] = {
      {299, "no error"},
      {300, "Notification request failed with HTTP 300"},
      {403, "Notification request failed with HTTP 403"},
  };
  for (const auto& [status, expected] : cases) {
    plain.on("POST", "/hook/T0KEN", vt::FakeResponse::text(status, ""));
    EXPECT_EQ(error_of(channel("webhook", R"({"url":")" + hook() + "\"}")), expected) << status;
  }
  vt::FakeResponse moved = vt::FakeResponse::text(302, "");
  moved.headers = {{"Location", elsewhere.base_url() + "/stolen"}};
  plain.on("POST", "/hook/T0KEN", moved);
  EXPECT_EQ(error_of(channel("slack", R"({"url":")" + hook() + "\"}")), "Notification request failed with HTTP 302");
  EXPECT_EQ(elsewhere.request_count(), 0u);
}

TEST_F(SendersTest, TransportFailuresKeepTheClassifierWordsAndHideTheUrl) {
  // Short limits for the stalled answer only: a TLS handshake on a loaded machine (or under a
  // sanitizer) may itself take longer than a second.
  ScopedNotifyTransport short_limits{NotifyTransport{.telegram_origin = tls.base_url(),
                                                     .whatsapp_origin = tls.base_url(),
                                                     .extra_ca_file = tls.ca_file().string(),
                                                     .send_limits = {1s, 1500ms}}};
  vt::FakeResponse stalled;
  stalled.stall = true;
  plain.on("POST", "/hook/T0KEN", stalled);
  const std::string timed_out = error_of(channel("webhook", R"({"url":")" + hook() + "\"}"));
  EXPECT_THAT(timed_out, HasSubstr("timed out"));
  EXPECT_THAT(timed_out, Not(HasSubstr("T0KEN")));

  const std::string refused = error_of(
      channel("slack", R"({"url":"http://127.0.0.1:)" + std::to_string(vt::closed_local_port()) + R"(/T0KEN"})"));
  EXPECT_THAT(refused, HasSubstr("connection refused"));
  EXPECT_THAT(refused, Not(HasSubstr("T0KEN")));
}

TEST_F(SendersTest, TheRouteIsTakenAsGiven) {
  vt::FakeProxy proxy(vt::FakeProxy::Options{});
  tls.on("POST", "*", vt::FakeResponse::text(200, "{}"));
  EXPECT_EQ(send_notification_with_proxy(channel("telegram", R"({"token":"t","chat_id":"1"})"), "m",
                                         net::Route::via(proxy.url())),
            200);
  EXPECT_EQ(proxy.destinations(), std::vector<std::string>{"127.0.0.1:" + std::to_string(tls.port())});
}

TEST_F(SendersTest, LegacySlackSendsTheWasteSummaryAndFailsOnErrorAnswers) {
  plain.on("POST", "/hook/T0KEN", vt::FakeResponse::text(200, "ok"));
  send_slack_notification(hook(), 3, "\u20AC", 12.5, net::Route::direct());
  EXPECT_EQ(plain.requests().at(0).body,
            "{\"text\":\"\xF0\x9F\x9A\xA8 *Veydrin Found!* \\n\\nVeydrin detected *3* idle resources with a potential "
            "savings of *\u20AC12.50/mo*.\\n\\nPlease open the app to review and cleanup.\"}");
  plain.on("POST", "/hook/T0KEN", vt::FakeResponse::text(500, ""));
  EXPECT_THROW(send_slack_notification(hook(), 3, "$", 1, net::Route::direct()), NotifyError);
}

TEST_F(SendersTest, TheTargetProbeAnswersAnyStatusWithoutFollowing) {
  plain.on("HEAD", "/hook/T0KEN", vt::FakeResponse::text(405, ""));
  EXPECT_EQ(probe_notification_target(hook(), net::Route::direct()), 405);
  EXPECT_EQ(plain.requests().at(0).target, "/hook/T0KEN");
  try {
    probe_notification_target(hook(), net::Route::via("gopher://127.0.0.1:1"));
    ADD_FAILURE() << "an unusable proxy must fail";
  } catch (const NotifyError& failure) {
    EXPECT_THAT(failure.what(), HasSubstr("Invalid proxy configuration for probe: "));
  }
}

}  // namespace
}  // namespace veydrin::notify
