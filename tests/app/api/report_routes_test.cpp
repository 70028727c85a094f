// Report files and the governance reports on the real server, over a real SQLite file seeded
// with history rows of every kind the reports must tell apart.
#include "app/api/report_routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/store/store.h"
#include "core/json/value.h"
#include "tests/app/api/api_test_server.h"
#include "tests/support/child_process.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;
using ::testing::HasSubstr;

// Each test gets its own server and a second connection pool on the same database file, so rows
// written straight into SQLite are what the routes then read. Member order matters: the pool opens
// a path that the server provides, so the server must be constructed first, and it is destroyed
// last.
struct ReportRoutesTest : ::testing::Test {
  vt::ApiTestServer server;
  store::StorePool pool = base::open_store(server.data_dir() / "vdn_pro.db");
  // Read once per test, so the seeded ages and the timestamp expected in a report's filename come
  // from the same second.
  std::int64_t now = base::now_unix_ts();

  net::Response get(std::string_view path) { return server.send("GET", path); }
  net::Response post(std::string_view path, std::string body) {
    return server.send("POST", path, std::move(body), vt::api_json_headers);
  }
  // Runs raw SQL on a connection borrowed for this one statement, which lets a test store values
  // that the store's own functions might not write.
  void exec(const std::string& sql) { pool.acquire()->exec(sql.c_str()); }

  // Rows: 1 latest completed (K8s, AI, text and negative costs, awkward texts), 2 "COMPLETED" a
  // day and an hour older, 3 failed, 4 whose findings are not an array, 5 old and completed.
  void seed_history() {
    // The raw strings use the delimiter j because the data itself contains a parenthesis followed
    // by a quote, as in "(EKS)", which would end a plain raw string. Costs come as text "12.5",
    // negative -5, 7 and 1.005. They add up to 15.505, deliberately not the 20.5 stored as row 1's
    // total, so a report shows which of the two it used.
    const std::string findings =
        R"j([{"id":"prod/pool-a","provider":"aws","region":"us-east-1","resource_type":"K8s NodeGroup (EKS)",)j"
        R"j("details":"","estimated_monthly_cost":"12.5","action_type":"RIGHTSIZE"},)j"
        R"j({"id":"pv-1","provider":"aws","region":"r","resource_type":"K8s Orphan PV (EKS)",)j"
        R"j("details":"in cluster 'blue'","estimated_monthly_cost":-5,"action_type":"DELETE"},)j"
        R"j({"id":"gpu0","provider":"ai-runtime","region":"local","resource_type":"AI Idle GPU",)j"
        R"j("details":"","estimated_monthly_cost":7,"action_type":"RIGHTSIZE"},)j"
        R"j({"id":"=cmd|x","provider":"a,b \"q\"","region":"line\nfeed","resource_type":"Disk (gp2) \\ x",)j"
        R"j("details":"","estimated_monthly_cost":1.005,"action_type":"DELETE"}])j";
    std::string quoted;  // as an SQL literal's inside
    // Doubles apostrophes, so 'blue' becomes ''blue'' and does not end the SQL literal.
    // Backslashes have no meaning in SQLite literals, so the JSON escapes pass through unchanged.
    for (const char c : findings) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    // Ages decide which row a report picks and which windows hold it: 60 s, 25 h, 120 s, 180 s and
    // 200 days for rows 1 to 5. Row 2 lies just outside a one-day window, and row 5 outside a
    // 90-day one.
    exec(
        "INSERT INTO scan_history (id, scanned_at, total_waste, resource_count, status, results_json, scan_meta) "
        "VALUES (1, " +
        std::to_string(now - 60) + ", 20.5, 4, 'completed', '" + quoted +
        "', NULL), "
        "(2, " +
        std::to_string(now - 86400 - 3600) + ", 7, 4, 'COMPLETED', '" + quoted +
        "', NULL), "
        "(3, " +
        std::to_string(now - 120) + ", 1, 4, 'failed', '" + quoted +
        "', NULL), "
        "(4, " +
        std::to_string(now - 180) +
        ", 3, 0, 'completed', '{\"x\":1}', NULL), "
        "(5, " +
        std::to_string(now - 200 * 86400) + ", 3, 4, 'completed', '" + quoted + "', NULL)");
  }
};

