#include "app/shell/dispatcher.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "core/json/value.h"
#include "core/model/wasted_resource.h"
#include "tests/app/shell/fake_reply.h"
#include "tests/support/product_figures.h"

namespace {

using namespace veydrin;
using namespace veydrin::shell::ipc;
using veydrin::testing::FakeReply;

struct DispatcherTest : ::testing::Test {
  base::Runtime runtime{2, 2};
  base::AppHandle app{runtime};

  FakeReply::Answer call(Dispatcher& dispatcher, std::string name, std::string payload, bool bytes = false) {
    auto reply = std::make_shared<FakeReply>();
    if (!dispatcher.dispatch(Call{std::move(name), bytes, std::move(payload), reply})) return {false, "<not found>"};
    return reply->wait();
  }
};

TEST_F(DispatcherTest, TableHoldsEveryCommandOnce) {
  const auto table = command_table();
  EXPECT_EQ(table.size(), veydrin::testing::figures::kIpcCommands);
  std::set<std::string_view> names, sync;
  for (const auto& c : table) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    EXPECT_GE(c.name.size(), 8u);
    EXPECT_LE(c.name.size(), 34u);
    if (c.mode == Mode::Sync) sync.insert(c.name);
  }
  EXPECT_EQ(sync, (std::set<std::string_view>{"list_aws_profiles", "discover_importable_cloud_accounts",
                                              "save_aws_profile", "save_aws_profile_reference", "delete_aws_profile",
                                              "cancel_update_download", "save_export_file", "reveal_export_file"}));
}

TEST_F(DispatcherTest, DecodingFailuresOfTheCommandTable) {
  Dispatcher dispatcher(app);
  auto missing = [](std::string key, std::string command) {
    return "\"invalid args `" + key + "` for command `" + command + "`: command " + command + " missing required key " +
           key + "\"";
  };
  auto invalid = [](std::string key, std::string command, std::string detail) {
    return "\"invalid args `" + key + "` for command `" + command + "`: " + detail + "\"";
  };
  auto not_yet = [](std::string command) { return "\"" + command + " is not available in this build yet\""; };
  struct Case {
    const char* command;
    const char* payload;
    std::string rejection;
    bool bytes = false;
  } cases[] = {
      {"run_scan", "{}", missing("demoMode", "run_scan")},
      {"run_scan", R"({"demoMode":"yes"})",
       invalid("demoMode", "run_scan", R"(invalid type: string \"yes\", expected a boolean)")},
      {"run_scan", R"({"demoMode":true,"includeKubernetes":false,"includeAiRuntime":false,"extra":1})",
       not_yet("run_scan")},
      {"run_scan", R"({"awsProfile":7,"demoMode":true})",
       invalid("awsProfile", "run_scan", "invalid type: integer `7`, expected a string")},
      {"get_audit_logs", R"({"page":2.5})",
       invalid("page", "get_audit_logs", "invalid type: floating point `2.5`, expected i64")},
      {"get_audit_logs", R"({"page":"2"})",
       invalid("page", "get_audit_logs", R"(invalid type: string \"2\", expected i64)")},
      {"get_audit_logs", R"({"page":null})", invalid("page", "get_audit_logs", "invalid type: null, expected i64")},
      {"get_audit_logs", R"({"dateFrom":null,"page":1})", "\"the application state is not registered yet\""},
      {"delete_scan_history", R"({"id":9223372036854775808})",
       invalid("id", "delete_scan_history", "invalid value: integer `9223372036854775808`, expected i64")},
      {"get_handoff_package_record", R"({"packageId":"p"})", "\"the application state is not registered yet\""},
      {"get_setting", R"({"key":null})", invalid("key", "get_setting", "invalid type: null, expected a string")},
      {"get_setting", "[]", missing("key", "get_setting")},
      {"get_setting", "{\"key\":", invalid("key", "get_setting", "EOF while parsing a value at line 1 column 7")},
      {"get_setting", "not json", invalid("key", "get_setting", "expected ident at line 1 column 2")},
      {"get_audit_logs", R"({"page":1e999})",
       invalid("dateFrom", "get_audit_logs", "number out of range at line 1 column 13")},
      {"get_setting", "raw bytes",
       invalid("key", "get_setting",
               "command get_setting expected a value for key key but the IPC call used a bytes payload"),
       true},
      {"list_finding_owner_records", "raw bytes", "\"the application state is not registered yet\"", true},
      {"upsert_org_unit_record", R"({"id":"a","name":"b","isActive":null})",
       "\"the application state is not registered yet\""},
      {"upsert_org_unit_record", R"({"id":"a","name":"b","isActive":1})",
       invalid("isActive", "upsert_org_unit_record", "invalid type: integer `1`, expected a boolean")},
      {"save_aws_profile", R"({"key":5})", missing("name", "save_aws_profile")},  // first failing key in order
      {"download_and_install_update", R"({"url":"u","candidateUrls":["a",1]})",
       invalid("candidateUrls", "download_and_install_update", "invalid type: integer `1`, expected a string")},
      {"run_scan", R"({"demoMode":true,"includeKubernetes":false,"includeAiRuntime":false,"selectedAccounts":null})",
       not_yet("run_scan")},
      {"replace_scan_results", R"({"resources":[{}]})",
       invalid("resources", "replace_scan_results", "missing field `id`")},
      {"replace_scan_results", R"({"resources":{}})",
       invalid("resources", "replace_scan_results", "invalid type: map, expected a sequence")},
      {"save_policy_cmd", R"({"policy":5})",
       invalid("policy", "save_policy_cmd", "invalid type: integer `5`, expected struct Policy")},
      {"save_notification_channel", R"({})", missing("channel", "save_notification_channel")},
      {"create_handoff_package_record", R"({})", missing("payload", "create_handoff_package_record")},
      {"create_handoff_package_record", R"({"payload":null})",
       "\"invalid type: null, expected struct ApiHandoffPackageCreateRequest\""},
      {"list_handoff_package_records", "{}", "\"the application state is not registered yet\""},
      {"collect_metrics", R"({"awsProfile":7})",
       invalid("awsProfile", "collect_metrics", "invalid type: integer `7`, expected a string")},
      {"collect_metrics", R"({"awsProfile":null,"awsRegion":null})", "\"the application state is not registered yet\""},
      {"get_resource_metrics", "{}", missing("demoMode", "get_resource_metrics")},
      {"get_resource_metrics", R"({"demoMode":"true"})",
       invalid("demoMode", "get_resource_metrics", R"(invalid type: string \"true\", expected a boolean)")},
      {"get_resource_metrics", R"({"demoMode":false})", "\"the application state is not registered yet\""},
  };
  for (const auto& c : cases) {
    auto answer = call(dispatcher, c.command, c.payload, c.bytes);
    EXPECT_FALSE(answer.ok) << c.command << " " << c.payload;
    EXPECT_EQ(answer.json, c.rejection) << c.command << " " << c.payload;
  }
}

