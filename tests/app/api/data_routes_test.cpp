// Findings, handled marks, scan history and the event feed on the real server, over a real
// SQLite file seeded with rows.
#include "app/api/data_routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/base/store_access.h"
#include "app/store/store.h"
#include "core/json/value.h"
#include "tests/app/api/api_test_server.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;

std::string padded_id(int i) {
  std::string digits = std::to_string(i);
  return "f" + std::string(3 - digits.size(), '0') + digits;
}

struct DataRoutesTest : ::testing::Test {
  vt::ApiTestServer server;
  store::StorePool pool = base::open_store(server.data_dir() / "vdn_pro.db");

  net::Response get(std::string_view path) { return server.send("GET", path); }
  net::Response post(std::string_view path, std::string body) {
    return server.send("POST", path, std::move(body), vt::api_json_headers);
  }
  void exec(const char* sql) { pool.acquire()->exec(sql); }

  void seed_findings(int count) {
    std::vector<WastedResource> findings;
    for (int i = 0; i < count; ++i) {
      findings.push_back({.id = padded_id(i),
                          .provider = "aws",
                          .region = "us-east-1",
                          .resource_type = "volume",
                          .details = "d",
                          .estimated_monthly_cost = 1.5});
    }
    store::save_scan_results(pool, findings);
  }
  void seed_events(int count) {
    auto connection = pool.acquire();
    for (int i = 0; i < count; ++i)
      store::record_audit_log(*connection, "SCAN", "t" + std::to_string(i), "x", 1000 + i);
  }
};

// One paged request: the status, the number of items, the first item's `key` and, for the
// envelope form, the page block's text.
struct PageCase {
  std::string path;
  int status = 200;
  std::size_t count = 0;
  std::string first;            // compact JSON of the first item's key; empty when no items
  std::string page_block = "";  // empty: the bare form
};

void expect_pages(DataRoutesTest& test, std::string_view key, const std::vector<PageCase>& cases) {
  for (const PageCase& c : cases) {
    SCOPED_TRACE(c.path);
    const auto answer = test.get(c.path);
    ASSERT_EQ(answer.status, c.status) << answer.body;
    if (c.status != 200) {
      EXPECT_EQ(answer.body.find("{\"error\""), std::string::npos);  // the readers' plain text
      continue;
    }
    const json::Value body = json::parse(answer.body);
    const json::Value& items = c.page_block.empty() ? body : body.at("items");
    ASSERT_TRUE(items.is_array()) << answer.body;
    EXPECT_EQ(items.size(), c.count);
    if (!items.empty()) {
      EXPECT_EQ(json::dump(items[0].at(std::string(key))), c.first);
    }
    if (!c.page_block.empty()) {
      EXPECT_EQ(json::dump(body.at("page")), c.page_block);
    }
  }
}

TEST_F(DataRoutesTest, FindingsPagesWithTheFindingsCap) {
  expect_pages(*this, "id",
               {{"/v1/findings", 200, 0, ""},
                {"/v1/findings?envelope=true", 200, 0, "", R"({"has_more":false,"limit":50,"next_cursor":null})"}});
  seed_findings(600);
  expect_pages(
      *this, "id",
      {
          {"/v1/findings", 200, 50, "\"f000\""},
          {"/v1/findings?limit=0", 200, 1, "\"f000\""},
          {"/v1/findings?limit=1000", 200, 250, "\"f000\""},
          {"/v1/findings?limit=250&cursor=500", 200, 100, "\"f500\"",
           R"({"has_more":false,"limit":250,"next_cursor":null})"},
          {"/v1/findings?limit=2&cursor=abc", 200, 2, "\"f000\"", R"({"has_more":true,"limit":2,"next_cursor":"2"})"},
          {"/v1/findings?limit=1&cursor=%2010%20", 200, 1, "\"f010\"",
           R"({"has_more":true,"limit":1,"next_cursor":"11"})"},
          {"/v1/findings?limit=1&cursor=%2B10", 200, 1, "\"f010\"",
           R"({"has_more":true,"limit":1,"next_cursor":"11"})"},
          {"/v1/findings?cursor=700", 200, 0, "", R"({"has_more":false,"limit":50,"next_cursor":null})"},
          {"/v1/findings?cursor=18446744073709551615&limit=250", 200, 0, "",
           R"({"has_more":false,"limit":250,"next_cursor":null})"},
          {"/v1/findings?status=open&format=csv&page=3", 200, 50, "\"f000\""},
          {"/v1/findings?limit=-1", 400},
          {"/v1/findings?envelope=1", 400},
      });
  const auto one = get("/v1/findings?limit=1");
  EXPECT_EQ(one.body,
            R"([{"action_type":"DELETE","details":"d","estimated_monthly_cost":1.5,"id":"f000","provider":"aws",)"
            R"("region":"us-east-1","resource_type":"volume"}])");
}

