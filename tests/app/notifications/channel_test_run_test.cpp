// The channel test end to end through the desktop command and the procedure itself, on a real
// store file, with destinations, proxies and the report service played by fakes on 127.0.0.1.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/accounts/credential_masking.h"
#include "app/notifications/channel_test.h"
#include "app/store/settings.h"
#include "core/notify/notify_transport.h"
#include "tests/app/notifications/notify_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/fake_proxy.h"

namespace veydrin::notifications {
namespace {

namespace vt = veydrin::testing;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The trace lines without their times.
std::vector<std::string> steps(const NotificationTestDiagnostics& d) {
  std::vector<std::string> out;
  for (const auto& line : d.trace) out.push_back(line.substr(line.find(" ms | ") + 6));
  return out;
}

class ChannelTestRun : public testing::NotifyStoreTest {
 protected:
  ChannelTestRun() { overlay.set("HTTPS_PROXY", "http://198.51.100.7:3128"); }
  NotificationChannel webhook(std::string url, std::optional<std::string> proxy = "__direct__") {
    return {.id = "ch-1",
            .name = "Ops",
            .method = "webhook",
            .config = R"({"url":")" + url + "\"}",
            .is_active = false,
            .proxy_profile_id = std::move(proxy)};
  }
  NotificationTestDiagnostics run(const NotificationChannel& channel) {
    auto d = test_notification_channel(channel, db_path, overlay);
    EXPECT_EQ(overlay.get("HTTPS_PROXY"), "http://198.51.100.7:3128");  // put back on every path
    EXPECT_EQ(overlay.get("NO_PROXY"), std::nullopt);
    return d;
  }
  void use_global_proxy(const std::string& url) {
    store::save_setting(pool(), "proxy_mode", "custom");
    store::save_setting(pool(), "proxy_url", url);
  }
  std::string hook() const { return receiver.base_url() + "/hook/T0KEN"; }
};

TEST_F(ChannelTestRun, ADeliveredWebhookWithItsWholeTraceAuditAndLog) {
  receiver.on("HEAD", "/hook/T0KEN", vt::FakeResponse::text(405, ""));
  receiver.on("POST", "/hook/T0KEN", vt::FakeResponse::text(204, ""));
  auto channel = webhook(hook(), std::nullopt);
  channel.method = "Custom";
  const auto d = run(channel);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.channel_method, "Custom");
  EXPECT_EQ(d.proxy_mode, "none");
  EXPECT_EQ(d.stage, "delivered");
  EXPECT_EQ(d.message, "Notification accepted by remote endpoint (HTTP 204).");
  EXPECT_EQ(d.http_status, 204);
  EXPECT_EQ(d.tested_at, now);
  const std::string origin = "http://127.0.0.1:" + std::to_string(receiver.port());
  EXPECT_THAT(
      steps(d),
      ElementsAre("notification test started: method=Custom channel=Ops app_version=3.1.1 "
                  "diag_build=notif_trace_v1",
                  "local database initialized", "proxy resolved: mode=none profile=__global__ endpoint=- scheme=-",
                  "proxy environment guard applied", "effective proxy for request: -",
                  "probing target origin reachability: " + origin, "target origin probe responded with HTTP 405",
                  "sending notification payload with configured proxy route",
                  "notification test method alias normalized: custom->webhook", "delivery completed with HTTP 204"));
  EXPECT_EQ(receiver.requests().back().body,
            "{\"message\":\"\xF0\x9F\x94\x94 Veydrin: Test Notification Successful!\"}");
  EXPECT_EQ(rows("SELECT action || '|' || target AS v FROM audit_logs"), "NOTIFICATION_TEST|ch-1");
  const std::string details = rows("SELECT details AS v FROM audit_logs");
  EXPECT_THAT(details, HasSubstr("Notification test success: app_version=3.1.1 method=Custom channel_name=\"Ops\" "
                                 "proxy_mode=none proxy_profile=- proxy_scheme=- proxy=- stage=delivered reason=ok "
                                 "http_status=204 latency_ms="));
  const std::string logged = veydrin::testing::read_text(log);
  EXPECT_THAT(logged, HasSubstr("Notification test trace: channel_name=\"Ops\" "));
  for (const std::string& where : {logged, details}) EXPECT_THAT(where, Not(HasSubstr("T0KEN")));
}

