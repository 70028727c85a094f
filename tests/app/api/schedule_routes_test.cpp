// Schedules on the real server over a real SQLite file: the routes, the runner's passes under a
// fixed clock (and once on its own short timer), the stored mirror across restarts, stored
// values that cannot be loaded whole, and changes racing the runner.
#include "app/api/schedule_routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>

#include "app/api/schedule_runner.h"
#include "app/api/schedule_store.h"
#include "app/base/store_access.h"
#include "app/store/settings.h"
#include "app/store/unix_time.h"
#include "core/json/value.h"
#include "tests/app/api/api_test_server.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;
using api::ApiSchedule;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

constexpr std::int64_t T = 1'760'000'000;
constexpr std::string_view empty_scan =
    R"({"aws_profile":null,"aws_region":null,"selected_accounts":null,"demo_mode":null,"report_emails":null,)"
    R"("include_kubernetes":null,"kubeconfig_path":null,"kube_context":null,"include_ai_runtime":null})";
constexpr std::string_view busy = "Too many scan jobs are in progress. Please retry in a moment.";

std::string by_id(std::vector<ApiSchedule> schedules) {
  std::sort(schedules.begin(), schedules.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return json::to_json(schedules);
}

struct ScheduleRoutesTest : ::testing::Test {
  store::FixedClock clock{T};
  vt::TempDir dir;  // outlives each server, so a restart finds the same database
  std::filesystem::path data_dir = dir / "app-data";
  std::optional<vt::ApiTestServer> server;

  ScheduleRoutesTest() { start(); }

  void start(std::chrono::milliseconds period = 1h) {
    server.reset();
    server.emplace(vt::ApiTestServer::Options{.schedule_period = period, .data_dir = data_dir});
    ASSERT_TRUE(server->started());
  }
  store::StorePool pool() const {
    std::filesystem::create_directories(data_dir);
    return base::open_store(data_dir / "vdn_pro.db");
  }
  std::string setting(std::string_view key) const { return store::get_setting(pool(), key); }

  net::Response get(std::string_view path) { return server->send("GET", path); }
  net::Response post(std::string_view path, std::string body = "{}") {
    return server->send("POST", path, std::move(body), vt::api_json_headers);
  }
  net::Response del(std::string_view path) { return server->send("DELETE", path); }

  ApiSchedule create(std::string body) {
    const auto answer = post("/v1/schedules", std::move(body));
    EXPECT_EQ(answer.status, 200) << answer.body;
    return json::from_text<ApiSchedule>(answer.body);
  }
  ApiSchedule fetch(const std::string& id) { return json::from_text<ApiSchedule>(get("/v1/schedules/" + id).body); }
  std::string table() const { return by_id(server->state().schedules->read(api::list_schedules_sorted)); }
  std::string stored_table() const {
    return by_id(json::from_text<std::vector<ApiSchedule>>(setting(api::api_schedules_setting)));
  }
  void fill_job_queue() {
    server->state().scan_jobs->write([](jobs::ScanJobMap& jobs) {
      for (int i = 0; i < 6; ++i) {
        const std::string id = "busy-" + std::to_string(i);
        jobs[id] = {.id = id, .status = "running"};
      }
    });
  }
  std::string trigger_of(const std::string& job_id) {
    return json::parse(get("/v1/scans/" + job_id).body).at("trigger_source").get<std::string>();
  }
};

TEST_F(ScheduleRoutesTest, CreateWithDefaultsAnswersAndStoresTheWholeRecord) {
  const auto answer = post("/v1/schedules", "{}");
  ASSERT_EQ(answer.status, 200);
  const std::string id = json::parse(answer.body).at("id").get<std::string>();
  EXPECT_EQ(answer.body, R"({"id":")" + id +
                             R"(","name":"schedule-1760000000","enabled":true,"run_at":1760000000,)"
                             R"("interval_minutes":null,"timezone":"UTC","next_run_at":1760000000,"last_run_at":null,)"
                             R"("last_scan_id":null,"last_error":null,"created_at":1760000000,"updated_at":1760000000,)"
                             R"("scan":)" +
                             std::string(empty_scan) + "}");
  EXPECT_EQ(get("/v1/schedules/" + id).body, answer.body);
  EXPECT_EQ(get("/v1/schedules").body, "[" + answer.body + "]");
  EXPECT_EQ(setting(api::api_schedules_setting), "[" + answer.body + "]");
}

