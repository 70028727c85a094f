// A finished scan's dispatch to the stored channels, on a real store file, with the channels,
// the legacy webhook and the report service played by fakes on 127.0.0.1.
#include "app/notifications/scan_dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/store/notification_channels.h"
#include "app/store/settings.h"
#include "core/notify/notify_transport.h"
#include "tests/app/notifications/notify_fixture.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::notifications {
namespace {

namespace vt = veydrin::testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

class ScanDispatchTest : public testing::NotifyStoreTest {
 protected:
  NotificationChannel channel(std::string id, std::string name, std::string method, std::string config) {
    return {.id = std::move(id),
            .name = std::move(name),
            .method = std::move(method),
            .config = std::move(config),
            .is_active = true,
            .trigger_mode = "scan_complete"};
  }
  void save(const std::vector<NotificationChannel>& channels) {
    for (const auto& c : channels) store::save_notification_channel(pool(), c);
  }
  // The trace lines of the audit row, without their times.
  std::vector<std::string> audit_trace() {
    const std::string details = rows("SELECT details AS v FROM audit_logs WHERE action = 'SCAN_NOTIFICATION'");
    const std::string trace = details.substr(details.find("trace=\"") + 7);
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < trace.size();) {
      auto end = trace.find(" || ", start);
      if (end == std::string::npos) end = trace.size() - 1;  // the closing quote
      const std::string line = trace.substr(start, end - start);
      lines.push_back(line.substr(line.find(" ms | ") + 6));
      start = end + 4;
    }
    return lines;
  }
  std::string hook(const std::string& path) const { return receiver.base_url() + path; }
};

TEST_F(ScanDispatchTest, RoutedChannelsInTheDisplayCurrencyWithOneAuditRow) {
  receiver.on("POST", "/slack/T0KEN-A", vt::FakeResponse::text(200, "ok"));
  receiver.on("POST", "/hook/T0KEN-B", vt::FakeResponse::text(403, "no"));
  receiver.on("POST", "/legacy/T0KEN-L", vt::FakeResponse::text(500, ""));
  report.on("POST", "/api/send-scan-report", vt::FakeResponse::text(202, ""));
  auto threshold = channel("ch-f", "Big", "slack", R"({"url":")" + hook("/slack/T0KEN-A") + "\"}");
  threshold.trigger_mode = "waste_only";
  threshold.min_savings = 150;
  auto bypass = channel("ch-g", "Count", "slack", R"({"url":")" + hook("/slack/T0KEN-A") + "\"}");
  bypass.min_findings = 5;
  auto inactive = channel("ch-e", "Off", "slack", "{}");
  inactive.is_active = false;
  save({channel("ch-a", "Ops", "slack", R"({"url":")" + hook("/slack/T0KEN-A") + "\"}"),
        channel("ch-b", "Hook \"x\"", "CUSTOM", R"({"url":")" + hook("/hook/T0KEN-B") + "\"}"),
        channel("ch-c", "Mail", "email", R"({"emails":["ops@example.com"]})"),
        channel("ch-d", "NoMail", "Email", R"({"to":"nobody"})"), inactive, threshold, bypass,
        channel("ch-z", "Elsewhere", "slack", "{}")});
  store::save_setting(pool(), "currency", "EUR");
  store::save_setting(pool(), "slack_webhook", hook("/legacy/T0KEN-L"));
  store::save_setting(pool(), "account_notification_assignments",
                      R"({"acc-1":["ch-a","ch-b","ch-c","ch-d","ch-e","ch-f"],"aws_local:dev":["ch-g"]})");

  const ScanNotificationInput input{.findings = {{.id = "i-1", .provider = "AWS", .estimated_monthly_cost = 60},
                                                 {.id = "i-2", .provider = "AWS", .estimated_monthly_cost = 40}},
                                    .scan_id = "scan-history-9",
                                    .checks_attempted = 4,
                                    .checks_succeeded = 3,
                                    .checks_failed = 1,
                                    .scanned_account_ids = {"aws_local:dev", "acc-1"}};
  const auto counters = dispatch_scan_notifications(pool(), overlay, input);
  EXPECT_EQ(counters, (ScanNotificationCounters{.attempted = 5, .delivered = 3, .failed = 1, .skipped = 4}));

  const std::vector<std::string> expected = {
      "scan notification evaluation started: channel_policies=true total_savings=100.00 findings=2",
      "notification payload prepared: channel_policies=true currency=EUR normalized_savings=92.00",
      "account notification routing resolved: scanned_accounts=2 strict_routing=true routed_channel_count=7",
      "loaded notification channels: 8",
      "channel dispatch start: Ops (slack) mode=scan_complete min_savings=0.00 min_findings=0 proxy_mode=none proxy=-",
      "channel delivered: Ops (slack) http=200",
      R"(channel dispatch start: Hook \"x\" (CUSTOM) mode=scan_complete min_savings=0.00 min_findings=0 )"
      "proxy_mode=none proxy=-",
      R"(channel method alias normalized: Hook \"x\" (CUSTOM) custom->webhook)",
      R"(channel failed: Hook \"x\" (CUSTOM) stage=target_auth reason=target_forbidden http=403 )"
      "raw=Notification request failed with HTTP 403",
      "channel dispatch start: Mail (email) mode=scan_complete min_savings=0.00 min_findings=0 proxy_mode=none proxy=-",
      "channel dispatch via email report API: Mail (email) recipients=1",
      "channel delivered via email report API: Mail (email) recipients=1",
      "channel dispatch start: NoMail (Email) mode=scan_complete min_savings=0.00 min_findings=0 proxy_mode=none "
      "proxy=-",
      "channel skipped (email recipients missing): NoMail (Email)",
      "channel skipped (inactive): Off (slack)",
      "channel skipped (threshold): Big (slack) total_savings=100.00 findings=2 min_savings=150.00 min_findings=0",
      "channel threshold bypassed (mode=scan_complete): Count (slack) min_savings=0.00 min_findings=5",
      "channel dispatch start: Count (slack) mode=scan_complete min_savings=0.00 min_findings=5 proxy_mode=none "
      "proxy=-",
      "channel delivered: Count (slack) http=200",
      "channel skipped (account routing): Elsewhere (slack) scanned_accounts=2 routed_channel_count=7",
      "legacy slack webhook dispatch start",
      "legacy slack webhook failed: Notification request failed with HTTP 500",
      "scan notification summary: attempted=5 delivered=3 failed=1 skipped=4",
  };
  EXPECT_EQ(audit_trace(), expected);
  EXPECT_EQ(rows("SELECT count(*) AS v FROM audit_logs WHERE action = 'SCAN_NOTIFICATION' AND target = 'System'"), "1");
  EXPECT_THAT(rows("SELECT details AS v FROM audit_logs"),
              HasSubstr("Scan notification diagnostics: attempted=5 delivered=3 failed=1 skipped=4 trace=\""));

  const auto sent = receiver.requests();
  ASSERT_GE(sent.size(), 1u);
  EXPECT_THAT(sent[0].body, HasSubstr("*2* idle resources with a potential savings of *\u20AC92.00/mo*"));
  EXPECT_THAT(report.requests().at(0).body, HasSubstr(R"("scan_id":"scan-history-9")"));
  EXPECT_THAT(report.requests().at(0).body, HasSubstr(R"("total_savings":100.0)"));

  const std::string logged = veydrin::testing::read_text(log);
  EXPECT_THAT(logged, HasSubstr("scan notification diagnostics: attempted=5 delivered=3 failed=1 skipped=4 trace="));
  for (const std::string& where : {logged, rows("SELECT details AS v FROM audit_logs")})
    for (const char* secret : {"T0KEN-A", "T0KEN-B", "T0KEN-L"}) EXPECT_THAT(where, Not(HasSubstr(secret)));
}