TEST_F(DataRoutesTest, EventFeedPagesByNumber) {
  seed_events(25);  // created_at 1000..1024, newest first
  expect_pages(
      *this, "created_at",
      {
          {"/v1/events", 200, 25, "1024"},
          {"/v1/events?page=3&limit=10", 200, 5, "1004"},
          {"/v1/events?page=0&limit=10", 200, 10, "1024"},
          {"/v1/events?page=-4&limit=10", 200, 10, "1024"},
          {"/v1/events?cursor=2&limit=10", 200, 10, "1014", R"({"has_more":true,"limit":10,"next_cursor":"3"})"},
          {"/v1/events?cursor=2&page=5&limit=10", 200, 10, "1014", R"({"has_more":true,"limit":10,"next_cursor":"3"})"},
          {"/v1/events?cursor=abc&page=2&limit=10", 200, 10, "1014",
           R"({"has_more":true,"limit":10,"next_cursor":"3"})"},
          {"/v1/events?cursor=&limit=10", 200, 10, "1024", R"({"has_more":true,"limit":10,"next_cursor":"2"})"},
          {"/v1/events?cursor=%2010&limit=10", 200, 10, "1024", R"({"has_more":true,"limit":10,"next_cursor":"2"})"},
          {"/v1/events?envelope=false&cursor=1&limit=25", 200, 25, "1024",
           R"({"has_more":true,"limit":25,"next_cursor":"2"})"},
          {"/v1/events?cursor=2&limit=25", 200, 0, "", R"({"has_more":false,"limit":25,"next_cursor":null})"},
          {"/v1/events?envelope=true&limit=0", 200, 1, "1024", R"({"has_more":true,"limit":1,"next_cursor":"2"})"},
          {"/v1/events?envelope=true&limit=1000", 200, 25, "1024",
           R"({"has_more":false,"limit":200,"next_cursor":null})"},
          {"/v1/events?cursor=9223372036854775807&limit=200", 200, 0, "",
           R"({"has_more":false,"limit":200,"next_cursor":null})"},
          {"/v1/events?cursor=-9223372036854775808&limit=1", 200, 1, "1024",
           R"({"has_more":true,"limit":1,"next_cursor":"2"})"},
          {"/v1/events?page=9223372036854775807&limit=200", 200, 0, ""},
          {"/v1/events?limit=-1", 400},
          {"/v1/events?limit=abc", 400},
          {"/v1/events?envelope=1", 400},
          {"/v1/events?page=1&page=2", 400},
      });
}

TEST_F(DataRoutesTest, EventsListMembersInKeyOrderAndNullDetails) {
  exec("INSERT INTO audit_logs (action, target, details, created_at) VALUES ('RESET', 'ALL', NULL, 5)");
  EXPECT_EQ(get("/v1/events").body, R"([{"action":"RESET","created_at":5,"details":null,"id":1,"target":"ALL"}])");
}

