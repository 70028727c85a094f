#include "app/shell/support_snapshot.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/store/audit_log.h"
#include "app/store/settings.h"
#include "tests/app/shell/shell_test_env.h"

namespace {

using namespace veydrin;

TEST(SupportSnapshot, FeedbackCount) {
  struct Case {
    std::string text;
    std::uint64_t count;
  } cases[] = {{"", 0}, {"[]", 0}, {"[{},{},{}]", 3}, {R"({"a":1})", 0}, {"7", 0}, {"plain text", 0}, {"[1,", 0}};
  for (const auto& c : cases) EXPECT_EQ(shell::count_json_array(c.text), c.count) << c.text;
}

TEST(SupportSnapshot, FreshInstallation) {
  veydrin::testing::ShellTestEnv test;
  const store::StorePool pool = base::open_store(test / "data" / "vdn_pro.db");
  const auto log_path = test / "none" / "vdn.log";
  const auto before = base::now_unix_ts();
  const auto snapshot = shell::build_support_snapshot(pool, log_path);
  EXPECT_GE(snapshot.generated_at, before);
  EXPECT_EQ(
      json::to_json(snapshot),
      R"({"generated_at":)" + std::to_string(snapshot.generated_at) +
          R"(,"app_version":"3.1.1","system_log":{"path":")" + log_path.string() +
          R"(","exists":false,"size_bytes":0,"updated_at":null,"total_lines":0,"error_lines":0},)"
          R"("recent_log_records":[],"audit_rows":0,"feedback_records":0,)"
          R"("settings":{"api_bind_host":"","api_port":"","api_tls_enabled":"","notification_trigger_mode":"","proxy_mode":""}})");
}

TEST(SupportSnapshot, CountsNewestRecordsAndSettings) {
  veydrin::testing::ShellTestEnv test;
  const auto db = test / "data" / "vdn_pro.db";
  const store::StorePool pool = base::open_store(db);
  for (int i = 0; i < 250; ++i) store::record_audit_log(pool, "TEST", "row", std::to_string(i));
  store::save_setting(pool, "feedback_history_json", R"([{"a":1},{"b":2},{"c":3}])");
  store::save_setting(pool, "proxy_mode", "custom");
  store::save_setting(pool, "proxy_url", "http://user:secret@127.0.0.1:9");
  store::save_setting(pool, "api_access_token", "very-secret-token");
  store::save_setting(pool, "api_port", "");
  store::save_setting(pool, "api_bind_host", "127.0.0.1");

  const auto log_path = test / "vdn.log";
  {
    std::ofstream out(log_path);
    for (int i = 1; i <= 500; ++i) out << "[t] [+1ms] entry " << i << "\n";
  }
  const auto snapshot = shell::build_support_snapshot(pool, log_path);
  EXPECT_EQ(snapshot.audit_rows, 100u);
  EXPECT_EQ(snapshot.feedback_records, 3u);
  ASSERT_EQ(snapshot.recent_log_records.size(), 20u);
  EXPECT_EQ(snapshot.recent_log_records.front().message, "[+1ms] entry 500");
  EXPECT_EQ(snapshot.recent_log_records.back().message, "[+1ms] entry 481");
  EXPECT_EQ(snapshot.system_log.total_lines, 500u);
  const std::string text = json::to_json(snapshot);
  EXPECT_NE(
      text.find(
          R"("settings":{"api_bind_host":"127.0.0.1","api_port":"","api_tls_enabled":"","notification_trigger_mode":"","proxy_mode":"custom"})"),
      std::string::npos)
      << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << text;

  // The command reads the active log file of the installation.
  env::process_environment().set("VDN_LOG_PATH", (test / "short.log").string());
  std::ofstream(test / "short.log") << "one\ntwo\nthree\nfour\nfive\nsix\nseven error\n";
  base::Runtime runtime{1, 1};
  base::AppHandle app{runtime};
  app.manage(base::AppState{db});
  const auto from_command = shell::get_support_snapshot_body(app);
  ASSERT_EQ(from_command.recent_log_records.size(), 7u);
  EXPECT_EQ(from_command.recent_log_records[0].raw, "seven error");
  EXPECT_EQ(from_command.recent_log_records[0].line_number, 7u);
  EXPECT_EQ(from_command.system_log.error_lines, 1u);
}

}  // namespace
