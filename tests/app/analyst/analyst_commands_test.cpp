// The analyst commands through the real dispatcher on a real SQLite file, seeded through the
// store's own save functions at times relative to the fixed clock.
#include <gtest/gtest.h>

#include "app/jobs/attribution.h"
#include "app/store/scan_results.h"
#include "core/json/value.h"
#include "tests/app/analyst/analyst_findings.h"
#include "tests/app/store_commands/command_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

constexpr std::int64_t day = 86'400;

using analyst::testing::finding;

struct AnalystCommandTest : CommandTest {
  AnalystCommandTest() { create_store(); }
  // A completed scan at `now - age`; answers its id.
  std::int64_t save_scan(std::int64_t age, const std::vector<WastedResource>& findings,
                         const std::string& meta = "{}") {
    clock.set(now - age);
    const auto pool = base::open_store(db_path);
    const std::int64_t id = store::save_scan_history(pool, findings, 0, 0, meta);
    clock.set(now);
    return id;
  }
  void save_current(const std::vector<WastedResource>& findings) {
    store::save_scan_results(base::open_store(db_path), findings);
  }
  json::Value answer_of(const std::string& command, const std::string& payload) {
    const Answer answer = call(command, payload);
    EXPECT_TRUE(answer.ok) << answer.json;
    return json::parse(answer.json);
  }
};

TEST_F(AnalystCommandTest, WindowClampsAndRefusedArguments) {
  const struct {
    std::string payload;
    std::int64_t days;
  } cases[] = {{"{}", 30},
               {R"({"windowDays":null})", 30},
               {R"({"windowDays":0})", 1},
               {R"({"windowDays":-5})", 1},
               {R"({"windowDays":400})", 365},
               {R"({"windowDays":7})", 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(answer_of("get_ai_analyst_summary", c.payload)["window_days"], c.days) << c.payload;
    EXPECT_EQ(answer_of("ask_ai_analyst_local", R"({"question":"x")" + std::string(c.payload.size() > 2 ? "," : "") +
                                                    c.payload.substr(1))["window_days"],
              c.days);
  }
  EXPECT_EQ(answer_of("get_ai_analyst_drilldown", R"({"windowDays":1000,"dimension":"p","key":"k"})")["window_days"],
            365);
  for (const auto& [command, payload] : std::vector<std::pair<std::string, std::string>>{
           {"get_ai_analyst_summary", R"({"windowDays":1.5})"},
           {"get_ai_analyst_summary", R"({"windowDays":"7"})"},
           {"get_ai_analyst_summary", R"({"windowDays":9223372036854775808})"},
           {"ask_ai_analyst_local", R"({})"},
           {"ask_ai_analyst_local", R"({"question":3})"},
           {"get_ai_analyst_drilldown", R"({"dimension":"provider"})"}}) {
    EXPECT_FALSE(call(command, payload).ok) << command << payload;
  }
}

TEST_F(AnalystCommandTest, EmptyStoreAndFallback) {
  EXPECT_EQ(
      call("get_ai_analyst_summary", "{}"),
      ok(R"({"window_days":30,"basis":"empty","latest_scan_id":null,"latest_scan_at":null,)"
         R"("scan_count_in_window":0,"total_monthly_waste":0.0,"total_findings":0,"previous_scan_id":null,)"
         R"("previous_scan_at":null,"previous_total_monthly_waste":null,"previous_total_findings":null,)"
         R"("delta_monthly_waste":null,"delta_findings":null,"scanned_accounts":[],"accounts":[],)"
         R"("providers":[],"resource_types":[],"notes":["Run a scan to populate AI Analyst with local findings.",)"
         R"("No findings are available in the selected analyst window yet."]})"));
  EXPECT_EQ(answer_of("get_ai_analyst_drilldown", R"({"dimension":"provider","key":"aws"})")["notes"],
            json::parse("[]"));
  // An old completed scan and a failed one in the window are not sources.
  save_scan(40 * day, {finding("old", "aws", "Volume", 1)});
  exec("UPDATE scan_history SET status = 'failed' WHERE id = " + std::to_string(save_scan(day, {})));
  save_current({finding("c1", "AWS", "Volume", 3), finding("c2", "gcp", "Disk", 1)});
  const auto summary = answer_of("get_ai_analyst_summary", "{}");
  EXPECT_EQ(summary["basis"], "current_findings_fallback");
  EXPECT_EQ(summary["scan_count_in_window"], 0);
  EXPECT_EQ(summary["providers"][0]["key"], "aws");
  EXPECT_EQ(summary["accounts"], json::parse("[]"));
  EXPECT_EQ(summary["notes"], json::parse(R"(["No completed historical scan was found in the selected window. )"
                                          R"(Showing the current findings table instead."])"));
  const auto drill = answer_of("get_ai_analyst_drilldown", R"({"dimension":" Provider ","key":" aws "})");
  EXPECT_EQ(drill["dimension"], "provider");
  EXPECT_EQ(drill["selected_label"], "AWS");
  EXPECT_EQ(drill["latest_scan_id"], json::Value());
  EXPECT_EQ(drill["notes"], json::parse(R"(["No completed historical scan was found in the selected window. )"
                                        R"(Showing current findings."])"));
}