TEST_F(ReportRoutesTest, GeneratesListsDescribesAndDownloadsEachForm) {
  seed_history();
  struct Case {
    std::string body;
    int status;
    std::string format;
    // Read for status 200 alone; refused cases leave it empty.
    std::optional<std::int64_t> history_id;
  };
  // The format is trimmed and matched in any case, and null means the default, but an empty string
  // is refused. A bad value is 400, an unknown history id 404, a wrong JSON type 422, and an
  // unknown member is ignored. Order matters: the accepted cases become made[0] to made[3], which
  // later checks use by index.
  const std::vector<Case> cases{
      {"{}", 200, "json", 1},
      {R"({"format":" PDF ","scan_history_id":2})", 200, "pdf", 2},
      {R"({"format":"csv","scan_history_id":4,"include_esg":false,"other":1})", 200, "csv", 4},
      {R"({"format":null})", 200, "json", 1},
      {R"({"format":"xml"})", 400, "", {}},
      {R"({"format":""})", 400, "", {}},
      {R"({"scan_history_id":99})", 404, "", {}},
      {R"({"format":1})", 422, "", {}},
  };
  std::vector<json::Value> made;
  for (const auto& c : cases) {
    const auto answer = post("/v1/reports/generate", c.body);
    // Stops the test on a mismatch, because a missing record would shift or overrun the indexes
    // into made.
    ASSERT_EQ(answer.status, c.status) << c.body << " " << answer.body;
    if (c.status != 200) continue;
    const auto record = json::parse(answer.body);
    EXPECT_EQ(record.at("format"), c.format);
    EXPECT_EQ(record.at("scan_history_id"), *c.history_id);
    EXPECT_EQ(answer.body.substr(0, 14), R"({"report_id":")");  // declared order
    made.push_back(record);
  }
  EXPECT_EQ(post("/v1/reports/generate", R"({"format":"xml"})").body,
            R"({"error":"format must be one of: json, csv, pdf."})");
  EXPECT_EQ(post("/v1/reports/generate", R"({"scan_history_id":99})").body, R"({"error":"scan history id not found"})");

  // The JSON report of the latest completed row: its own total and status, its K8s plan.
  const auto& latest = made[0];
  const std::string id = latest.at("report_id");
  const std::string filename = latest.at("filename");
  // The name carries the scan's time, not the time of generation, then the first eight characters
  // of the report id.
  EXPECT_EQ(filename, "vdn-report-" + std::to_string(now - 60) + "-" + id.substr(0, 8) + ".json");
  const auto download = get("/v1/reports/" + id + "/download");
  ASSERT_EQ(download.status, 200);
  EXPECT_EQ(download.header("Content-Type"), "application/json");
  EXPECT_EQ(download.header("Content-Disposition"), "attachment; filename=\"" + filename + "\"");
  EXPECT_EQ(download.body.size(), latest.at("size_bytes").get<std::size_t>());
  const auto document = json::parse(download.body);
  EXPECT_EQ(document.at("total_waste"), 20.5);
  // Derived from the stored total, 20.5 * 0.42, and not from the sum of the findings. The
  // comparison is exact, so the route has to do the same multiplication.
  EXPECT_EQ(document.at("estimated_co2e_kg_monthly"), 20.5 * 0.42);
  EXPECT_EQ(document.at("findings").size(), 4u);
  EXPECT_EQ(document.at("k8s_action_plan").size(), 2u);
  // The plan is not ordered by falling waste: the volume's action comes first with 0.0, its cost
  // of -5 counting as nothing, and the node group's follows with the text "12.5" read as a number.
  EXPECT_EQ(document.at("k8s_action_plan")[0].at("action_key"), "cleanup_orphan_pv");
  EXPECT_EQ(document.at("k8s_action_plan")[0].at("estimated_monthly_waste"), 0.0);
  EXPECT_EQ(document.at("k8s_action_plan")[1].at("estimated_monthly_waste"), 12.5);
  // The file is indented by two spaces and its findings have sorted keys: action_type leads here,
  // though the seeded objects begin with id.
  EXPECT_THAT(download.body, HasSubstr("\n  \"findings\": [\n    {\n      \"action_type\""));

  // The row whose findings are not an array: no findings, its own total, no ESG block.
  const auto csv = get("/v1/reports/" + made[2].at("report_id").get<std::string>() + "/download");
  EXPECT_EQ(csv.header("Content-Type"), "text/csv");
  // With no findings, the CSV is still its header line with a closing newline, not an empty body.
  EXPECT_EQ(csv.body, "provider,resource_id,name,resource_type,region,estimated_monthly_cost,currency\n");

  const auto pdf = get("/v1/reports/" + made[1].at("report_id").get<std::string>() + "/download");
  EXPECT_EQ(pdf.header("Content-Type"), "application/pdf");
  EXPECT_THAT(pdf.body, HasSubstr("(Scan history ID: 2) Tj"));
  EXPECT_THAT(pdf.body, HasSubstr("(Potential Monthly Savings: $7.00) Tj"));
  // PDF strings need parentheses and backslashes escaped, while quotes stay as they are. The cost
  // prints as $1.00 because the double nearest to 1.005 lies slightly below it.
  EXPECT_THAT(pdf.body, HasSubstr("(- a,b \"q\" | Disk \\(gp2\\) \\\\ x | $1.00) Tj"));

  EXPECT_EQ(json::parse(get("/v1/reports/" + id).body), latest);
  EXPECT_EQ(get("/v1/reports/" + id).body.substr(0, 14), R"({"report_id":")");
  for (const std::string path : {"/v1/reports/nope", "/v1/reports/nope/download"}) {
    EXPECT_EQ(get(path).status, 404);
    EXPECT_EQ(get(path).body, R"({"error":"report id not found"})");
  }
  std::string upper = id;
  // The cast keeps toupper defined where char is signed. The lookup that follows shows that report
  // ids are matched in their exact case.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(get("/v1/reports/" + upper).status, 404);

  const auto listed = [&](std::string_view query) { return json::parse(get("/v1/reports" + std::string(query)).body); };
  // Four accepted requests, four records: the refused ones registered nothing.
  EXPECT_EQ(listed("").size(), 4u);
  EXPECT_EQ(listed("?format=%20CSV%20").size(), 1u);
  // Unlike generation, the list answers an unknown format with an empty array, and an empty format
  // means no filter.
  EXPECT_EQ(listed("?format=docx"), json::Value::array());
  EXPECT_EQ(listed("?format=").size(), 4u);
  // A limit of 0 is raised to 1, whereas a negative one is refused with 400 below.
  EXPECT_EQ(listed("?limit=0").size(), 1u);
  const auto first_page = listed("?limit=3&envelope=true");
  EXPECT_EQ(first_page.at("items").size(), 3u);
  // The cursor is the offset of the next item, sent as a string: three of four items are out, so
  // it is "3".
  EXPECT_EQ(first_page.at("page"), json::parse(R"({"has_more":true,"limit":3,"next_cursor":"3"})"));
  // Giving a cursor is enough to get the envelope, even without envelope=true.
  const auto second_page = listed("?limit=3&cursor=3");
  EXPECT_EQ(second_page.at("items").size(), 1u);
  EXPECT_EQ(second_page.at("page").at("has_more"), false);
  EXPECT_EQ(get("/v1/reports?limit=-1").status, 400);
  EXPECT_EQ(get("/v1/reports?page=abc").body, get("/v1/reports").body);      // not a key of this list: ignored
  EXPECT_THAT(get("/v1/reports").body, HasSubstr(R"([{"content_type":")"));  // list items in key order

  // A file removed behind the table's back: still listed and described, download fails.
  std::filesystem::remove(server.state().reports_dir / filename);
  EXPECT_EQ(get("/v1/reports/" + id).status, 200);
  const auto gone = get("/v1/reports/" + id + "/download");
  EXPECT_EQ(gone.status, 500);
  EXPECT_THAT(gone.body, HasSubstr("No such file"));
}

TEST_F(ReportRoutesTest, CurrentFindingsWhenNoScanWasRecorded) {
  // Stores current findings without adding a history row, so generation has no scan to refer to.
  store::save_scan_results(pool, {{.id = "a",
                                   .provider = "aws",
                                   .region = "r",
                                   .resource_type = "EBS",
                                   .details = "",
                                   .estimated_monthly_cost = 2.5},
                                  {.id = "b",
                                   .provider = "Kubernetes",
                                   .region = "r",
                                   .resource_type = "Volume",
                                   .details = "",
                                   .estimated_monthly_cost = 1}});
  const auto record = json::parse(post("/v1/reports/generate", R"({"include_esg":false})").body);
  EXPECT_TRUE(record.at("scan_history_id").is_null());
  EXPECT_EQ(record.at("include_esg"), false);
  const auto document = json::parse(get("/v1/reports/" + record.at("report_id").get<std::string>() + "/download").body);
  EXPECT_EQ(document.at("scan_status"), "current");
  // There is no stored total here, so it is the sum of the costs, 2.5 + 1.
  EXPECT_EQ(document.at("total_waste"), 3.5);
  // Leaving out ESG keeps the member and sets it to null.
  EXPECT_TRUE(document.at("estimated_co2e_kg_monthly").is_null());
  EXPECT_EQ(document.at("findings").size(), 2u);

  // The K8s findings: provider "Kubernetes" whatever its type, others by their type.
  EXPECT_THAT(get("/v1/k8s/findings").body,
              ::testing::StartsWith(R"([{"id":"b","provider":"Kubernetes","region":"r","resource_type":"Volume")"));
  EXPECT_EQ(json::parse(get("/v1/k8s/findings").body).size(), 1u);
}

TEST_F(ReportRoutesTest, MissingReportsFolderFailsAndRegistersNothing) {
  std::filesystem::remove_all(server.state().reports_dir);
  const auto answer = post("/v1/reports/generate", R"({"format":"pdf"})");
  EXPECT_EQ(answer.status, 500);
  EXPECT_THAT(answer.body, HasSubstr("No such file or directory"));
  EXPECT_EQ(get("/v1/reports").body, "[]");
  // The failed attempt must not recreate the folder either.
  EXPECT_FALSE(std::filesystem::exists(server.state().reports_dir));
}

TEST_F(ReportRoutesTest, GovernanceReportsOverTheHistory) {
  seed_history();
  // Returns the parsed answer with its top-level keys. It uses EXPECT because ASSERT cannot return
  // from a lambda that yields a value. Parsing loses the declared order, so callers compare the
  // keys unordered.
  const auto keys_of = [&](std::string_view path) {
    const auto answer = get(path);
    EXPECT_EQ(answer.status, 200) << path << answer.body;
    std::vector<std::string> keys;
    // Typed records: keys in declared order, read from the text rather than the sorted value.
    const auto value = json::parse(answer.body);
    for (const auto& [key, item] : value.items()) keys.push_back(key);
    return std::pair{value, keys};
  };
  const auto [trend, trend_keys] = keys_of("/v1/reports/trend?window_days=5");
  // These windows are clamped, not refused: 5 becomes 7 and 1000 becomes 90, with 30 as the
  // default.
  EXPECT_EQ(trend.at("window_days"), 7);
  EXPECT_THAT(trend_keys, ::testing::UnorderedElementsAre("generated_at", "window_days", "window_start_ts",
                                                          "window_end_ts", "daily"));
  const auto [taxonomy, taxonomy_keys] = keys_of("/v1/reports/error-taxonomy?window_days=1000");
  EXPECT_EQ(taxonomy.at("window_days"), 90);
  EXPECT_THAT(taxonomy_keys, ::testing::UnorderedElementsAre("generated_at", "window_days", "window_start_ts",
                                                             "window_end_ts", "error_taxonomy"));
  const auto [overview, overview_keys] = keys_of("/v1/reports/overview?other=1");
  EXPECT_EQ(overview.at("window_days"), 30);
  EXPECT_TRUE(overview.contains("scorecard"));
  EXPECT_THAT(get("/v1/reports/trend").body, ::testing::StartsWith(R"({"generated_at":)"));

  // Rows 1 and 2 count (completed in any case, inside the window); 3 failed, 4 no array, 5 old.
  const auto k8s = json::parse(get("/v1/reports/k8s-governance?window_days=%2B10").body);
  EXPECT_EQ(k8s.at("window_days"), 10);
  // Two K8s findings in each of the two counted rows. Their waste is 2 * 12.5 = 25, as the -5 adds
  // nothing.
  EXPECT_EQ(k8s.at("total_findings"), 4);
  EXPECT_EQ(k8s.at("total_estimated_monthly_waste"), 25.0);
  // The cluster is the part of "prod/pool-a" before the slash.
  EXPECT_EQ(k8s.at("cluster_summary")[0].at("cluster"), "prod");
  // This window reaches back past 200 days, so row 5 adds its two findings to the four.
  EXPECT_EQ(json::parse(get("/v1/reports/k8s-governance?window_days=1000").body).at("total_findings"), 6);
  const auto plan = get("/v1/reports/k8s-action-plan?window_days=0");
  EXPECT_THAT(plan.body, ::testing::StartsWith(R"({"generated_at":)"));
  EXPECT_EQ(json::parse(plan.body).at("window_days"), 1);
  // The window of 0 became one day, which leaves out row 2 at 25 hours and keeps row 1's two
  // findings.
  EXPECT_EQ(json::parse(plan.body).at("total_findings"), 2);
  EXPECT_FALSE(json::parse(plan.body).contains("categories"));

  const auto ai = json::parse(get("/v1/reports/ai-governance").body);
  // One GPU finding from each of rows 1 and 2, at 7 apiece.
  EXPECT_EQ(ai.at("total_findings"), 2);
  EXPECT_EQ(ai.at("total_estimated_monthly_waste"), 14.0);
  EXPECT_EQ(ai.at("categories")[0].at("category"), "idle_gpu");

  // Out-of-range numbers are clamped, but text that is no number, an empty value, a repeated key
  // and a lone sign are refused.
  for (const std::string path :
       {"/v1/reports/overview?window_days=x", "/v1/reports/trend?window_days=",
        "/v1/reports/ai-governance?window_days=1&window_days=2", "/v1/reports/k8s-governance?window_days=-"}) {
    const auto refused = get(path);
    EXPECT_EQ(refused.status, 400) << path;
    EXPECT_THAT(refused.body, ::testing::StartsWith("Failed to deserialize query string: ")) << path;
  }
}

TEST_F(ReportRoutesTest, UnreadableLifecycleRecordsStillAnswerTheOverview) {
  seed_history();
  exec(
      "INSERT INTO finding_lifecycle (resource_id, provider, status, created_at, updated_at) "
      "VALUES ('r1', 'aws', 'closed', 'soon', 1)");
  const auto answer = get("/v1/reports/overview");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const auto stats = json::parse(answer.body);
  // The table holds a row, yet the count is 0: the text 'soon' in created_at makes the lifecycle
  // figures fall back to zero instead of failing the report.
  EXPECT_EQ(stats.at("scorecard").at("lifecycle_total"), 0);
  // Runs count whatever their status, so rows 1 to 4 are in; row 5 is older than the default 30
  // days.
  EXPECT_EQ(stats.at("scorecard").at("scan_runs"), 4);
}

}  // namespace
