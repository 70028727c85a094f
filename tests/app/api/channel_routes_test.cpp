// Notification channels and their test over the real server and store file, the webhook
// receivers played by the fake HTTP server.
#include "app/api/channel_routes.h"

#include "app/store/notification_channels.h"
#include "app/store/settings.h"
#include "core/notify/notify_transport.h"
#include "tests/app/api/inventory_fixture.h"
#include "tests/support/fake_http_server.h"

namespace {

using namespace veydrin;
using namespace std::chrono_literals;
namespace vt = veydrin::testing;
using ::testing::HasSubstr;

const std::string secret_config = R"({"url":"https://hooks.example/T/)" + vt::canary_text +
                                  R"(","chat_id":"42","token":")" + vt::canary_text + R"("})";
const std::string secret_config_masked = R"({"chat_id":"42","token":"CAN***4e","url":"htt***4e"})";

struct ChannelRoutesTest : vt::InventoryRoutesTest {
  json::Value create(const std::string& body, int status = 200) {
    return call_json("POST", "/v1/notifications/channels", body, status);
  }
  int audit_rows(std::string_view action) {
    int count = 0;
    for (const auto& row : store::get_audit_logs(pool, std::nullopt, std::nullopt, -1, 0))
      count += row.action == action;
    return count;
  }
};