TEST_F(ChannelTestRun, OutcomesOfTheOtherPaths) {
  receiver.on("POST", "*", vt::FakeResponse::text(403, ""));
  report.on("POST", "/api/send-scan-report", vt::FakeResponse::text(200, ""));
  struct Case {
    NotificationChannel channel;
    std::string stage, reason, message;
    std::optional<std::uint16_t> status;
    std::string last_step;
  };
  auto with = [&](std::string method, std::string config) {
    auto c = webhook(hook());
    c.method = std::move(method);
    c.config = std::move(config);
    return c;
  };
  const Case cases[] = {
      {webhook(hook()), "target_auth", "target_forbidden",
       "Permission denied (HTTP 403). Verify channel permissions and token scopes.", 403,
       "delivery failed: stage=target_auth reason=target_forbidden raw=Notification request failed with HTTP 403"},
      {with("Slack", R"({"url":"x"})"),
       "config_validate",
       "unsupported_method",
       "Unsupported notification method. Recreate the channel with a supported method.",
       {},
       "delivery failed: stage=config_validate reason=unsupported_method raw=Unsupported notification method: Slack"},
      {with("EMAIL", R"({"to":"nobody"})"),
       "validation",
       "missing_email_recipients",
       "Email channel requires at least one valid recipient address.",
       {},
       "email notification test aborted: no valid recipients parsed from config"},
      {with("email", R"({"emails":["a@b.io","c@d.io"]})"),
       "delivered",
       "ok",
       "Email notification request accepted for 2 recipient(s).",
       {},
       "email notification test dispatch accepted"},
      {with(" email", R"({"to":"a@b.io"})"),
       "config_validate",
       "unsupported_method",
       "Unsupported notification method. Recreate the channel with a supported method.",
       {},
       "delivery failed: stage=config_validate reason=unsupported_method raw=Unsupported notification method:  email"},
      {with("webhook", R"({"url":"file:///etc/passwd"})"),
       "config_validate",
       "channel_invalid_url",
       "Channel endpoint URL is invalid. Provide a full HTTPS URL.",
       {},
       "delivery failed: stage=config_validate reason=channel_invalid_url raw=failed to construct request: invalid "
       "url: only absolute http and https URLs are accepted"},
  };
  for (const Case& c : cases) {
    const auto d = run(c.channel);
    EXPECT_EQ(d.ok, c.stage == "delivered") << c.channel.method;
    EXPECT_EQ(d.stage, c.stage) << c.channel.method;
    EXPECT_EQ(d.reason_code, c.reason);
    EXPECT_EQ(d.message, c.message);
    EXPECT_EQ(d.http_status, c.status);
    EXPECT_EQ(steps(d).back(), c.last_step);
  }
  const auto body = report.requests().at(0).body;
  EXPECT_THAT(body, HasSubstr(R"("findings":[],"resources_found":0,"scan_id":"notification-test-1760000000")"));
  EXPECT_THAT(body, HasSubstr(R"("to":["a@b.io","c@d.io"])"));
  EXPECT_EQ(rows("SELECT count(*) AS v FROM audit_logs WHERE action = 'NOTIFICATION_TEST'"),
            std::to_string(std::size(cases)));
}

TEST_F(ChannelTestRun, AStoreThatCannotBeOpened) {
  std::ofstream(dir / "plain-file") << "x";
  const auto d = test_notification_channel(webhook(hook()), dir / "plain-file" / "vdn_pro.db", overlay);
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.stage, "internal");
  EXPECT_EQ(d.reason_code, "db_init_failed");
  EXPECT_THAT(d.message, HasSubstr("Failed to initialize local database: "));
  EXPECT_EQ(d.proxy_mode, "none");
  EXPECT_EQ(d.proxy_profile_id, std::nullopt);
  EXPECT_EQ(d.trace.size(), 1u);
  const std::string logged = veydrin::testing::read_text(log);
  EXPECT_THAT(logged,
              HasSubstr("Notification test failed before DB init: channel_name=\"Ops\" method=webhook "
                        "stage=internal reason=db_init_failed message=\"Failed to initialize local database: "));
  EXPECT_THAT(logged, HasSubstr("Notification test trace: channel_name=\"Ops\" "));
  EXPECT_EQ(rows("SELECT count(*) AS v FROM audit_logs"), "0");
  EXPECT_EQ(receiver.request_count(), 0u);
}

