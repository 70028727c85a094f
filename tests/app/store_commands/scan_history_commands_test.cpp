#include "app/store_commands/scan_history_commands.h"

#include <gtest/gtest.h>

#include "core/json/value.h"
#include "tests/app/store_commands/command_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

TEST_F(CommandTest, HistoryIsListedNewestFirstAndDeletedByRow) {
  EXPECT_EQ(call("get_scan_history"), ok("[]"));
  exec(
      "INSERT INTO scan_history (id, scanned_at, total_waste, resource_count, status, results_json, scan_meta) VALUES "
      "(1, 100, 1.5, 1, 'completed', '[{\"id\":\"a\"}]', '{\"scanned_accounts\":[\"AWS (dev)\"]}'), "
      "(2, 300, 0, 0, 'COMPLETED', '[]', '{not json'), "
      "(3, 200, 2.25, 2, 'failed', 'oops', NULL)");
  EXPECT_EQ(call("get_scan_history"),
            ok(R"([{"id":2,"scanned_at":300,"total_waste":0.0,"resource_count":0,"status":"COMPLETED",)"
               R"("results_json":"[]","scan_meta":"{not json","check_failures":[]},)"
               R"({"id":3,"scanned_at":200,"total_waste":2.25,"resource_count":2,"status":"failed",)"
               R"("results_json":"oops","scan_meta":null,"check_failures":[]},)"
               R"({"id":1,"scanned_at":100,"total_waste":1.5,"resource_count":1,"status":"completed",)"
               R"("results_json":"[{\"id\":\"a\"}]","scan_meta":"{\"scanned_accounts\":[\"AWS (dev)\"]}",)"
               R"("check_failures":[]}])"));
  exec(
      "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
      "scanned_at) VALUES ('a', 'AWS', 'r', 't', 'd', 1, 1)");

  EXPECT_EQ(call("delete_scan_history", R"({"id":3})"), ok("null"));
  for (const char* unknown : {R"({"id":3})", R"({"id":-9223372036854775808})", R"({"id":9223372036854775807})"})
    EXPECT_EQ(call("delete_scan_history", unknown), ok("null")) << unknown;
  EXPECT_EQ(rows("SELECT id AS v FROM scan_history ORDER BY id"), "1|2");
  EXPECT_EQ(rows("SELECT COUNT(*) AS v FROM scanned_resources"), "1");

  make_read_only();
  EXPECT_EQ(call("delete_scan_history", R"({"id":1})"),
            refused("error returned from database: (code: 8) attempt to write a readonly database"));
  EXPECT_EQ(rows("SELECT id AS v FROM scan_history ORDER BY id"), "1|2");
}

// The window reads the failure records of each stored scan, and of the newest completed one for
// its results; summaries without them, or holding them in another shape, read as none.
TEST_F(CommandTest, HistoryAndTheLatestScanGiveTheirFailureRecords) {
  EXPECT_EQ(call("get_latest_scan_check_failures"), ok("[]"));
  const std::string records =
      R"([{"account":"dev","check":"aws_ec2_idle","count":2,"provider":"aws","text":"2 resource(s) could not )"
      R"(be checked: i-1: denied; i-2: denied"},{"account":"dev","check":"aws_eip_unused","count":null,)"
      R"("provider":"aws","text":"could not be checked: timed out"}])";
  exec(
      "INSERT INTO scan_history (id, scanned_at, total_waste, resource_count, status, results_json, scan_meta) "
      "VALUES (1, 100, 0, 0, 'completed', '[]', '{\"scan_check_failures\":" +
      records +
      "}'), (2, 200, 0, 0, 'completed', '[]', '{\"scan_check_failures\":7}'), "
      "(3, 300, 0, 0, 'failed', '[]', NULL)");
  const std::string answer = call("get_scan_history").json;
  EXPECT_NE(answer.find(R"("scan_meta":null,"check_failures":[]})"), std::string::npos) << answer;
  EXPECT_NE(answer.find(R"("scan_meta":"{\"scan_check_failures\":7}","check_failures":[]})"), std::string::npos);
  EXPECT_NE(answer.find(R"("check_failures":[{"provider":"aws","account":"dev","check":"aws_ec2_idle",)"
                        R"("text":"2 resource(s) could not be checked: i-1: denied; i-2: denied","count":2},)"
                        R"({"provider":"aws","account":"dev","check":"aws_eip_unused",)"
                        R"("text":"could not be checked: timed out","count":null}]})"),
            std::string::npos)
      << answer;
  // The newest completed scan keeps its records in a shape that is not theirs: none.
  EXPECT_EQ(call("get_latest_scan_check_failures"), ok("[]"));
  exec("DELETE FROM scan_history WHERE id = 2");
  EXPECT_EQ(json::parse(call("get_latest_scan_check_failures").json), json::parse(records));
}

TEST(ScanHistorySummary, CountsTheStoredFindingsAndEmbedsTheSummary) {
  struct Case {
    const char* results_json;
    std::optional<std::string> scan_meta;
    const char* expected_tail;  // results_count and scan_meta as written
  } cases[] = {
      {R"([{"id":"a"},{"id":"a","id":"b"},[1,[2]]])", R"({"b":1,"a":{"d":[true],"c":null}})",
       R"("results_count":3,"scan_meta":{"a":{"c":null,"d":[true]},"b":1},"check_failures":[]})"},
      {"[]", "[1,2]", R"("results_count":0,"scan_meta":[1,2],"check_failures":[]})"},
      {R"({"id":"a"})", "null", R"("results_count":0,"scan_meta":null,"check_failures":[]})"},
      {"not json", "{not json", R"("results_count":0,"scan_meta":null,"check_failures":[]})"},
      {"[1,]", std::nullopt, R"("results_count":0,"scan_meta":null,"check_failures":[]})"},
      {"[1] [2]", " 7 ", R"("results_count":0,"scan_meta":7,"check_failures":[]})"},
      {"", "", R"("results_count":0,"scan_meta":null,"check_failures":[]})"},
  };
  for (const Case& c : cases) {
    store::ScanHistoryItem item{.id = 4,
                                .scanned_at = 99,
                                .total_waste = 0.5,
                                .resource_count = 2,
                                .status = "completed",
                                .results_json = c.results_json,
                                .scan_meta = c.scan_meta};
    EXPECT_EQ(json::to_json(map_scan_history_summary(item)),
              std::string(R"({"id":4,"scanned_at":99,"total_waste":0.5,"resource_count":2,"status":"completed",)") +
                  c.expected_tail)
        << c.results_json;
  }
}

}  // namespace
}  // namespace veydrin::store_commands::testing