TEST_F(ChannelRoutesTest, CreateNormalisesChecksAndAnswersTheConfigMasked) {
  EXPECT_EQ(call("GET", "/v1/notifications/channels").body, "[]");
  const net::Response first = call("POST", "/v1/notifications/channels",
                                   R"({"id":" ops ","name":" Ops ","method":" Custom ","config":)" +
                                       json::Value(" " + secret_config + " ").dump() + "}");
  EXPECT_EQ(first.body, R"({"id":"ops","name":"Ops","method":"webhook","config":)" +
                            json::Value(secret_config_masked).dump() +
                            R"(,"is_active":true,"proxy_profile_id":null,"trigger_mode":"scan_complete",)"
                            R"("min_savings":null,"min_findings":null})");
  EXPECT_EQ(store::list_notification_channels(pool).at(0).config, secret_config);

  struct Case {
    std::string body;
    std::string expected;  // "member=value" of the stored record, or the error text
  };
  const std::string base = R"("name":"n","method":"slack","config":"{}")";
  const std::vector<Case> cases{
      {"{" + base + R"(,"trigger_mode":" Waste_Found "})", "trigger_mode=\"waste_only\""},
      {"{" + base + R"(,"trigger_mode":"inherit"})", "trigger_mode=\"scan_complete\""},
      {"{" + base + R"(,"trigger_mode":"daily"})", "channel trigger_mode must be scan_complete or waste_only."},
      {"{" + base + R"(,"min_savings":0})", "min_savings=null"},
      {"{" + base + R"(,"min_savings":1e-17})", "min_savings=null"},
      {"{" + base + R"(,"min_savings":0.01})", "min_savings=0.01"},
      {"{" + base + R"(,"min_savings":-1})", "channel min_savings must be >= 0."},
      {"{" + base + R"(,"min_findings":0})", "min_findings=null"},
      {"{" + base + R"(,"min_findings":-1})", "channel min_findings must be >= 0."},
      {"{" + base + R"(,"is_active":false,"proxy_profile_id":" nowhere "})", "proxy_profile_id=\" nowhere \""},
      {"{" + base + R"(,"id":"  "})", "is_active=true"},
      {R"({"name":"n","method":"teams","config":"{}"})", "unsupported notification method."},
      {R"({"name":"n","method":"  ","config":"{}"})", "name, method, and config are required."},
      {R"({"name":" ","method":"slack","config":"{}"})", "name, method, and config are required."},
      {R"({"name":"n","method":"email","config":"not json )" + vt::canary_text + R"("})", "config=\"not***4e\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const net::Response answer = call("POST", "/v1/notifications/channels", c.body);
    if (answer.status != 200) {
      EXPECT_EQ(answer.status, 400);
      EXPECT_EQ(error_of(answer), c.expected);
      continue;
    }
    const json::Value record = json::parse(answer.body);
    EXPECT_EQ(record.at("id").get<std::string>().size(), 36u);
    const auto equals = c.expected.find('=');
    EXPECT_EQ(json::dump(record.at(c.expected.substr(0, equals))), c.expected.substr(equals + 1));
  }
  EXPECT_EQ(call("POST", "/v1/notifications/channels", R"({"name":"n","method":"slack","config":{"url":"x"}})").status,
            422);
  EXPECT_EQ(call("POST", "/v1/notifications/channels", R"({"name":"n","method":"slack"})").status, 422);

  // The same id again replaces the channel whole; the list keeps the store's order, newest save last.
  create(R"({"id":"ops","name":"Second","method":"slack","config":"{}"})");
  const json::Value listed = call_json("GET", "/v1/notifications/channels");
  EXPECT_EQ(listed.size(), 10u);
  EXPECT_EQ(listed.back().at("id"), "ops");
  EXPECT_EQ(listed.back().at("name"), "Second");
  EXPECT_EQ(listed.back().at("config"), "{}");
}

TEST_F(ChannelRoutesTest, UpdateMergesByEachMembersRule) {
  create(R"({"id":"ch","name":"Ops","method":"webhook","config":)" + json::Value(secret_config).dump() +
         R"(,"min_savings":5,"proxy_profile_id":"p1"})");
  store::save_notification_channel(pool, {.id = "old", .name = "n", .method = "teams", .config = "{}"});
  const std::string path = "/v1/notifications/channels/ch";

  struct Case {
    std::string path;
    std::string body;
    std::string error;
  };
  const std::vector<Case> refused{
      {path, "{}", "At least one field must be provided for update."},
      {"/v1/notifications/channels/missing", R"({"name":null,"config":null})",
       "At least one field must be provided for update."},
      {"/v1/notifications/channels/missing", R"({"name":"x"})", "notification channel id not found"},
      {"/v1/notifications/channels/CH", R"({"name":"x"})", "notification channel id not found"},
      {path, R"({"method":""})", "unsupported notification method."},
      {"/v1/notifications/channels/old", R"({"name":"x"})", "unsupported notification method."},
      {path, R"({"trigger_mode":"x"})", "channel trigger_mode must be scan_complete or waste_only."},
      {path, R"({"min_savings":-0.5})", "channel min_savings must be >= 0."},
      // The masked secrets stand for the stored ones only while the destination stays.
      {path, R"({"config":"{\"url\":\"https://other.example/x\",\"chat_id\":\"42\",\"token\":\"CAN***4e\"}"})",
       "The channel's destination changed: enter its webhook URL and tokens again instead of the masked values."},
  };
  const auto before = store::list_notification_channels(pool);
  for (const Case& c : refused) {
    SCOPED_TRACE(c.path + " " + c.body);
    const net::Response answer = call("PATCH", c.path, c.body);
    EXPECT_EQ(answer.status, c.error.ends_with("not found") ? 404 : 400);
    EXPECT_EQ(error_of(answer), c.error);
  }
  EXPECT_EQ(store::list_notification_channels(pool), before);

  // Blank name and config keep the stored ones; the masked config sent back keeps the secrets.
  json::Value changed = call_json("PATCH", path,
                                  R"({"name":"  ","config":)" + json::Value(secret_config_masked).dump() +
                                      R"(,"trigger_mode":"","min_savings":0,"min_findings":3,"is_active":false})");
  EXPECT_EQ(changed.at("name"), "Ops");
  EXPECT_EQ(changed.at("config"), secret_config_masked);
  EXPECT_EQ(changed.at("trigger_mode"), "scan_complete");
  EXPECT_EQ(changed.at("min_savings"), nullptr);
  EXPECT_EQ(changed.at("min_findings"), 3);
  EXPECT_EQ(changed.at("is_active"), false);
  EXPECT_EQ(changed.at("proxy_profile_id"), "p1");
  EXPECT_EQ(store::list_notification_channels(pool).back().config, secret_config);

  changed = call_json("PATCH", path, R"({"proxy_profile_id":"","method":" CUSTOM "})");
  EXPECT_EQ(changed.at("proxy_profile_id"), "");
  EXPECT_EQ(changed.at("method"), "webhook");
  changed = call_json("PATCH", path, R"({"proxy_profile_id":null,"name":"Renamed"})");
  EXPECT_EQ(changed.at("proxy_profile_id"), "");
  // A row whose trigger mode was never written keeps it absent when the change does not name it.
  store::save_notification_channel(pool, {.id = "bare", .name = "n", .method = "slack", .config = "{}"});
  EXPECT_EQ(call_json("PATCH", "/v1/notifications/channels/bare", R"({"name":"m"})").at("trigger_mode"), nullptr);
}