TEST_F(DispatcherTest, UnknownNamesAreNotHandled) {
  Dispatcher dispatcher(app);
  for (const char* name : {"Run_scan", "run_scan ", " run_scan", "run", "", "RUN_SCAN", "shell:app.version",
                           "discover_importable_cloud_accounts_"}) {
    auto reply = std::make_shared<FakeReply>();
    EXPECT_FALSE(dispatcher.dispatch(Call{name, false, "{}", reply})) << name;
    EXPECT_EQ(reply->answers(), 0);
  }
}

WastedResource sample_finding() {
  WastedResource r;
  r.id = "vol-1";
  r.provider = "AWS";
  r.region = "eu-west-1";
  r.resource_type = "EBS Volume";
  r.details = "unattached";
  r.estimated_monthly_cost = 4.5;
  r.action_type = "DELETE";
  return r;
}

TEST_F(DispatcherTest, BodiesRunOnTheirThreadsAndAlwaysSettle) {
  const auto caller = std::this_thread::get_id();
  std::atomic<bool> sync_on_caller{false}, async_elsewhere{false};
  const std::array table{
      command(
          "sync_echo", Mode::Sync,
          [&](const base::AppHandle&, std::string t, std::optional<std::int64_t> n) {
            sync_on_caller = std::this_thread::get_id() == caller;
            return json::Value{{"t", t}, {"n", n ? json::Value(*n) : json::Value()}};
          },
          text("text"), optional_whole("number")),
      command("async_void", Mode::Async,
              [&](const base::AppHandle&) { async_elsewhere = std::this_thread::get_id() != caller; }),
      command(
          "async_throws", Mode::Async,
          [](const base::AppHandle&, bool) -> std::string { throw std::runtime_error("disk on fire"); }, flag("flag")),
      command("async_throws_odd", Mode::Async, [](const base::AppHandle&) -> int { throw 42; }),
      command("sync_bad_bytes", Mode::Sync,
              [](const base::AppHandle&) -> int { throw std::runtime_error("no file \xff\xfe"); }),
      command("async_record", Mode::Async, [](const base::AppHandle&) { return std::vector{sample_finding()}; }),
      command("async_text", Mode::Async, [](const base::AppHandle&) { return std::string(); }),
      // A file name in Latin-1 and a cut sequence, as the file system hands them over.
      command("sync_path", Mode::Sync,
              [](const base::AppHandle&) {
                return json::Value{{"path", "/home/u/r\xE9sum\xE9 \xE2\x82.csv"}};
              }),
  };
  Dispatcher dispatcher(app, table);
  auto a = call(dispatcher, "sync_echo", R"({"text":"hi"})");
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.json, R"({"n":null,"t":"hi"})");
  EXPECT_TRUE(sync_on_caller);
  a = call(dispatcher, "async_void", "{}");
  EXPECT_TRUE(a.ok);
  EXPECT_EQ(a.json, "null");
  EXPECT_TRUE(async_elsewhere);
  a = call(dispatcher, "async_throws", R"({"flag":true})");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.json, R"("disk on fire")");
  a = call(dispatcher, "async_throws_odd", "{}");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.json, R"("unknown error")");
  a = call(dispatcher, "sync_bad_bytes", "{}");
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.json, "\"no file \xEF\xBF\xBD\xEF\xBF\xBD\"");
  a = call(dispatcher, "async_record", "{}");
  EXPECT_TRUE(a.ok);
  // A record keeps its declared member order.
  EXPECT_EQ(a.json, R"([{"id":"vol-1","provider":"AWS","region":"eu-west-1","resource_type":"EBS Volume",)"
                    R"("details":"unattached","estimated_monthly_cost":4.5,"action_type":"DELETE"}])");
  a = call(dispatcher, "async_text", "{}");
  EXPECT_EQ(a.json, R"("")");
  a = call(dispatcher, "sync_path", "{}");
  EXPECT_EQ(a.json, "{\"path\":\"/home/u/r\uFFFDsum\uFFFD \uFFFD.csv\"}");
}

