// The audit log through the dispatcher (paging, bounds, clearing) and the record of a channel
// test in the log file and the audit table.
#include "app/store_commands/audit_log_commands.h"

#include "tests/app/store_commands/config_command_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

using json::Value;

class AuditLogTest : public ConfigCommandTest {
 protected:
  // Rows at the given times, their details naming the time.
  void rows(std::int64_t from, std::int64_t to) {
    auto connection = raw();
    store::sql::Transaction transaction(connection);
    store::sql::Statement insert(
        connection, "INSERT INTO audit_logs (action, target, details, created_at) VALUES ('A', 'T', ?, ?)");
    for (std::int64_t t = from; t <= to; ++t) {
      insert.bind_all("at " + std::to_string(t), t);
      insert.run();
      insert.reset();
    }
    transaction.commit();
  }
  std::vector<std::int64_t> times(const Value& args) {
    std::vector<std::int64_t> out;
    for (const auto& row : ok("get_audit_logs", args)) out.push_back(row["created_at"]);
    return out;
  }
};

TEST_F(AuditLogTest, PagesWindowsAndClearing) {
  ok("clear_audit_logs");
  rows(1, 120);
  std::vector<std::int64_t> newest(50), second(50), last(20);
  for (int i = 0; i < 50; ++i) newest[i] = 120 - i, second[i] = 70 - i;
  for (int i = 0; i < 20; ++i) last[i] = 20 - i;
  struct Case {
    Value args;
    std::vector<std::int64_t> created;
  } cases[] = {
      {{{"page", 1}}, newest},
      {{{"page", 0}}, newest},
      {{{"page", -7}}, newest},
      {{{"page", INT64_MIN}}, newest},
      {{{"page", 2}}, second},
      {{{"page", 3}}, last},
      {{{"page", 4}}, {}},
      {{{"page", INT64_MAX}}, {}},
      {{{"page", 1}, {"dateFrom", 10}, {"dateTo", 12}}, {12, 11, 10}},
      {{{"page", 1}, {"dateFrom", 118}, {"dateTo", nullptr}}, {120, 119, 118}},
      {{{"page", 1}, {"dateTo", 2}}, {2, 1}},
      {{{"page", 1}, {"dateFrom", 12}, {"dateTo", 10}}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(times(c.args), c.created) << json::dump(c.args);

  exec("INSERT INTO audit_logs (action, target, details, created_at) VALUES ('N', 'T', NULL, 500)");
  EXPECT_EQ(call_text("get_audit_logs", {{"page", 1}, {"dateFrom", 500}}).json,
            R"([{"id":121,"action":"N","target":"T","details":null,"created_at":500}])");
  EXPECT_EQ(ok("clear_audit_logs"), nullptr);
  EXPECT_EQ(call_text("get_audit_logs", {{"page", 1}}).json, "[]");
  ok("save_setting", {{"key", "proxy_mode"}, {"value", "none"}});
  EXPECT_EQ(ok("get_audit_logs", {{"page", 1}}).size(), 1u);
}

TEST(AuditPageTest, OffsetsSaturate) {
  EXPECT_EQ(audit_page_offset(1), 0);
  EXPECT_EQ(audit_page_offset(0), 0);
  EXPECT_EQ(audit_page_offset(3), 100);
  EXPECT_EQ(audit_page_offset(INT64_MAX / 50 + 1), INT64_MAX / 50 * 50);
  EXPECT_EQ(audit_page_offset(INT64_MAX), INT64_MAX);
}

TEST_F(AuditLogTest, AFailingQueryAnswersTheDatabaseText) {
  ok("clear_audit_logs");
  exec("CREATE TRIGGER refuse BEFORE DELETE ON audit_logs BEGIN SELECT RAISE(ABORT, 'kept'); END");
  rows(1, 1);
  EXPECT_EQ(error("clear_audit_logs"), "error returned from database: (code: 1811) kept");
  EXPECT_EQ(count("audit_logs"), 1);
}

TEST_F(AuditLogTest, NotificationTestLeavesLogLinesAndOneRow) {
  auto log = test_env / "vdn.log";
  ScopedVariable log_path("VDN_LOG_PATH", log.string());
  NotificationChannel channel{.id = "ch-1", .name = "Ops \"night\"\nshift", .method = "webhook", .config = "{}"};
  NotificationTestDiagnostics failed{.ok = false,
                                     .channel_method = "webhook",
                                     .app_version = "3.1.1",
                                     .proxy_mode = "none",
                                     .stage = "send",
                                     .reason_code = "http_status",
                                     .message = "HTTP 500 \"oops\"",
                                     .http_status = 500,
                                     .duration_ms = 42,
                                     .trace = {"0 ms | start", "42 ms | failed\r\nforged line"}};
  NotificationTestDiagnostics quiet{.ok = true,
                                    .app_version = "3.1.1",
                                    .proxy_mode = "custom",
                                    .proxy_profile_id = "",
                                    .proxy_url_masked = "",
                                    .message = "ok"};
  const std::string failed_details =
      R"(Notification test failed: app_version=3.1.1 method=webhook channel_name="Ops \"night\"\nshift" )"
      R"(proxy_mode=none proxy_profile=- proxy_scheme=- proxy=- stage=send reason=http_status http_status=500 )"
      R"(latency_ms=42 message="HTTP 500 \"oops\"" trace="0 ms | start || 42 ms | failed\r\nforged line")";
  EXPECT_EQ(notification_test_details(channel, failed), failed_details);
  EXPECT_EQ(notification_test_details(channel, quiet),
            R"(Notification test success: app_version=3.1.1 method= channel_name="Ops \"night\"\nshift" )"
            R"(proxy_mode=custom proxy_profile= proxy_scheme=- proxy=- stage= reason= http_status=- latency_ms=0 )"
            R"(message="ok" trace="-")");

  record_notification_test_audit(pool(), channel, failed);
  std::string text = veydrin::testing::read_text(log);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(line.find("ms] ") + 4));
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                failed_details, R"(Notification test trace: channel_name="Ops \"night\"\nshift" 0 ms | start)",
                R"(Notification test trace: channel_name="Ops \"night\"\nshift" 42 ms | failed\r\nforged line)"}));
  EXPECT_EQ(scalar("SELECT action || '|' || target || '|' || details FROM audit_logs"),
            "NOTIFICATION_TEST|ch-1|" + failed_details);

  // A store that cannot take the row still gets the log lines, and the caller sees nothing.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'no'); END");
  record_notification_test_audit(pool(), channel, quiet);
  EXPECT_NE(veydrin::testing::read_text(log).find("Notification test success"), std::string::npos);
  EXPECT_EQ(count("audit_logs"), 1);
}

}  // namespace
}  // namespace veydrin::store_commands::testing
