// The scan-job routes on the real server, with a scan routine that holds every scan until the
// test lets it finish, so jobs stay queued or running as long as a case needs.
#include "app/api/scan_routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "app/jobs/scan_entry.h"
#include "core/json/value.h"
#include "tests/app/api/api_test_server.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::chrono_literals;

// A JSON body of exactly `size` bytes (blanks before its last brace).
std::string padded(std::string body, std::size_t size) {
  // The blanks land inside the closing brace, where JSON ignores them, so the value stays the same
  // while the length grows. `body` must be non-empty and no longer than `size`, since the unsigned
  // subtraction would wrap. For the 27-byte `{"selected_accounts":["x"]}` and a size of 65536,
  // 65509 blanks go in.
  body.insert(body.size() - 1, std::string(size - body.size(), ' '));
  return body;
}

// Fixture that puts a gate inside the scan routine: scans started by requests to the server block
// on `changed` until `release()` opens it. `mutex` guards `held` and `seen`, which the scan
// threads and the test thread share.
struct ScanRoutesTest : ::testing::Test {
  vt::ApiTestServer server;
  std::mutex mutex;
  std::condition_variable changed;
  bool held = true;
  // Options of each scan that really started, in starting order; a job canceled while queued adds
  // nothing here.
  std::vector<jobs::ScanOptions> seen;

  ScanRoutesTest() {
    // The routine captures `this`, so it must not outlive the fixture; the destructor takes care
    // of that. Waiting on `changed` gives up the mutex, which lets a second scan enter and be held
    // at the same time as the first.
    jobs::install_scan_routine([this](const base::AppHandle&, const jobs::ScanOptions& options) {
      std::unique_lock lock(mutex);
      seen.push_back(options);
      changed.wait(lock, [&] { return !held; });
      if (options.aws_region == "fail-here") throw std::runtime_error("the scan broke");
      // Two resources worth 1.5 and 2.25 a month, which a completed job reports as
      // `resources_found` 2 and savings of 3.75.
      return std::vector<WastedResource>{{.id = "vol-1", .estimated_monthly_cost = 1.5},
                                         {.id = "vol-2", .estimated_monthly_cost = 2.25}};
    });
  }
  // The order matters. Held scans must be let go first, or the wait would run into its ten
  // seconds; the wait comes before the members are destroyed, because running scans still use the
  // mutex and `seen`; the routine is taken out last, as it points at this fixture.
  ~ScanRoutesTest() override {
    release();
    server.state().scan_jobs->wait_for_tasks(10s);
    jobs::install_scan_routine({});
  }

  // Opens the gate for good: nothing sets `held` back to true, so scans started later pass
  // straight through. Calling it again, as the destructor does after most tests, changes nothing.
  void release() {
    std::lock_guard lock(mutex);
    held = false;
    changed.notify_all();
  }

  net::Response post(std::string_view path, std::string body = {}, net::Headers headers = vt::api_json_headers) {
    return server.send("POST", path, std::move(body), std::move(headers));
  }
  net::Response get(std::string_view path) { return server.send("GET", path); }