TEST_F(ScheduleRoutesTest, CreateCases) {
  struct Case {
    std::string body;
    int status;
    std::string expected;  // a part of a created record, or the whole refusal
  };
  const std::string at = std::to_string(T);
  const Case cases[] = {
      {R"({"interval_minutes":60,"run_at":1759990000})", 200,
       R"("run_at":1759990000,"interval_minutes":60,"timezone":"UTC","next_run_at":1760000800,)"},
      {R"({"run_at":1760000500})", 200, R"("interval_minutes":null,"timezone":"UTC","next_run_at":1760000500,)"},
      {R"({"run_at":1759999995})", 200,
       R"("run_at":1759999995,"interval_minutes":null,"timezone":"UTC","next_run_at":)" + at},
      {R"({"enabled":false})", 200,
       R"("enabled":false,"run_at":1760000000,"interval_minutes":null,"timezone":"UTC","next_run_at":null,)"},
      {R"({"name":" x ","timezone":" Europe/Berlin ","scan":{"aws_region":"eu-west-1"}})", 200,
       R"("timezone":" Europe/Berlin ","next_run_at":1760000000,)"},
      {R"({"name":" x ","timezone":null})", 200, R"("name":" x ","enabled":true,)"},
      {R"({"interval_minutes":0})", 400, R"({"error":"interval_minutes must be > 0"})"},
      {R"({"interval_minutes":-5,"run_at":1760000500})", 400, R"({"error":"interval_minutes must be > 0"})"},
      {R"({"scan":{"report_emails":["nope"]}})", 400, R"({"error":"invalid report_emails item: nope"})"},
      {R"({"scan":null})", 422, ""},
      {R"({"name":"a","name":"b"})", 422, ""},
      {"{", 400, ""},
  };
  std::size_t created = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto answer = post("/v1/schedules", c.body);
    EXPECT_EQ(answer.status, c.status) << answer.body;
    if (c.status == 200) {
      ++created;
      EXPECT_THAT(answer.body, HasSubstr(c.expected));
    } else if (!c.expected.empty()) {
      EXPECT_EQ(answer.body, c.expected);
    } else {
      EXPECT_THAT(answer.body, ::testing::Not(HasSubstr("{\"error\"")));  // the readers' plain text
    }
  }
  EXPECT_EQ(json::parse(get("/v1/schedules").body).size(), created);
  EXPECT_EQ(stored_table(), table());
}

TEST_F(ScheduleRoutesTest, ListGetAndDelete) {
  EXPECT_EQ(get("/v1/schedules").body, "[]");
  EXPECT_EQ(get("/v1/schedules/nothing").status, 404);
  std::vector<std::string> ids;
  for (std::int64_t created : {T + 300, T + 100, T + 200}) {
    clock.set(created);
    ids.push_back(create("{}").id);
  }
  const json::Value listed = json::parse(get("/v1/schedules").body);
  std::vector<std::string> order;
  for (const json::Value& s : listed) order.push_back(s.at("id").get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{ids[1], ids[2], ids[0]}));

  std::string upper = ids[0];
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) { return std::toupper(c); });
  for (const std::string& other : {upper, "%20" + ids[0], ids[0] + "%20"}) {
    const auto answer = get("/v1/schedules/" + other);
    EXPECT_EQ(answer.status, 404);
    EXPECT_EQ(answer.body, R"({"error":"schedule_id not found"})");
  }

  const auto deleted = del("/v1/schedules/" + ids[0]);
  EXPECT_EQ(deleted.status, 200);
  EXPECT_EQ(deleted.body, R"({"schedule_id":")" + ids[0] + R"(","status":"deleted"})");
  const auto again = del("/v1/schedules/" + ids[0]);
  EXPECT_EQ(again.status, 404);
  EXPECT_EQ(again.body, R"({"error":"schedule_id not found"})");
  EXPECT_EQ(stored_table(), table());
  del("/v1/schedules/" + ids[1]);
  del("/v1/schedules/" + ids[2]);
  EXPECT_EQ(setting(api::api_schedules_setting), "[]");
}