TEST_F(ChannelRoutesTest, DeleteLeavesAssignmentsAsTheyAre) {
  create(R"({"id":"ch","name":"Ops","method":"slack","config":)" + json::Value(secret_config).dump() + "}");
  store::save_setting(pool, "account_notification_assignments", R"({"acc":["ch"]})");
  for (const std::string id : {"CH", "ch", "ch"})
    EXPECT_EQ(call("DELETE", "/v1/notifications/channels/" + id).body, R"({"id":")" + id + R"(","status":"deleted"})");
  EXPECT_EQ(call("GET", "/v1/notifications/channels").body, "[]");
  EXPECT_EQ(store::get_setting(pool, "account_notification_assignments"), R"({"acc":["ch"]})");
}

struct ChannelTestRoute : ChannelRoutesTest {
  ChannelTestRoute() {
    receiver.on("HEAD", "*", vt::FakeResponse::text(405, ""));
    receiver.on("POST", "/ok/" + vt::canary_text, vt::FakeResponse::text(200, "ok"));
    receiver.on("POST", "/fail/" + vt::canary_text, vt::FakeResponse::text(500, "broken"));
    receiver.on("POST", "/silent/" + vt::canary_text, vt::FakeResponse{.stall = true});
  }
  std::string webhook(const std::string& name, const std::string& id = "") {
    return R"({"id":")" + id + R"(","name":"n","method":"webhook","config":"{\"url\":\")" + receiver.base_url() + "/" +
           name + "/" + vt::canary_text + R"(\"}","proxy_profile_id":"__direct__"})";
  }
  // One test through the route; it writes exactly one audit row of its own.
  json::Value run(const std::string& body) {
    const int before = audit_rows("NOTIFICATION_TEST");
    json::Value answer = call_json("POST", "/v1/notifications/channels/test", body);
    EXPECT_EQ(audit_rows("NOTIFICATION_TEST"), before + 1);
    return answer;
  }
  vt::FakeHttpServer receiver;
  notify::ScopedNotifyTransport limits{[] {
    notify::NotifyTransport t;
    t.send_limits = {500ms, 1500ms};
    t.probe_limits = {500ms, 1000ms};
    return t;
  }()};
};

TEST_F(ChannelTestRoute, TestsAStoredOrAnUnsavedChannel) {
  create(webhook("ok", "stored"));
  json::Value d = run(R"({"channel_id":"stored","channel":{"name":"n","method":"  ","config":"x"}})");
  EXPECT_EQ(d.at("ok"), true) << d;
  EXPECT_EQ(d.at("stage"), "delivered");
  EXPECT_EQ(d.at("reason_code"), "ok");
  EXPECT_EQ(d.at("http_status"), 200);
  EXPECT_EQ(d.at("message"), "Notification accepted by remote endpoint (HTTP 200).");

  d = run(R"({"channel":)" + webhook("fail", "stored") + "}");
  EXPECT_EQ(d.at("ok"), false) << d;
  EXPECT_EQ(d.at("http_status"), 500);
  d = run(R"([null,)" + webhook("silent") + "]");
  EXPECT_EQ(d.at("ok"), false) << d;
  EXPECT_EQ(d.at("reason_code"), "network_timeout");
  // Unsaved channels stay unsaved, also when they name a stored one's id.
  const json::Value listed = call_json("GET", "/v1/notifications/channels");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_THAT(store::list_notification_channels(pool)[0].config, HasSubstr("/ok/"));
  EXPECT_EQ(receiver.requests().size(), 6u);  // a probe and a message for each test

  struct Case {
    std::string body;
    int status;
    std::string error;
  };
  const std::vector<Case> refused{
      {"{}", 400, "channel_id or channel payload is required."},
      {R"({"channel_id":null,"channel":null})", 400, "channel_id or channel payload is required."},
      {R"({"channel_id":""})", 404, "notification channel id not found"},
      {R"({"channel_id":" stored"})", 404, "notification channel id not found"},
      {R"({"channel_id":"x","channel":)" + webhook("ok") + "}", 404, "notification channel id not found"},
      {R"({"channel":{"name":"n","method":"teams","config":"{}"}})", 400, "unsupported notification method."},
  };
  const int audits = audit_rows("NOTIFICATION_TEST");
  for (const Case& c : refused) {
    SCOPED_TRACE(c.body);
    const net::Response answer = call("POST", "/v1/notifications/channels/test", c.body);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(error_of(answer), c.error);
  }
  EXPECT_EQ(call("POST", "/v1/notifications/channels/test", R"({"channel":{"name":"n","method":"slack"}})").status,
            422);
  EXPECT_EQ(audit_rows("NOTIFICATION_TEST"), audits);
}

}  // namespace