  std::string submit() {
    const auto answer = post("/v1/scans");
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_EQ(answer.status, 200) << answer.body;
    return json::parse(answer.body).at("scan_id").get<std::string>();
  }
  std::string status_of(const std::string& id) {
    return json::parse(get("/v1/scans/" + id).body).at("status").get<std::string>();
  }
  void wait_for(const std::string& id, std::string_view status) {
    // Polls over HTTP with up to 500 sleeps of 10 ms, about five seconds plus the requests. The
    // assertion after it asks once more, so running out of time shows as a failure; being fatal
    // only inside this helper, it doesn't stop the calling test.
    for (int i = 0; i < 500 && status_of(id) != status; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(status_of(id), status);
  }
};

TEST_F(ScanRoutesTest, SubmitFollowCancelAndFinish) {
  const auto accepted = post("/v1/scans");
  ASSERT_EQ(accepted.status, 200);
  const std::string first = json::parse(accepted.body).at("scan_id").get<std::string>();
  EXPECT_EQ(accepted.body, R"({"scan_id":")" + first + R"(","status":"queued","message":"Scan job accepted"})");
  const std::string second = submit();
  const std::string third = submit();  // the test runtime has two threads for scans
  wait_for(first, "running");
  wait_for(second, "running");
  // The first two scans are held and occupy both threads, so the third can't start. The
  // queued-state checks below depend on this.
  ASSERT_EQ(status_of(third), "queued");

  // The whole body is compared as text, which pins the member order and the `0.0` form as well as
  // the values.
  EXPECT_EQ(get("/v1/scans/" + third + "/progress").body,
            R"({"scan_id":")" + third +
                R"(","status":"queued","phase":"queued","progress_percent":0.0,)"
                R"("indeterminate":false,"message":"Scan is queued and waiting for execution.",)"
                R"("started_at":null,"finished_at":null})");
  EXPECT_THAT(get("/v1/scans/" + first + "/progress").body,
              HasSubstr(R"("phase":"running","progress_percent":10.0,"indeterminate":true)"));

  const auto cancel = post("/v1/scans/" + third + "/cancel");
  EXPECT_EQ(cancel.status, 200);
  EXPECT_EQ(cancel.body, R"({"message":"Queued scan was canceled.","scan_id":")" + third + R"(","status":"canceled"})");
  // Canceling twice is harmless: the second call changes nothing and reports the state the job
  // already has.
  EXPECT_EQ(post("/v1/scans/" + third + "/cancel").body,
            R"({"message":"Scan is already in terminal state.","scan_id":")" + third + R"(","status":"canceled"})");
  EXPECT_THAT(
      get("/v1/scans/" + third + "/progress").body,
      HasSubstr(R"("phase":"canceled","progress_percent":100.0,"indeterminate":false,"message":"Canceled via API.")"));
  // A refused cancel leaves the scan alone; the same job goes on to complete after the release.
  const auto running_cancel = post("/v1/scans/" + first + "/cancel");
  EXPECT_EQ(running_cancel.status, 409);
  EXPECT_EQ(running_cancel.body, R"({"error":"Running scans cannot be canceled in current runtime."})");

  release();
  wait_for(first, "completed");
  wait_for(second, "completed");
  const std::string record = get("/v1/scans/" + first).body;
  EXPECT_THAT(record, StartsWith(R"({"id":")" + first + R"(","status":"completed","trigger_source":"api:manual",)"));
  EXPECT_THAT(record, HasSubstr(R"("resources_found":2,"estimated_monthly_savings":3.75,"selected_accounts":null,)"
                                R"("error":null,"report_email_status":null,"check_failures":[]})"));
  EXPECT_EQ(status_of(third), "canceled");  // its task found it canceled and ran nothing
  EXPECT_EQ(seen.size(), 2u);
  // A completed job keeps its status when a cancel arrives; it isn't turned into a canceled one.
  EXPECT_EQ(post("/v1/scans/" + first + "/cancel").body,
            R"({"message":"Scan is already in terminal state.","scan_id":")" + first + R"(","status":"completed"})");

  // The tool route wraps the job in `result` and writes its members in key order, from
  // `check_failures` to `trigger_source`, whereas the plain record starts with `id`.
  const auto tool = get("/v1/mcp/tools/get-scan/" + first);
  EXPECT_THAT(tool.body, StartsWith(R"({"result":{"check_failures":[],"created_at":)"));
  EXPECT_THAT(tool.body, HasSubstr(R"("trigger_source":"api:manual"},"tool":"get_scan"})"));
  // The last path takes up to 35 leading characters of a real id and adds an X, so a near match
  // must miss as well.
  for (const std::string& path :
       std::vector<std::string>{"/v1/scans/nope", "/v1/scans/nope/progress", "/v1/mcp/tools/get-scan/nope",
                                "/v1/scans/" + first.substr(0, 35) + "X"}) {
    const auto missing = get(path);
    EXPECT_EQ(missing.status, 404) << path;
    EXPECT_EQ(missing.body, R"({"error":"scan_id not found"})");
  }
  EXPECT_EQ(post("/v1/scans/nope/cancel").status, 404);
}

