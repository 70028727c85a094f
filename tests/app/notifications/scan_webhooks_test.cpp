// Signed scan webhooks: receivers played by the fake HTTP server recompute every signature with
// OpenSSL's one-shot HMAC(), never with our code.
#include "app/notifications/scan_webhooks.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/base/store_access.h"
#include "app/notifications/api_webhooks.h"
#include "app/notifications/webhook_delivery.h"
#include "app/store/settings.h"
#include "app/store/unix_time.h"
#include "core/notify/notify_transport.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/hmac_oracle.h"
#include "tests/support/temp_dir.h"

namespace veydrin::notifications {
namespace {

namespace vt = veydrin::testing;
using namespace std::chrono_literals;

std::string openssl_signature(std::string_view secret, std::string_view signed_text) {
  return veydrin::testing::openssl_webhook_signature(secret, signed_text);
}

TEST(WebhookSignatureTest, MatchesOneShotHmacForShortAndLongKeys) {
  const std::string long_key(131, '\xaa');  // longer than a block: hashed first
  for (const std::string& key : {std::string("Jefe"), std::string(20, '\x01'), long_key, std::string(" s ")}) {
    const std::string body = R"({"event":"scan.completed"})";
    EXPECT_EQ(sign_webhook_payload(key, 1760000000, body), openssl_signature(key, "1760000000." + body));
  }
  EXPECT_EQ(sign_webhook_payload(" \t ", 1, "{}"), std::nullopt);
}

struct ScanWebhooksTest : ::testing::Test {
  vt::TempDir dir;
  store::StorePool pool = base::open_store(dir / "vdn_pro.db");
  store::FixedClock clock{1'760'000'000};
  vt::FakeHttpServer receiver;
  notify::ScopedNotifyTransport transport{notify::NotifyTransport{.webhook_limit = 700ms}};

  ApiWebhookConfig hook(std::string path, std::vector<std::string> events = {}, std::optional<std::string> secret = {},
                        bool active = true) {
    return {.id = path,
            .name = path,
            .url = receiver.base_url() + path,
            .events = std::move(events),
            .is_active = active,
            .has_secret = secret.has_value(),
            .secret = std::move(secret)};
  }
};

TEST_F(ScanWebhooksTest, EverySubscriberThatWantsTheEventGetsItSigned) {
  vt::FakeResponse stalled;
  stalled.stall = true;
  receiver.on("POST", "/stall", stalled);
  receiver.on("POST", "/broken", vt::FakeResponse::text(500, ""));
  receiver.on("POST", "*", vt::FakeResponse::text(200, ""));
  save_api_webhooks(
      pool, {hook("/stall"), hook("/broken"), hook("/signed", {}, " k3y "), hook("/blank", {"SCAN.COMPLETED"}, "  "),
             hook("/off", {}, {}, false), hook("/failed-only", {"scan.failed"}), hook("/pattern", {"scan.*"})});
  dispatch_scan_webhooks(
      pool, {.scan_id = "job-1", .status = "completed", .resources_found = 3, .estimated_monthly_savings = 100.0});
  const std::string body =
      R"({"error":null,"estimated_monthly_savings":100.0,"event":"scan.completed","resources_found":3,)"
      R"("scan_id":"job-1","status":"completed","timestamp":1760000000})";
  std::vector<std::string> paths;
  for (const auto& request : receiver.requests()) {
    paths.push_back(request.path);
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("X-VDN-Event"), "scan.completed");
    EXPECT_EQ(request.header("X-VDN-Timestamp"), "1760000000");
    const auto signature = request.header("X-VDN-Signature");
    if (request.path == "/signed") {
      EXPECT_EQ(signature, openssl_signature(" k3y ", "1760000000." + request.body));
    } else {
      EXPECT_EQ(signature, std::nullopt) << request.path;
    }
  }
  EXPECT_EQ(paths, (std::vector<std::string>{"/stall", "/broken", "/signed", "/blank"}));
}

TEST_F(ScanWebhooksTest, FailuresCarryTheErrorAndOtherStatusesSendNothing) {
  receiver.on("POST", "*", vt::FakeResponse::text(200, ""));
  save_api_webhooks(pool, {hook("/all")});
  dispatch_scan_webhooks(pool, {.scan_id = "job-2", .status = "failed", .error = "scan \"broke\""});
  dispatch_scan_webhooks(pool, {.scan_id = "job-3", .status = "Completed", .resources_found = 1});
  dispatch_scan_webhooks(
      pool,
      {.scan_id = "job-4", .status = "completed", .resources_found = 0, .estimated_monthly_savings = std::nan("")});
  const auto requests = receiver.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(
      requests[0].body,
      R"({"error":"scan \"broke\"","estimated_monthly_savings":null,"event":"scan.failed","resources_found":null,)"
      R"("scan_id":"job-2","status":"failed","timestamp":1760000000})");
  EXPECT_EQ(requests[1].body,
            R"({"error":null,"estimated_monthly_savings":null,"event":"scan.completed","resources_found":0,)"
            R"("scan_id":"job-4","status":"completed","timestamp":1760000000})");
}

TEST_F(ScanWebhooksTest, MissingOrUnreadableSubscriptionsSendNothing) {
  receiver.on("POST", "*", vt::FakeResponse::text(200, ""));
  const jobs::ScanJobOutcome done{.scan_id = "job-5", .status = "completed", .resources_found = 1};
  dispatch_scan_webhooks(pool, done);
  for (const char* stored : {"[]", "{\"not\":\"a list\"}", "garbage"}) {
    store::save_setting(pool, api_webhooks_setting, stored);
    dispatch_scan_webhooks(pool, done);
  }
  EXPECT_EQ(receiver.request_count(), 0u);
}

}  // namespace
}  // namespace veydrin::notifications