TEST_F(DataRoutesTest, MarkHandledRecordsAndRemovesTheFinding) {
  seed_findings(2);
  struct Case {
    std::string path;
    std::string body;
    int status;
    std::string answer;
  };
  const std::vector<Case> cases{
      {"/v1/findings/f000/handled", R"({"provider":"  aws  ","note":" n "})", 200,
       R"({"provider":"aws","resource_id":"f000","status":"handled"})"},
      {"/v1/findings/f000/handled", R"({"provider":"gcp","note":"second"})", 200,
       R"({"provider":"gcp","resource_id":"f000","status":"handled"})"},
      {"/v1/findings/gone/handled", "{}", 200, R"({"provider":"unknown","resource_id":"gone","status":"handled"})"},
      {"/v1/findings/%20x%20/handled", R"({"provider":"   ","extra":1})", 200,
       R"({"provider":"unknown","resource_id":" x ","status":"handled"})"},
      {"/v1/findings/%20%20/handled", "{}", 400, R"({"error":"resource_id cannot be empty."})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " " + c.body);
    const auto answer = post(c.path, c.body);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, c.answer);
  }
  EXPECT_EQ(post("/v1/findings/f001/handled", "").status, 400);
  EXPECT_EQ(json::parse(get("/v1/findings").body).size(), 1u);
  auto handled = json::parse(get("/v1/findings/handled?limit=1").body).get<std::vector<std::string>>();
  std::sort(handled.begin(), handled.end());
  EXPECT_EQ(handled, (std::vector<std::string>{" x ", "f000", "gone"}));
}

// With the finding's account in the body the mark is that account's finding's alone; the
// answer is the same as without it.
TEST_F(DataRoutesTest, AMarkThatNamesItsAccountRemovesThatAccountsFindingAlone) {
  store::save_scan_results(pool, {{.id = "disk-1", .provider = "GCP", .account_id = "proj-a"},
                                  {.id = "disk-1", .provider = "GCP", .account_id = "proj-b"}});
  const auto answer = post("/v1/findings/disk-1/handled", R"({"provider":"GCP","account_id":"proj-a"})");
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, R"({"provider":"GCP","resource_id":"disk-1","status":"handled"})");
  const auto left = json::parse(get("/v1/findings").body);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0]["account_id"], "proj-b");
  EXPECT_EQ(post("/v1/findings/disk-1/handled", R"({"account_id":7})").status, 422);
}

TEST_F(DataRoutesTest, FailedRemovalOfTheFindingLeavesBothTablesAsTheyWere) {
  seed_findings(1);
  exec("CREATE TRIGGER keep BEFORE DELETE ON scanned_resources BEGIN SELECT RAISE(ABORT, 'kept by trigger'); END");
  const auto answer = post("/v1/findings/f000/handled", "{}");
  EXPECT_EQ(answer.status, 500);
  EXPECT_THAT(answer.body, ::testing::HasSubstr("kept by trigger"));
  EXPECT_EQ(get("/v1/findings/handled").body, "[]");
  EXPECT_EQ(json::parse(get("/v1/findings").body).size(), 1u);
}