TEST_F(ScanRoutesTest, SubmissionsTable) {
  // Opened before the first row, so each accepted scan runs through at once and the loop can wait
  // for it.
  release();
  // 300 characters, past the 256 that the kubeconfig path may have.
  const std::string long_path(300, 'p');
  // The plain scan routes treat a body they can't use as no body: a text/plain type, broken JSON
  // or 65537 bytes still gives 200 with null accounts, while 65536 bytes is still read. Values
  // that were read but are invalid, such as a bad address, are refused with 400. The run-scan tool
  // is stricter and answers 415 or 422.
  const struct {
    const char* path;
    std::string body;
    bool json;
    int status;
    const char* answer_part;  // a part of the answer, or of the recorded job
    // Null in the refused rows, which leave the loop before it is read.
    const char* trigger;
  } cases[] = {
      {"/v1/scans", R"({"selected_accounts":["a"]})", false, 200, R"("selected_accounts":null)", "api:manual"},
      {"/scan", R"({"selected_accounts":["a"]})", true, 200, R"("selected_accounts":["a"])", "api:manual"},
      {"/api/scan", "{not json", true, 200, R"("selected_accounts":null)", "api:manual"},
      {"/v1/scans", padded(R"({"selected_accounts":["x"]})", 65536), true, 200, R"("selected_accounts":["x"])",
       "api:manual"},
      {"/v1/scans", padded(R"({"selected_accounts":["x"]})", 65537), true, 200, R"("selected_accounts":null)",
       "api:manual"},
      {"/v1/scans", R"({"report_emails":["not-an-address"]})", true, 400,
       R"({"error":"invalid report_emails item: not-an-address"})", nullptr},
      {"/v1/ai/scans", "anything", false, 200, R"("selected_accounts":[])", "api:ai-runtime"},
      {"/v1/k8s/scans", R"({"path":5})", true, 200, R"("selected_accounts":[])", "api:kubernetes"},
      {"/v1/k8s/scans", R"({"path":")" + long_path + R"("})", true, 400,
       R"({"error":"kubeconfig_path exceeds max length 256"})", nullptr},
      {"/v1/k8s/scans", R"({"context":"caf\u00e9"})", true, 400,
       R"({"error":"kube_context contains unsupported characters; use plain ASCII text"})", nullptr},
      {"/v1/mcp/tools/run-scan", "", false, 415, "Expected request with `Content-Type: application/json`", nullptr},
      {"/v1/mcp/tools/run-scan", R"({"demo_mode":"yes"})", true, 422,
       "Failed to deserialize the JSON body into the target type: invalid type: string", nullptr},
      {"/v1/mcp/tools/run-scan", "{}", true, 200, R"("trigger_source":"api:mcp")", "api:mcp"},
  };
  for (const auto& c : cases) {
    // Cut to 60 characters, so the padded 64 KB bodies don't flood a failure message.
    SCOPED_TRACE(std::string(c.path) + " " + c.body.substr(0, 60));
    net::Headers headers{{"Authorization", "Bearer " + std::string(vt::api_test_token)}};
    headers.push_back({"Content-Type", c.json ? "application/json" : "text/plain"});
    const auto answer = post(c.path, c.body, headers);
    ASSERT_EQ(answer.status, c.status) << answer.body;
    if (c.status != 200) {
      EXPECT_THAT(answer.body, HasSubstr(c.answer_part));
      continue;
    }
    const json::Value accepted = json::parse(answer.body);
    // The tool answer carries the scan id one level down, under `result`; the other routes put it
    // at the top.
    const json::Value& inner = accepted.contains("result") ? accepted.at("result") : accepted;
    if (accepted.contains("tool")) {
      EXPECT_THAT(answer.body, StartsWith(R"({"result":{"message":"Scan job accepted","scan_id":")"));
      EXPECT_THAT(answer.body, ::testing::EndsWith(R"(","status":"queued"},"tool":"run_scan"})"));
    }
    const std::string id = inner.at("scan_id").get<std::string>();
    // Let it finish, so the table never reaches its limit of active jobs.
    ASSERT_TRUE(server.state().scan_jobs->wait_for_tasks(10s));
    const std::string record = get("/v1/scans/" + id).body;
    EXPECT_THAT(record, HasSubstr(c.answer_part));
    // The closing quote is part of the search, so a longer source that merely begins with the
    // expected one doesn't pass.
    EXPECT_THAT(record, HasSubstr(std::string(R"("trigger_source":")") + c.trigger + "\""));
  }
  server.state().scan_jobs->wait_for_tasks(10s);
  std::lock_guard lock(mutex);
  // The accepted Kubernetes row is the one with `"path":5`, as the other two are refused. A path
  // that isn't a string counts as not given, hence nullopt, and the accounts are an empty list
  // rather than nullopt.
  const auto k8s = std::find_if(seen.begin(), seen.end(), [](const auto& o) { return o.include_kubernetes; });
  ASSERT_NE(k8s, seen.end());
  EXPECT_EQ(k8s->kubeconfig_path, std::nullopt);
  EXPECT_EQ(k8s->selected_accounts, std::vector<std::string>{});
}