TEST_F(ScanDispatchTest, NothingFoundNoChannelsAndUnreadableLists) {
  receiver.on("POST", "*", vt::FakeResponse::text(200, ""));
  store::save_setting(pool(), "slack_webhook", hook("/legacy"));
  store::save_setting(pool(), "account_notification_assignments", "null");
  const ScanNotificationInput empty{.scan_id = "scan-1", .checks_attempted = 2, .checks_succeeded = 2};
  EXPECT_EQ(dispatch_scan_notifications(pool(), overlay, empty), ScanNotificationCounters{});
  EXPECT_EQ(audit_trace(), (std::vector<std::string>{
                               "scan notification evaluation started: channel_policies=true total_savings=0.00 "
                               "findings=0",
                               "notification payload prepared: channel_policies=true currency= normalized_savings=0.00",
                               "account notification routing resolved: scanned_accounts=0 strict_routing=false "
                               "routed_channel_count=0",
                               "loaded notification channels: 0",
                               "legacy slack webhook skipped: zero-waste summary uses channel-based notifications only",
                               "scan notification summary: attempted=0 delivered=0 failed=0 skipped=0",
                           }));
  EXPECT_EQ(receiver.request_count(), 0u);

  save({channel("ch-a", "Ops", "slack", R"({"url":")" + hook("/slack") + "\"}")});
  exec("DELETE FROM audit_logs");
  dispatch_scan_notifications(pool(), overlay, empty);
  EXPECT_THAT(
      receiver.requests().at(0).body,
      HasSubstr("found *no actionable waste* in this run.\\n\\nChecks: *2 attempted / 2 succeeded / 0 failed*."));

  // A row that cannot be decoded makes the whole list unreadable.
  exec(
      "INSERT INTO notification_channels (id, name, method, config, is_active, min_findings) "
      "VALUES ('bad', 'b', 'slack', '{}', 1, 'many')");
  exec("DELETE FROM audit_logs");
  const ScanNotificationInput found{.findings = {{.id = "i", .estimated_monthly_cost = 5}}, .scan_id = "scan-2"};
  EXPECT_EQ(dispatch_scan_notifications(pool(), overlay, found).failed, 1u);
  const auto trace = audit_trace();
  EXPECT_THAT(trace.at(3), HasSubstr("failed to load notification channels: "));
  EXPECT_EQ(trace.at(4), "legacy slack webhook dispatch start");
  EXPECT_EQ(trace.at(5), "legacy slack webhook delivered");
}

TEST_F(ScanDispatchTest, CurrencyTable) {
  const std::pair<const char*, const char*> cases[] = {{"EUR", "\u20AC"}, {"GBP", "\u00A3"}, {"CNY", "\u00A5"},
                                                       {"JPY", "\u00A5"}, {"eur", "$"},      {" EUR", "$"},
                                                       {"", "$"}};
  for (const auto& [setting, symbol] : cases) EXPECT_EQ(display_currency(setting).symbol, symbol) << setting;
  EXPECT_EQ(display_currency("JPY").rate, 150.0);
}

}  // namespace
}  // namespace veydrin::notifications
