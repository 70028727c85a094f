#include "app/base/telemetry.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/base/store_access.h"
#include "app/shell/commands.h"
#include "app/shell/dispatcher.h"
#include "app/store/audit_log.h"
#include "app/store/settings.h"
#include "tests/app/shell/fake_reply.h"
#include "tests/app/shell/shell_test_env.h"

namespace {

using namespace veydrin;
using base::telemetry_details_text;

TEST(TelemetryDetails, AddedMembersAndShortening) {
  const std::optional<std::string> id = "11111111-2222-4333-8444-555555555555";
  struct Case {
    json::Value details;
    std::optional<std::string> machine_id;
    std::string expected;
  } cases[] = {
      {json::Value::object(), id,
       R"({"machine_id":"11111111-2222-4333-8444-555555555555","os":"windows","version":"3.1.1"})"},
      {json::Value::object(), std::nullopt, "{}"},
      {json::Value{{"tab", "dashboard"}}, id,
       R"({"machine_id":"11111111-2222-4333-8444-555555555555","os":"windows","tab":"dashboard","version":"3.1.1"})"},
      {json::Value{{"os", "mine"}, {"version", "9"}}, id,
       R"({"machine_id":"11111111-2222-4333-8444-555555555555","os":"windows","version":"3.1.1"})"},
      {json::Value{{"os", "mine"}}, std::nullopt, R"({"os":"mine"})"},
      {json::Value(), id, "null"},
      {json::Value("text"), id, R"("text")"},
      {json::Value::array({1, 2}), id, "[1,2]"},
      {json::Value{{"note", "a   b\\nc"}}, std::nullopt, R"({"note":"a b\\nc"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(telemetry_details_text(c.details, c.machine_id), c.expected);

  const std::string long_text = telemetry_details_text(json::Value{{"x", std::string(300, 'a')}}, std::nullopt);
  EXPECT_EQ(long_text.size(), 243u);
  EXPECT_EQ(long_text.substr(240), "...");
}

TEST(Telemetry, EventsAreAuditRows) {
  veydrin::testing::ShellTestEnv test;
  const auto db = test / "data" / "vdn_pro.db";
  const store::StorePool pool = base::open_store(db);
  base::report_telemetry(pool, "app_launch", json::Value::object());
  base::report_telemetry(pool, "", json::Value());
  base::report_telemetry(pool, "tab\r\nFORGED\x1b[2J", json::Value{{"page", "a\x7f\xE2\x80\xA8z"}});
  auto rows = store::get_audit_logs(pool, std::nullopt, std::nullopt, -1, 0);
  ASSERT_EQ(rows.size(), 3u);
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.id > b.id; });
  EXPECT_EQ(rows[0].target, "tab\\r\\nFORGED\\x1b[2J");
  for (const char* raw : {"\x7f", "\xE2\x80\xA8"})
    EXPECT_EQ(rows[0].details->find(raw), std::string::npos) << *rows[0].details;
  rows.erase(rows.begin());
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.id > b.id; });
  const std::string machine_id = store::get_setting(pool, "machine_id");
  EXPECT_EQ(machine_id.size(), 36u);
  EXPECT_EQ(rows[1].action, "TELEMETRY");
  EXPECT_EQ(rows[1].target, "app_launch");
  EXPECT_EQ(rows[1].details, R"({"machine_id":")" + machine_id + R"(","os":"windows","version":"3.1.1"})");
  EXPECT_EQ(rows[0].target, "");
  EXPECT_EQ(rows[0].details, "null");
}

TEST(Telemetry, TrackEventCommand) {
  veydrin::testing::ShellTestEnv test;
  base::Runtime runtime{1, 2};
  base::AppHandle app{runtime};
  const auto db = test / "data" / "vdn_pro.db";
  app.manage(base::AppState{db});
  shell::ipc::Dispatcher dispatcher(app);

  auto reply = std::make_shared<veydrin::testing::FakeReply>();
  ASSERT_TRUE(dispatcher.dispatch(
      shell::ipc::Call{"track_event", false, R"({"event":"app_view_tab","meta":{"tab":"history"}})", reply}));
  auto answer = reply->wait();
  EXPECT_TRUE(answer.ok) << answer.json;
  EXPECT_EQ(answer.json, "null");
  const auto rows = store::get_audit_logs(base::open_store(db), std::nullopt, std::nullopt, -1, 0);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].target, "app_view_tab");
  EXPECT_NE(rows[0].details->find(R"("tab":"history")"), std::string::npos);

  // A store that cannot be opened answers its error text; nothing is recorded.
  { std::ofstream(test / "blocker") << "file"; }
  app.manage(base::AppState{test / "blocker" / "vdn_pro.db"});
  reply = std::make_shared<veydrin::testing::FakeReply>();
  ASSERT_TRUE(dispatcher.dispatch(shell::ipc::Call{"track_event", false, R"({"event":"x","meta":null})", reply}));
  answer = reply->wait();
  EXPECT_FALSE(answer.ok);
  EXPECT_GT(answer.json.size(), 2u);
}

}  // namespace