TEST_F(ScanRoutesTest, KubernetesBodyIsKeptAsSent) {
  release();
  const auto answer = post("/v1/k8s/scans", R"({"path":" /home/u/.kube/config ","context":"prod"})");
  ASSERT_EQ(answer.status, 200);
  server.state().scan_jobs->wait_for_tasks(10s);
  std::lock_guard lock(mutex);
  ASSERT_EQ(seen.size(), 1u);
  // The blanks around the path must survive: the route passes the text on untrimmed.
  EXPECT_EQ(seen[0].kubeconfig_path, " /home/u/.kube/config ");
  EXPECT_EQ(seen[0].kube_context, "prod");
  EXPECT_TRUE(seen[0].include_kubernetes);
}

// The gate stays shut while 16 clients submit, so no job can finish and free a place. Six are
// admitted, two running and four queued, and the other ten get 429. Odd and even clients use
// different routes, which shows that both count against one limit.
TEST_F(ScanRoutesTest, AdmissionHoldsUnderConcurrentSubmissions) {
  std::vector<std::thread> clients;
  std::mutex results_mutex;
  std::vector<net::Response> results;
  for (int i = 0; i < 16; ++i) {
    // `i` is copied because the loop goes on changing it; the rest is captured by reference and
    // outlives the threads, which are joined below.
    clients.emplace_back([&, i] {
      auto answer = post(i % 2 ? "/v1/scans" : "/v1/ai/scans");
      // Locked only after the answer is in, so the requests themselves overlap.
      std::lock_guard lock(results_mutex);
      results.push_back(std::move(answer));
    });
  }
  for (auto& t : clients) t.join();
  int accepted = 0;
  for (const auto& r : results) {
    if (r.status == 200) {
      ++accepted;
    } else {
      EXPECT_EQ(r.status, 429);
      EXPECT_EQ(r.body, R"({"error":"Too many scan jobs are in progress. Please retry in a moment."})");
    }
  }
  EXPECT_EQ(accepted, 6);
  // Refused submissions leave no job behind in the table.
  EXPECT_EQ(json::parse(get("/v1/scans").body).size(), 6u);
  release();
  ASSERT_TRUE(server.state().scan_jobs->wait_for_tasks(10s));
  EXPECT_EQ(post("/v1/scans").status, 200);  // room again once they finished
}