// A payload of megabytes has its tree freed on another thread while the body runs: what the body
// was handed must not point into it (the sanitizer build reads freed memory otherwise).
TEST_F(DispatcherTest, LargePayloadsReachTheBodyWhole) {
  auto summary = [](const base::AppHandle&, std::vector<WastedResource> resources, std::string note) {
    std::size_t ids = 0;
    double cost = 0;
    for (const WastedResource& r : resources) {
      ids += r.id.size();
      cost += r.estimated_monthly_cost;
    }
    return json::Value{{"count", resources.size()}, {"ids", ids}, {"cost", cost}, {"note", note.size()}};
  };
  const std::array table{
      command("async_findings", Mode::Async, summary, record<std::vector<WastedResource>>("resources"), text("note")),
      command("sync_findings", Mode::Sync, summary, record<std::vector<WastedResource>>("resources"), text("note"))};
  Dispatcher dispatcher(app, table);
  json::Value resources = json::Value::array();
  for (int i = 0; i < 20'000; ++i) {
    WastedResource r = sample_finding();
    r.id = "vol-" + std::string(40, 'x') + std::to_string(i);  // past the short-string size
    r.estimated_monthly_cost = 0.5;
    resources.push_back(json::to_value(r));
  }
  const std::string payload = json::dump(json::Value{{"resources", resources}, {"note", std::string(300'000, 'n')}});
  ASSERT_GT(payload.size(), std::size_t{2} << 20);
  std::size_t ids = 0;
  for (const json::Value& r : resources) ids += r["id"].get<std::string>().size();
  const std::string expected = R"({"cost":10000.0,"count":20000,"ids":)" + std::to_string(ids) + R"(,"note":300000})";
  for (const char* name : {"async_findings", "sync_findings"}) {
    const auto answer = call(dispatcher, name, payload);
    EXPECT_TRUE(answer.ok) << name;
    EXPECT_EQ(answer.json, expected) << name;
  }
}

TEST_F(DispatcherTest, ManyAsyncCallsAtOnceEachGetOneAnswer) {
  const std::array table{command(
      "async_square", Mode::Async, [](const base::AppHandle&, std::int64_t n) { return n * n; }, whole("n"))};
  Dispatcher dispatcher(app, table);
  std::vector<std::shared_ptr<FakeReply>> replies;
  for (int i = 0; i < 200; ++i) {
    replies.push_back(std::make_shared<FakeReply>());
    ASSERT_TRUE(dispatcher.dispatch(Call{"async_square", false, "{\"n\":" + std::to_string(i) + "}", replies.back()}));
  }
  for (int i = 0; i < 200; ++i) {
    auto answer = replies[i]->wait();
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.json, std::to_string(i * i));
    EXPECT_EQ(replies[i]->answers(), 1);
  }
}

}  // namespace