TEST_F(ScheduleRoutesTest, RunNow) {
  const ApiSchedule repeating = create(R"({"interval_minutes":60,"run_at":1760000100})");
  const ApiSchedule disabled = create(R"({"enabled":false})");
  clock.set(T + 50);
  for (const ApiSchedule& s : {repeating, disabled}) {
    const auto answer = post("/v1/schedules/" + s.id + "/run-now");
    ASSERT_EQ(answer.status, 200) << answer.body;
    const json::Value accepted = json::parse(answer.body);
    const std::string job = accepted.at("scan_id").get<std::string>();
    EXPECT_EQ(answer.body, R"({"scan_id":")" + job + R"(","status":"queued","message":"Scan job accepted"})");
    EXPECT_EQ(trigger_of(job), "schedule:" + s.id + ":run-now");
    const ApiSchedule after = fetch(s.id);
    EXPECT_EQ(after.last_scan_id, job);
    EXPECT_EQ(after.last_run_at, T + 50);
    EXPECT_EQ(after.next_run_at, s.next_run_at);  // the slot and the switch stay
    EXPECT_EQ(after.enabled, s.enabled);
  }
  EXPECT_EQ(stored_table(), table());
  EXPECT_EQ(post("/v1/schedules/unknown/run-now").status, 404);

  // A refusal is answered and not recorded; the marks of the run stay in memory only.
  fill_job_queue();
  const std::string stored_before = setting(api::api_schedules_setting);
  clock.set(T + 60);
  const auto refused = post("/v1/schedules/" + repeating.id + "/run-now");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.body, R"({"error":")" + std::string(busy) + R"("})");
  const ApiSchedule after = fetch(repeating.id);
  EXPECT_EQ(after.last_run_at, T + 60);
  EXPECT_EQ(after.last_error, std::nullopt);
  EXPECT_EQ(setting(api::api_schedules_setting), stored_before);
}