TEST_F(ScanRoutesTest, ListPagesNewestFirst) {
  // Jobs are written straight into the table, so no scan runs and the times are fixed. Every third
  // is running, 40 of 120, and each `created_at` is distinct, which leaves one possible
  // newest-first order.
  server.state().scan_jobs->write([](jobs::ScanJobMap& table) {
    for (int i = 0; i < 120; ++i) {
      jobs::ApiScanJob job;
      job.id = "job-" + std::to_string(i);
      job.status = i % 3 == 0 ? "running" : "completed";
      job.created_at = 1000 + i;
      table.emplace(job.id, job);
    }
  });
  auto ids = [](const json::Value& items) {
    std::vector<std::string> out;
    for (const auto& item : items) out.push_back(item.at("id").get<std::string>());
    return out;
  };
  // Position 0 is job-119 and position 119 is job-0, so `newest(100, 120)` gives job-19 down to
  // job-0.
  auto newest = [](int from, int to) {  // positions in the newest-first list
    std::vector<std::string> out;
    for (int p = from; p < to; ++p) out.push_back("job-" + std::to_string(119 - p));
    return out;
  };
  // Limits are clamped to 1 through 250 and default to 50. A cursor is a start position: from 70
  // the page ends exactly at 120, so `has_more` is false, and 500 gives an empty page. Unusable
  // cursors start at 0 instead of being refused.
  const struct {
    const char* query;
    int first, last;   // expected positions
    const char* page;  // page block, nullptr for the bare form
  } cases[] = {
      {"", 0, 50, nullptr},
      {"?limit=0", 0, 1, nullptr},
      {"?limit=%2B7", 0, 7, nullptr},
      {"?cursor=0", 0, 50, R"({"has_more":true,"limit":50,"next_cursor":"50"})"},
      {"?cursor=100", 100, 120, R"({"has_more":false,"limit":50,"next_cursor":null})"},
      {"?cursor=70", 70, 120, R"({"has_more":false,"limit":50,"next_cursor":null})"},
      {"?cursor=abc", 0, 50, R"({"has_more":true,"limit":50,"next_cursor":"50"})"},
      {"?cursor=-5", 0, 50, nullptr},
      {"?cursor=", 0, 50, nullptr},
      {"?cursor=500", 120, 120, R"({"has_more":false,"limit":50,"next_cursor":null})"},
      {"?envelope=true&limit=1000", 0, 120, R"({"has_more":false,"limit":250,"next_cursor":null})"},
      {"?envelope=false&cursor=+10", 10, 60, R"({"has_more":true,"limit":50,"next_cursor":"60"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    const auto answer = get(std::string("/v1/scans") + c.query);
    ASSERT_EQ(answer.status, 200);
    const json::Value value = json::parse(answer.body);
    if (c.page) {
      EXPECT_EQ(ids(value.at("items")), newest(c.first, c.last));
      EXPECT_EQ(json::dump(value.at("page")), c.page);
    } else if (std::string_view(c.query).find("cursor") == std::string_view::npos) {
      EXPECT_EQ(ids(value), newest(c.first, c.last));
    } else {
      // A cursor brings the enveloped form even when it is empty or negative, and even with
      // `envelope=false`; these rows check only the items.
      EXPECT_EQ(ids(value.at("items")), newest(c.first, c.last));
    }
  }
  // Jobs in the list are generic objects: members in key order.
  EXPECT_THAT(
      get("/v1/scans?limit=1").body,
      StartsWith(
          R"([{"check_failures":null,"created_at":1119,"error":null,"estimated_monthly_savings":null,"finished_at":null,)"
          R"("id":"job-119","report_email_status":null,"resources_found":null,)"
          R"("selected_accounts":null,"started_at":null,"status":"completed","trigger_source":null}])"));
  // The status filter ignores case and surrounding blanks, so ` RUNNING ` finds the 40 running
  // jobs. A filter of blanks alone, as in the next check, filters nothing.
  const auto running = json::parse(get("/v1/scans?status=%20RUNNING%20&limit=250").body);
  EXPECT_EQ(running.size(), 40u);
  EXPECT_EQ(json::parse(get("/v1/scans?status=%20%20&limit=250").body).size(), 120u);
  // Unlike the cursor, a bad `limit` or `envelope` is refused: empty, negative or non-numeric, a
  // capitalized `True`, or the same key given twice.
  for (const char* bad : {"?limit=", "?limit=-1", "?limit=ten", "?envelope=True", "?limit=1&limit=2"}) {
    const auto refused = get(std::string("/v1/scans") + bad);
    EXPECT_EQ(refused.status, 400) << bad;
    EXPECT_THAT(refused.body, StartsWith("Failed to deserialize query string: ")) << bad;
  }
  // A page asked again is written again once the table has changed, on every serving thread.
  for (int i = 0; i < 4; ++i) EXPECT_THAT(get("/v1/scans?limit=1").body, HasSubstr(R"("id":"job-119")"));
  // A time of 1 lies below every other job's, so job-119 drops from first to last and job-118
  // leads.
  server.state().scan_jobs->write([](jobs::ScanJobMap& table) { table.at("job-119").created_at = 1; });
  for (int i = 0; i < 4; ++i) EXPECT_THAT(get("/v1/scans?limit=1").body, HasSubstr(R"("id":"job-118")"));
}

// Without jobs the bare form is an empty array rather than null, and `envelope=true` alone, with
// no cursor, is enough to get the page block.
TEST(ScanRoutesEmpty, EmptyTableLists) {
  vt::ApiTestServer server;
  EXPECT_EQ(server.send("GET", "/v1/scans").body, "[]");
  EXPECT_EQ(server.send("GET", "/v1/scans?envelope=true").body,
            R"({"items":[],"page":{"has_more":false,"limit":50,"next_cursor":null}})");
}

}  // namespace