TEST_F(AnalystCommandTest, LatestAndPreviousScansWithAttribution) {
  const auto aws = finding("i-1", "AWS", "Volume", 10), gcp = finding("g-1", "gcp", "Disk", 4);
  jobs::AttributionMap attribution;
  attribution[jobs::resource_attribution_key(aws)] = {"ACC-1", "Prod"};
  const std::string meta = R"j({"scanned_accounts":[" AWS (prod) ","AWS (prod)"],"resource_attribution":)j" +
                           json::to_json(attribution) + "}";
  save_scan(3 * day, {finding("x", "aws", "Volume", 99)});
  const std::int64_t previous = save_scan(2 * day, {aws}, meta);
  const std::int64_t latest = save_scan(day, {aws, gcp, finding("n", "gcp", "Disk", -2)}, meta);
  exec("UPDATE scan_history SET status = 'Completed' WHERE id = " + std::to_string(latest));

  auto summary = answer_of("get_ai_analyst_summary", R"({"windowDays":7})");
  EXPECT_EQ(summary["latest_scan_id"], latest);
  EXPECT_EQ(summary["latest_scan_at"], now - day);
  EXPECT_EQ(summary["previous_scan_id"], previous);
  EXPECT_EQ(summary["scan_count_in_window"], 3);
  EXPECT_EQ(summary["total_monthly_waste"], 14.0);
  EXPECT_EQ(summary["delta_monthly_waste"], 4.0);
  EXPECT_EQ(summary["delta_findings"], 2);
  EXPECT_EQ(summary["scanned_accounts"], json::parse(R"j(["AWS (prod)"])j"));
  EXPECT_EQ(json::dump(summary["accounts"]),
            R"([{"delta_findings":0,"delta_monthly_waste":0.0,"estimated_monthly_waste":10.0,"findings":1,)"
            R"("key":"ACC-1","label":"Prod","share_pct":71.42857142857143}])");
  EXPECT_EQ(summary["providers"][0]["label"], "AWS");
  EXPECT_EQ(summary["providers"][1]["delta_findings"], json::Value());  // gcp is new in this scan
  EXPECT_EQ(answer_of("ask_ai_analyst_local", R"({"question":"what changed?","windowDays":7})")["summary"],
            "Compared with the previous scan, estimated monthly waste increased by $4.00 and findings changed by 2.");
  const auto drill = answer_of("get_ai_analyst_drilldown", R"({"windowDays":7,"dimension":"account","key":"ACC-1"})");
  EXPECT_EQ(drill["selected_label"], "Prod");
  EXPECT_EQ(drill["rows"][0]["resource_id"], "i-1");

  // Unreadable stored findings: the newest gives a parse note, the previous leaves deltas unknown.
  exec("UPDATE scan_history SET results_json = 'not json' WHERE id = " + std::to_string(previous));
  summary = answer_of("get_ai_analyst_summary", R"({"windowDays":7})");
  EXPECT_EQ(summary["previous_scan_id"], previous);
  EXPECT_EQ(summary["previous_total_findings"], json::Value());
  EXPECT_EQ(summary["delta_monthly_waste"], json::Value());
  EXPECT_EQ(summary["providers"][0]["delta_findings"], json::Value());
  EXPECT_EQ(answer_of("ask_ai_analyst_local", R"({"question":"trend","windowDays":7})")["summary"],
            "The previous completed scan's findings could not be read, so no delta can be calculated yet.");
  exec("UPDATE scan_history SET results_json = '[{\"id\":1}]' WHERE id = " + std::to_string(latest));
  summary = answer_of("get_ai_analyst_summary", R"({"windowDays":7})");
  EXPECT_EQ(summary["latest_scan_id"], latest);
  EXPECT_EQ(summary["total_findings"], 0);
  ASSERT_EQ(summary["notes"].size(), 2u);
  EXPECT_EQ(summary["notes"][0].get<std::string>().rfind("Stored scan payload could not be fully parsed: ", 0), 0u);
  EXPECT_EQ(summary["notes"][1], "No findings are available in the selected analyst window yet.");
}

TEST_F(AnalystCommandTest, StoreFailureIsTheCommandsError) {
  exec("DROP TABLE scan_history");
  exec("CREATE TABLE scan_history (id TEXT)");
  for (const char* command : {"get_ai_analyst_summary", "ask_ai_analyst_local"}) {
    const Answer history = call("get_scan_history");
    ASSERT_FALSE(history.ok);
    EXPECT_EQ(call(command, R"({"question":"x"})"), history) << command;
  }
}

}  // namespace
}  // namespace veydrin::store_commands::testing