TEST_F(DataRoutesTest, ScanHistoryListsFiltersAndDeletes) {
  exec(
      "INSERT INTO scan_history (id, scanned_at, total_waste, resource_count, status, results_json, scan_meta) "
      "VALUES (1, 100, 1.5, 2, 'completed', '[{\"resource_type\":\"v\",\"action_type\":\"DELETE\"}]', "
      "'{\"b\":1,\"a\":2,\"scan_check_failures\":[{\"provider\":\"aws\",\"account\":\"dev\",\"check\":\"x\","
      "\"text\":\"2 resource(s) could not be checked: y\",\"count\":2}]}'), "
      "(2, 300, 0, 0, 'Completed', '{\"x\":1}', 'null'), "
      "(3, 200, 0, 0, 'failed', 'not json', NULL), "
      "(4, 300, 0, 0, 'completed', '[]', 'not json')");
  expect_pages(
      *this, "id",
      {
          {"/v1/scan-history", 200, 4, "4"},
          {"/v1/scan-history?status=%20COMPLETED%20", 200, 3, "4"},
          {"/v1/scan-history?status=completed&cursor=2", 200, 1, "1",
           R"({"has_more":false,"limit":50,"next_cursor":null})"},
          {"/v1/scan-history?status=%20%20", 200, 4, "4"},
          {"/v1/scan-history?status=running", 200, 0, ""},
          {"/v1/scan-history?limit=0&envelope=true", 200, 1, "4", R"({"has_more":true,"limit":1,"next_cursor":"1"})"},
          {"/v1/scan-history?limit=x", 400},
          {"/v1/scan-history?page=abc", 200, 4, "4"},  // not a key of this list: ignored
      });
  // Of equal times the later-stored comes first (id 4 before 2); each summary in key order, with
  // the failure records of its stored summary (none where it keeps none).
  const std::string record =
      R"({"account":"dev","check":"x","count":2,"provider":"aws","text":"2 resource(s) could not be checked: y"})";
  EXPECT_EQ(get("/v1/scan-history?limit=4").body,
            R"([{"check_failures":[],"id":4,"resource_count":0,"results_count":0,"scan_meta":null,"scanned_at":300,)"
            R"("status":"completed","total_waste":0.0},{"check_failures":[],"id":2,"resource_count":0,)"
            R"("results_count":0,"scan_meta":null,"scanned_at":300,"status":"Completed","total_waste":0.0},)"
            R"({"check_failures":[],"id":3,"resource_count":0,"results_count":0,"scan_meta":null,"scanned_at":200,)"
            R"("status":"failed","total_waste":0.0},{"check_failures":[)" +
                record +
                R"(],"id":1,"resource_count":2,"results_count":1,"scan_meta":{"a":2,"b":1,"scan_check_failures":[)" +
                record + R"(]},"scanned_at":100,"status":"completed","total_waste":1.5}])");

  struct Case {
    std::string method;
    std::string path;
    int status;
    std::string answer;  // empty: not compared
  };
  const std::vector<Case> cases{
      {"GET", "/v1/scan-history/1", 200,
       R"({"id":1,"scanned_at":100,"total_waste":1.5,"resource_count":2,"status":"completed",)"
       R"("results":[{"action_type":"DELETE","resource_type":"v"}],"scan_meta":{"a":2,"b":1,"scan_check_failures":[)" +
           record +
           R"(]},"check_failures":[{"provider":"aws","account":"dev","check":"x",)"
           R"("text":"2 resource(s) could not be checked: y","count":2}]})"},
      {"GET", "/v1/scan-history/2", 200,
       R"({"id":2,"scanned_at":300,"total_waste":0.0,"resource_count":0,"status":"Completed","results":{"x":1},)"
       R"("scan_meta":null,"check_failures":[]})"},
      {"GET", "/v1/scan-history/3", 200,
       R"({"id":3,"scanned_at":200,"total_waste":0.0,"resource_count":0,"status":"failed","results":null,)"
       R"("scan_meta":null,"check_failures":[]})"},
      {"GET", "/v1/scan-history/-7", 404, R"({"error":"scan history id not found"})"},
      {"GET", "/v1/scan-history/abc", 400, ""},
      {"GET", "/v1/scan-history/9223372036854775808", 400, ""},
      {"DELETE", "/v1/scan-history/3", 200, R"({"id":3,"status":"deleted"})"},
      {"DELETE", "/v1/scan-history/3", 200, R"({"id":3,"status":"deleted"})"},
      {"GET", "/v1/scan-history/3", 404, R"({"error":"scan history id not found"})"},
      {"DELETE", "/v1/scan-history/abc", 400, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.path);
    const auto answer = server.send(c.method, c.path);
    EXPECT_EQ(answer.status, c.status);
    if (!c.answer.empty()) {
      EXPECT_EQ(answer.body, c.answer);
    }
  }
  EXPECT_EQ(json::parse(get("/v1/scan-history").body).size(), 3u);
}

}  // namespace