TEST_F(ScheduleRoutesTest, RunnerPassesFireDueSchedules) {
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  const ApiSchedule once = create("{}");                                           // due since T
  const ApiSchedule hourly = create(R"({"interval_minutes":60})");                 // due since T
  const ApiSchedule exact = create(R"({"run_at":1760010000})");                    // due exactly then
  const ApiSchedule later = create(R"({"run_at":1760020000})");                    // not yet due
  const ApiSchedule off = create(R"({"enabled":false,"interval_minutes":1})");     // never fires
  const ApiSchedule huge = create(R"({"interval_minutes":9223372036854775807})");  // step saturates

  clock.set(T + 10'000);
  api::run_schedule_pass(server->state());
  for (const ApiSchedule& s : {once, exact}) {
    const ApiSchedule fired = fetch(s.id);
    EXPECT_FALSE(fired.enabled);
    EXPECT_EQ(fired.next_run_at, std::nullopt);
    EXPECT_EQ(fired.last_run_at, T + 10'000);
    ASSERT_TRUE(fired.last_scan_id);
    EXPECT_EQ(trigger_of(*fired.last_scan_id), "schedule:" + s.id);
  }
  const ApiSchedule moved = fetch(hourly.id);
  EXPECT_EQ(moved.next_run_at, T + 10'800);  // fired once; the missed slots are skipped
  EXPECT_EQ(moved.updated_at, T + 10'000);
  EXPECT_EQ(fetch(later.id), later);
  EXPECT_EQ(fetch(off.id), off);
  EXPECT_EQ(fetch(huge.id).next_run_at, max);
  EXPECT_EQ(stored_table(), table());

  // A busy queue: each due schedule records the refusal and still moves on.
  fill_job_queue();
  const ApiSchedule due_once = create("{}");
  clock.set(T + 10'800);
  api::run_schedule_pass(server->state());
  const ApiSchedule refused = fetch(hourly.id);
  EXPECT_EQ(refused.last_error, std::string(busy));
  EXPECT_EQ(refused.last_scan_id, moved.last_scan_id);
  EXPECT_EQ(refused.next_run_at, T + 14'400);
  const ApiSchedule ended = fetch(due_once.id);
  EXPECT_EQ(ended.last_error, std::string(busy));
  EXPECT_FALSE(ended.enabled);
  EXPECT_EQ(ended.next_run_at, std::nullopt);
  EXPECT_EQ(fetch(huge.id).last_run_at, T + 10'000);  // never due again
  EXPECT_EQ(stored_table(), table());
}

TEST_F(ScheduleRoutesTest, TheRunnerFiresOnItsOwnTimer) {
  start(20ms);
  const ApiSchedule minutely = create(R"({"run_at":1760000100,"interval_minutes":1})");
  clock.set(T + 100);
  ApiSchedule seen = fetch(minutely.id);
  for (int i = 0; i < 500 && !seen.last_run_at; ++i) {
    std::this_thread::sleep_for(10ms);
    seen = fetch(minutely.id);
  }
  EXPECT_EQ(seen.last_run_at, T + 100);
  EXPECT_EQ(seen.next_run_at, T + 160);
}

TEST_F(ScheduleRoutesTest, ARestartOnTheSameFileRestoresTheTable) {
  create(R"({"name":"hourly","run_at":1760003600,"interval_minutes":60,"scan":{"aws_region":"eu-west-1"}})");
  clock.set(T + 1);  // distinct creation times: the list order of equal ones is not defined
  create(R"({"name":"off","enabled":false,"timezone":"Europe/Berlin"})");
  clock.set(T + 2);
  const ApiSchedule fired = create(R"({"name":"fired"})");
  api::run_schedule_pass(server->state());
  ASSERT_FALSE(fetch(fired.id).enabled);
  const std::string before = get("/v1/schedules").body;
  const std::string table_before = table();

  start();
  EXPECT_EQ(table(), table_before);
  EXPECT_EQ(get("/v1/schedules").body, before);
  EXPECT_EQ(setting(api::unreadable_schedules_setting), "");
}

// Stored values as an edit or a bug may leave them: what loads, and that the stored text
// survives the next write.
TEST_F(ScheduleRoutesTest, StoredValuesThatCannotLoadWholeAreKeptAside) {
  const std::string good =
      R"({"id":"good","name":"kept","enabled":false,"run_at":1,"created_at":1,"updated_at":1,"scan":{}})";
  const std::string sparse =
      R"({"id":"sparse","name":"s","enabled":false,"run_at":1,"created_at":2,"updated_at":2,"scan":{},"extra":1})";
  struct Case {
    const char* what;
    std::optional<std::string> stored;
    std::vector<std::string> loaded_names;
    bool kept_aside;
  };
  const Case cases[] = {
      {"no row", std::nullopt, {}, false},
      {"empty text", "", {}, false},
      {"an object", "{}", {}, true},
      {"not JSON", "schedules", {}, true},
      {"an element without created_at",
       "[" + good + R"(,{"id":"x","name":"n","enabled":true,"run_at":1,"updated_at":1,"scan":{}}])",
       {},
       true},
      {"an element with scan null",
       "[" + good + R"(,{"id":"x","name":"n","enabled":true,"run_at":1,"created_at":1,"updated_at":1,"scan":null}])",
       {},
       true},
      {"a repeated id",
       R"([{"id":"d","name":"earlier","enabled":false,"run_at":1,"created_at":1,"updated_at":1,"scan":{}},)"
       R"({"id":"d","name":"later","enabled":false,"run_at":1,"created_at":1,"updated_at":1,"scan":{}}])",
       {"later"},
       true},
      {"sparse and extra members", "[" + good + "," + sparse + "]", {"kept", "s"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.reset();
    std::filesystem::remove_all(data_dir);
    if (c.stored) store::save_setting(pool(), api::api_schedules_setting, *c.stored);
    start();
    std::vector<std::string> names;
    for (const json::Value& s : json::parse(get("/v1/schedules").body))
      names.push_back(s.at("name").get<std::string>());
    EXPECT_EQ(names, c.loaded_names);

    create(R"({"name":"new","enabled":false})");
    EXPECT_EQ(stored_table(), table());
    EXPECT_EQ(setting(api::unreadable_schedules_setting), c.kept_aside ? *c.stored : "");
    EXPECT_THAT(setting(api::api_schedules_setting), ::testing::Not(HasSubstr("extra")));
  }
}

TEST_F(ScheduleRoutesTest, FailedWritesAnswer500AndNeverOverwriteAValueNotKeptAside) {
  // The table's own write fails: the change stays in memory, the next good write stores it.
  pool().acquire()->exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'api_schedules_json' "
      "BEGIN SELECT RAISE(ABORT, 'refused by trigger'); END");
  const auto refused = post("/v1/schedules", R"({"name":"in memory"})");
  EXPECT_EQ(refused.status, 500);
  EXPECT_THAT(refused.body, HasSubstr("refused by trigger"));
  EXPECT_THAT(get("/v1/schedules").body, HasSubstr(R"("name":"in memory")"));
  pool().acquire()->exec("DROP TRIGGER refuse");
  create("{}");
  EXPECT_EQ(stored_table(), table());

  // An unreadable value that cannot be kept aside is never overwritten.
  server.reset();
  store::save_setting(pool(), api::api_schedules_setting, "{\"not\":\"a list\"}");
  pool().acquire()->exec(
      "CREATE TRIGGER no_room BEFORE INSERT ON settings WHEN NEW.key = 'api_schedules_json_unreadable' "
      "BEGIN SELECT RAISE(ABORT, 'no room'); END");
  start();
  const auto kept = post("/v1/schedules", "{}");
  EXPECT_EQ(kept.status, 500);
  EXPECT_THAT(kept.body, HasSubstr("could not be kept aside"));
  EXPECT_EQ(setting(api::api_schedules_setting), "{\"not\":\"a list\"}");
}

TEST_F(ScheduleRoutesTest, ChangesRacingTheRunnerLeaveTheStoredRowEqualToTheTable) {
  std::atomic<bool> clients_done{false};
  std::thread runner([&] {
    for (std::int64_t minute = 1; !clients_done; ++minute) {
      clock.set(T + 60 * minute);
      api::run_schedule_pass(server->state());
      std::this_thread::sleep_for(2ms);
    }
  });
  std::vector<std::thread> clients;
  for (int c = 0; c < 3; ++c) {
    clients.emplace_back([&] {
      for (int i = 0; i < 12; ++i) {
        const auto answer = post("/v1/schedules", R"({"interval_minutes":1})");
        const std::string id = json::parse(answer.body).at("id").get<std::string>();
        if (i % 2 == 0) {
          post("/v1/schedules/" + id + "/run-now");
          del("/v1/schedules/" + id);
        }
      }
    });
  }
  for (auto& client : clients) client.join();
  clients_done = true;
  runner.join();
  EXPECT_EQ(stored_table(), table());
  EXPECT_THAT(table(), ::testing::ContainsRegex("\"last_run_at\":[0-9]"));  // the runner did fire meanwhile
}

}  // namespace
