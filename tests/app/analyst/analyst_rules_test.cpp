// The analyst's store-free rules: bucket keys, breakdown order, drill-down selection, intents
// and answer sentences.
#include <gtest/gtest.h>

#include <limits>

#include "app/analyst/analyst_drilldown.h"
#include "app/analyst/analyst_questions.h"
#include "app/analyst/analyst_summary.h"
#include "core/json/codec.h"
#include "tests/app/analyst/analyst_findings.h"

namespace veydrin::analyst {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();

using testing::finding;

TEST(NormalizeBucketKey, Table) {
  const struct {
    std::string in, out;
  } cases[] = {
      {" Amazon Web Services (AWS) ", "amazon_web_services__aws"},
      {"EC2 / Volume", "ec2___volume"},
      {"Prod Team", "prod_team"},
      {"\u3000Prod\u3000", "prod"},  // ideographic space is white space
      {"İx", "i_x"},                 // lower-cases to i + combining dot: longer, then one "_" per character
      {"Straße", "stra_e"},
      {"__a__b__", "a__b"},
      {"***", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_ai_bucket_key(c.in), c.out) << c.in;
}

TEST(BucketOf, KeysAndLabels) {
  jobs::AttributionMap attribution;
  const auto a = finding("a", "aws", "Volume", 1), b = finding("b", "aws", "Volume", 1),
             c = finding("c", "aws", "Volume", 1), d = finding("d", "aws", "Volume", 1);
  attribution[jobs::resource_attribution_key(a)] = {"ACC-1", ""};
  attribution[jobs::resource_attribution_key(b)] = {"", "Prod Team"};
  attribution[jobs::resource_attribution_key(c)] = {"", "***"};
  const struct {
    Dimension dimension;
    WastedResource finding;
    std::optional<std::string> key, label;
  } cases[] = {
      {Dimension::Account, a, "ACC-1", "ACC-1"},
      {Dimension::Account, b, "prod_team", "Prod Team"},
      {Dimension::Account, c, "unknown", "***"},
      {Dimension::Account, d, std::nullopt, std::nullopt},
      {Dimension::Provider, finding("x", " AWS ", "t", 1), "aws", "AWS"},
      {Dimension::Provider, finding("x", "§§", "t", 1), "unknown", "§§"},
      {Dimension::Provider, finding("x", "  ", "t", 1), std::nullopt, std::nullopt},
      {Dimension::ResourceType, finding("x", "p", "EC2 / Volume", 1), "ec2___volume", "EC2 / Volume"},
  };
  for (const auto& c : cases) {
    const auto bucket = bucket_of(c.dimension, c.finding, attribution);
    EXPECT_EQ(bucket ? std::optional(bucket->key) : std::nullopt, c.key) << c.finding.id;
    EXPECT_EQ(bucket ? std::optional(bucket->label) : std::nullopt, c.label) << c.finding.id;
  }
}

std::string order_of(const std::vector<AiAnalystBreakdownRow>& rows) {
  std::string out;
  for (const auto& row : rows) out += row.label + ",";
  return out;
}

TEST(BreakdownRows, OrderSharesAndDeltas) {
  BucketMap current{{"b", {"b", 10, 2}},  {"a", {"a", 10, 3}},      {"z", {"z", 12, 1}},       {"n", {"n", nan, 9}},
                    {"m", {"m", nan, 1}}, {"beta", {"beta", 5, 1}}, {"alpha", {"Alpha", 5, 1}}};
  const BucketMap previous{{"a", {"a", 4, 5}}, {"gone", {"gone", 1, 1}}};
  const auto rows = build_ai_breakdown_rows(current, &previous, 50);
  EXPECT_EQ(order_of(rows), "z,a,b,Alpha,beta,n,m,");
  EXPECT_DOUBLE_EQ(rows[0].share_pct, 24);
  EXPECT_EQ(rows[1].delta_monthly_waste, 6);
  EXPECT_EQ(rows[1].delta_findings, -2);
  EXPECT_EQ(rows[0].delta_findings, std::nullopt);
  EXPECT_EQ(build_ai_breakdown_rows({{"x", {"x", 0, 1}}}, nullptr, 0)[0].share_pct, 0);
}

TEST(Summary, TotalsBucketsAndNullsInJson) {
  const auto summary = compute_ai_analyst_summary(
      7, "latest_scan_in_window", 3, 100, 2, 90, std::vector<WastedResource>{}, 2, {"A"},
      {finding("1", "AWS", "Volume", 5), finding("2", " aws", "volume", -5), finding("3", " ", "Volume", nan)}, {},
      jobs::AttributionMap{}, {});
  EXPECT_EQ(summary.total_findings, 3);
  EXPECT_EQ(summary.total_monthly_waste, 5);
  EXPECT_EQ(summary.previous_total_monthly_waste, 0);
  EXPECT_EQ(summary.delta_findings, 3);
  ASSERT_EQ(summary.providers.size(), 1u);
  EXPECT_EQ(summary.providers[0].label, "AWS");
  EXPECT_EQ(summary.providers[0].findings, 2);
  EXPECT_EQ(summary.providers[0].delta_findings, std::nullopt);  // the previous scan had no buckets
  EXPECT_EQ(summary.resource_types[0].findings, 3);
  const auto none = compute_ai_analyst_summary(30, "empty", {}, {}, {}, {}, {}, 0, {}, {}, {}, {}, {"first"});
  EXPECT_EQ(
      json::to_json(none),
      R"({"window_days":30,"basis":"empty","latest_scan_id":null,"latest_scan_at":null,)"
      R"("scan_count_in_window":0,"total_monthly_waste":0.0,"total_findings":0,"previous_scan_id":null,)"
      R"("previous_scan_at":null,"previous_total_monthly_waste":null,"previous_total_findings":null,)"
      R"("delta_monthly_waste":null,"delta_findings":null,"scanned_accounts":[],"accounts":[],"providers":[],)"
      R"("resource_types":[],"notes":["first","No findings are available in the selected analyst window yet."]})");
}

TEST(Drilldown, SelectionSortAndLabels) {
  AiAnalystSource source{.history_id = 4, .scanned_at = 50, .basis = "latest_scan_in_window"};
  source.findings = {finding("r2", "aws", "Volume", 10),   finding("r1", "aws", "Volume", 10),
                     finding("r0", "azure", "Volume", 10), finding("neg", " AWS ", "Disk", -5),
                     finding("big", "aws", "Disk", 20),    finding("odd", "§§", "Disk", 1),
                     finding("nan", "aws", "Disk", nan)};
  source.attribution[jobs::resource_attribution_key(source.findings[4])] = {"ACC-1", "Prod"};
  source.attribution[jobs::resource_attribution_key(source.findings[0])] = {"", "Team B"};
  const struct {
    std::string dimension, key, label, ids;
    double total;
  } cases[] = {
      {"provider", "aws", "aws", "big,r1,r2,neg,nan,", 40},
      {"provider", "AWS", "AWS", "", 0},
      {"provider", "unknown", "§§", "odd,", 1},
      {"resource_type", "volume", "Volume", "r1,r2,r0,", 30},
      {"account", "ACC-1", "Prod", "big,", 20},
      {"account", "team_b", "Team B", "r2,", 10},
      {"region", "r", "r", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dimension + " " + c.key);
    const auto response = drill_into(7, source, c.dimension, c.key);
    std::string ids;
    for (const auto& row : response.rows) ids += row.resource_id + ",";
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(response.selected_label, c.label);
    EXPECT_EQ(response.total_monthly_waste, c.total);
  }
  const auto account = drill_into(7, source, "account", "ACC-1");
  EXPECT_EQ(json::to_json(account.rows[0]),
            R"({"account_id":"ACC-1","account_name":"Prod","provider":"aws","region":"r","resource_type":"Disk",)"
            R"("resource_id":"big","details":"d","action_type":"DELETE","estimated_monthly_waste":20.0})");
}

TEST(Questions, IntentTable) {
  const struct {
    std::string question, intent;
  } cases[] = {
      {"  How did WASTE change?  ", "waste_delta"},
      {"Which cloud vendor costs the most?", "top_provider"},
      {"Top subscription", "top_account"},
      {"Which instance type is largest?", "top_resource_type"},
      {"What is the top resource?", "top_resource_type"},
      {"Who is highest?", "top_provider"},
      {"Which provider changed most?", "waste_delta"},
      {"Please stop", "top_provider"},
      {"Show me everything", "overview"},
      {" \u3000 ", "overview"},
      {"", "overview"},
  };
  for (const auto& c : cases) EXPECT_EQ(question_intent(c.question), c.intent) << c.question;
}

AiAnalystBreakdownRow row(std::string label, double waste, std::int64_t findings, double share) {
  return {.key = label, .label = label, .estimated_monthly_waste = waste, .findings = findings, .share_pct = share};
}

TEST(Questions, AnswerSentences) {
  AiAnalystSummary summary{.window_days = 1,
                           .basis = "latest_scan_in_window",
                           .total_monthly_waste = 12.345,
                           .total_findings = 4,
                           .notes = {"n"}};
  summary.providers = {row("AWS", 10.005, 3, 81.04), row("GCP", 2, 1, 16.2), row("c", 0, 1, 0), row("d", 0, 1, 0)};
  const auto text_of = [&](const std::string& q) { return answer_local_question(q, 1, summary).summary; };
  EXPECT_EQ(text_of("hello"),
            "The current 1-day local view shows $12.35/month across 4 finding(s). AWS is the largest provider bucket "
            "right now.");
  EXPECT_EQ(
      text_of("top provider"),
      "In the last 1 days, AWS is the top provider at $10.01/month across 3 finding(s), representing 81.0% of the "
      "current waste view.");
  EXPECT_EQ(text_of("trend"),
            "There is no earlier completed scan in the selected window, so no delta can be calculated yet.");
  summary.previous_scan_id = 9;
  EXPECT_EQ(text_of("trend"),
            "The previous completed scan's findings could not be read, so no delta can be calculated yet.");
  summary.delta_monthly_waste = -12.346;
  summary.delta_findings = -3;
  EXPECT_EQ(text_of("trend"),
            "Compared with the previous scan, estimated monthly waste decreased by $12.35 and findings changed by -3.");
  summary.delta_monthly_waste = 0;
  summary.delta_findings = 0;
  EXPECT_EQ(text_of("trend"),
            "Compared with the previous scan, estimated monthly waste held steady by $0.00 and findings changed by 0.");

  const auto top = answer_local_question("top provider", 1, summary);
  EXPECT_EQ(top.headline, "Top provider: AWS");
  EXPECT_EQ(top.highlights.size(), 3u);
  EXPECT_EQ(top.highlights[2].label, "c");
  EXPECT_EQ(top.basis, summary.basis);
  EXPECT_EQ(top.notes, summary.notes);
  EXPECT_EQ(top.follow_up_suggestions[0], "Show the top providers in the same window.");
  const auto no_account = answer_local_question("which account", 1, summary);
  EXPECT_EQ(no_account.headline, "No account data yet");
  EXPECT_EQ(no_account.summary,
            "No account-level attribution is available yet. Run a scan with account mapping enabled.");
  EXPECT_TRUE(no_account.highlights.empty());
  EXPECT_EQ(no_account.follow_up_suggestions,
            (std::vector<std::string>{"Run a fresh scan.", "Ask for an overall waste summary."}));
  summary.providers.resize(2);
  EXPECT_EQ(answer_local_question("", 1, summary).highlights.size(), 2u);
  summary.providers.clear();
  EXPECT_EQ(text_of(""), "The current 1-day local view shows $12.35/month across 4 finding(s).");
  summary.total_findings = 0;
  EXPECT_EQ(text_of(""), "No local findings are available yet. Run a scan to populate the analyst view.");
}

}  // namespace
}  // namespace veydrin::analyst