TEST_F(ChannelTestRun, CustomProxies) {
  receiver.on("*", "/hook/T0KEN", vt::FakeResponse::text(204, ""));
  const std::string closed = "http://127.0.0.1:" + std::to_string(vt::closed_local_port());
  use_global_proxy(closed);
  auto refused = run(webhook(hook(), std::nullopt));
  EXPECT_EQ(refused.stage, "proxy_connect");
  EXPECT_EQ(refused.reason_code, "proxy_unreachable");
  EXPECT_THAT(steps(refused).back(), HasSubstr("proxy precheck failed: Cannot connect to proxy endpoint 127.0.0.1:"));
  EXPECT_EQ(refused.proxy_url_masked, closed);
  EXPECT_EQ(receiver.request_count(), 0u);

  vt::FakeProxy socks(vt::FakeProxy::Options{.kind = vt::FakeProxy::Kind::socks5,
                                             .credentials = std::pair<std::string, std::string>{"alice", "pw-S3CRET"}});
  use_global_proxy(" socks5h://alice:pw-S3CRET@127.0.0.1:" + std::to_string(socks.port()) + " ");
  const auto tunnelled = run(webhook(hook(), std::nullopt));
  EXPECT_TRUE(tunnelled.ok) << tunnelled.message;
  EXPECT_EQ(tunnelled.proxy_scheme, "socks5h");
  EXPECT_EQ(tunnelled.proxy_url_masked, "socks5h://127.0.0.1:" + std::to_string(socks.port()));
  const std::string target = "127.0.0.1:" + std::to_string(receiver.port());
  EXPECT_THAT(steps(tunnelled), ::testing::Contains("running SOCKS tunnel probe: scheme=socks5h target=" + target));
  EXPECT_THAT(steps(tunnelled), ::testing::Contains("SOCKS tunnel probe succeeded"));
  EXPECT_THAT(socks.destinations(), ::testing::AllOf(::testing::Not(::testing::IsEmpty()), ::testing::Each(target)));
  const std::string logged = veydrin::testing::read_text(log) + rows("SELECT details AS v FROM audit_logs");
  EXPECT_THAT(logged, Not(HasSubstr("pw-S3CRET")));
  EXPECT_THAT(logged, Not(HasSubstr("T0KEN")));
}

TEST_F(ChannelTestRun, MaskedSecretsComeBackOnlyForTheSameDestination) {
  receiver.on("*", "/hook/T0KEN", vt::FakeResponse::text(204, ""));
  const auto stored = webhook(hook());
  EXPECT_EQ(CommandTest::call("save_notification_channel", R"({"channel":)" + json::to_json(stored) + "}").ok, true);
  auto listed = stored;
  listed.config = accounts::mask_secret_text(stored.config);
  ASSERT_THAT(listed.config, Not(HasSubstr("T0KEN")));
  EXPECT_TRUE(run(listed).ok);
  EXPECT_EQ(receiver.requests().back().path, "/hook/T0KEN");

  auto moved = listed;
  moved.method = "telegram";
  const auto refused = run(moved);
  EXPECT_EQ(refused.reason_code, "secret_reentry_required");
  const auto saved = CommandTest::call("save_notification_channel", R"({"channel":)" + json::to_json(moved) + "}");
  EXPECT_FALSE(saved.ok);
  EXPECT_THAT(saved.json, HasSubstr("enter its webhook URL and tokens again"));
  EXPECT_THAT(rows("SELECT method AS v FROM notification_channels"), "webhook");
}

}  // namespace
}  // namespace veydrin::notifications
