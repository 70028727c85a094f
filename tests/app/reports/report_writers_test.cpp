// The three report forms: the cost reader, the JSON document's layout, CSV read back by Python's
// csv module, and the one-page PDF checked byte for byte and through pdftotext.
#include "app/reports/report_writers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <limits>

#include "app/reports/report_findings.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace veydrin;
using reports::ReportSource;
namespace vt = veydrin::testing;

json::Value finding(std::string provider, std::string type, json::Value cost) {
  return {{"id", "i-" + provider},  {"provider", std::move(provider)},
          {"region", "r"},          {"resource_type", std::move(type)},
          {"details", ""},          {"estimated_monthly_cost", std::move(cost)},
          {"action_type", "DELETE"}};
}

TEST(ReportCost, ReadsNumbersAndWholeDecimalTexts) {
  const struct {
    json::Value cost;
    double expected;
  } cases[] = {
      {3.5, 3.5},
      {-5, -5},
      {"12.5", 12.5},
      {"-1e2", -100},
      {"+2.", 2},
      {".5", 0.5},
      {"inf", 0},
      {"NaN", 0},
      {"0x1p3", 0},
      {" 1", 0},
      {"1 ", 0},
      {"1e", 0},
      {"1e400", 0},
      {"", 0},
      {".", 0},
      {"abc", 0},
      {true, 0},
      {nullptr, 0},
      {json::Value::array({1}), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reports::finding_cost({{"estimated_monthly_cost", c.cost}}), c.expected) << c.cost.dump();
  }
  EXPECT_EQ(reports::finding_cost(json::Value::array()), 0);
  EXPECT_EQ(reports::finding_cost(json::Value::object()), 0);
  EXPECT_EQ(reports::counted_waste({{"estimated_monthly_cost", -5}}), 0);
}

TEST(ReportJson, SortedKeysIndentedAndNullsWhereNoFigureApplies) {
  ReportSource source{.scan_history_id = 7, .scanned_at = 100, .total_waste = 10, .scan_status = "completed"};
  source.findings.push_back({{"z", 1}, {"a", {{"y", 1.5}, {"b", json::Value::array()}}}});
  const std::vector<k8s::K8sHighConfidenceActionRow> plan{{"cleanup_review", "Go.", 6, 2, 3.25}};
  EXPECT_EQ(reports::build_report_json(source, plan, true, "id-1", 42),
            "{\n"
            "  \"estimated_co2e_kg_monthly\": 4.2,\n"
            "  \"findings\": [\n"
            "    {\n"
            "      \"a\": {\n"
            "        \"b\": [],\n"
            "        \"y\": 1.5\n"
            "      },\n"
            "      \"z\": 1\n"
            "    }\n"
            "  ],\n"
            "  \"generated_at\": 42,\n"
            "  \"k8s_action_plan\": [\n"
            "    {\n"
            "      \"action_key\": \"cleanup_review\",\n"
            "      \"estimated_monthly_waste\": 3.25,\n"
            "      \"findings\": 2,\n"
            "      \"priority\": 6,\n"
            "      \"recommendation\": \"Go.\"\n"
            "    }\n"
            "  ],\n"
            "  \"report_id\": \"id-1\",\n"
            "  \"scan_history_id\": 7,\n"
            "  \"scan_status\": \"completed\",\n"
            "  \"total_waste\": 10.0\n"
            "}");

  ReportSource current{
      .scanned_at = 5, .total_waste = std::numeric_limits<double>::infinity(), .scan_status = "current"};
  const auto parsed = json::parse(reports::build_report_json(current, {}, false, "id-2", 5));
  EXPECT_TRUE(parsed.at("estimated_co2e_kg_monthly").is_null());
  EXPECT_TRUE(parsed.at("total_waste").is_null());
  EXPECT_TRUE(parsed.at("scan_history_id").is_null());
  EXPECT_EQ(parsed.at("k8s_action_plan"), json::Value::array());
  EXPECT_EQ(parsed.at("findings"), json::Value::array());
}

TEST(ReportCsv, EscapesAndGuardsCells) {
  const struct {
    const char* field;
    const char* escaped;
    const char* guarded;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"a,b", "\"a,b\"", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\"", "\"two\nlines\""},
      {"bare\rcr", "\"bare\rcr\"", "\"bare\rcr\""},
      {"=SUM(A1)", "=SUM(A1)", "'=SUM(A1)"},
      {"+1", "+1", "'+1"},
      {"-2,3", "\"-2,3\"", "\"'-2,3\""},
      {"@cmd", "@cmd", "'@cmd"},
      {"\tx", "\tx", "'\tx"},
      {"\rx", "\"\rx\"", "\"'\rx\""},
      {"a=b", "a=b", "a=b"},
      {"", "", ""},
      // Blanks before the formula do not hide it, nor do full-width signs.
      {"\n=1+1", "\"\n=1+1\"", "\"'\n=1+1\""},
      {"  @SUM(1)", "  @SUM(1)", "'  @SUM(1)"},
      {" \t\r\n-5", "\" \t\r\n-5\"", "\"' \t\r\n-5\""},
      {"\xef\xbc\x9d"
       "1+1",
       "\xef\xbc\x9d"
       "1+1",
       "'\xef\xbc\x9d"
       "1+1"},
      {" \xef\xbc\x8b"
       "1",
       " \xef\xbc\x8b"
       "1",
       "' \xef\xbc\x8b"
       "1"},
      {"\xef\xbc\x8d"
       "1",
       "\xef\xbc\x8d"
       "1",
       "'\xef\xbc\x8d"
       "1"},
      {"\xef\xbc\xa0"
       "x",
       "\xef\xbc\xa0"
       "x",
       "'\xef\xbc\xa0"
       "x"},
      {"   ", "   ", "   "},
      {" vol-1", " vol-1", " vol-1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reports::csv_escape(c.field), c.escaped) << c.field;
    EXPECT_EQ(reports::csv_guarded_cell(c.field), c.guarded) << c.field;
  }
}

TEST(ReportCsv, LayoutCostsAndTheEsgBlock) {
  const std::vector<json::Value> findings{finding("aws", "EBS", 3.14159), json::Value(7), finding("gcp", "IP", -1)};
  EXPECT_EQ(reports::build_report_csv(findings, 10, true),
            "provider,resource_id,name,resource_type,region,estimated_monthly_cost,currency\n"
            "aws,i-aws,,EBS,r,3.14,USD\n"
            ",,,,,0.00,USD\n"
            "gcp,i-gcp,,IP,r,-1.00,USD\n"
            "\nsummary_metric,value\nestimated_co2e_kg_monthly,4.20\n");
  EXPECT_EQ(reports::build_report_csv({}, 10, false),
            "provider,resource_id,name,resource_type,region,estimated_monthly_cost,currency\n");
}

TEST(ReportCsv, PythonCsvReadsTheFieldsBack) {
  const std::vector<std::string> values{"a,b",  "say \"hi\"", "two\nlines", "bare\rcr", "=HYPERLINK(\"x\")",
                                        "-neg", "Zürich"};
  std::vector<json::Value> findings;
  for (const auto& v : values) {
    findings.push_back(
        {{"provider", v}, {"id", v}, {"name", v}, {"resource_type", v}, {"region", v}, {"estimated_monthly_cost", 1}});
  }
  vt::TempDir dir;
  const auto path = dir.path() / "r.csv";
  std::ofstream(path, std::ios::binary) << reports::build_report_csv(findings, 0, false);
  const auto run =
      vt::run_program({"python3", "-c",
                       "import csv,json,sys\n"
                       "with open(sys.argv[1], newline='', encoding='utf-8') as f: rows = list(csv.reader(f))\n"
                       "print(json.dumps(rows))",
                       path.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const auto rows = json::parse(run.out);
  ASSERT_EQ(rows.size(), values.size() + 1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string shown = (values[i][0] == '=' || values[i][0] == '-') ? "'" + values[i] : values[i];
    const auto& row = rows[i + 1];
    for (int column = 0; column < 5; ++column) EXPECT_EQ(row[column], shown) << i << "/" << column;
    EXPECT_EQ(row[5], "1.00");
    EXPECT_EQ(row[6], "USD");
  }
}

// The offset each xref entry names, and the stream's declared and actual length.
void expect_consistent_pdf(const std::string& pdf) {
  const std::size_t xref = pdf.rfind("\nxref\n") + 1;
  ASSERT_NE(xref, 0u);
  EXPECT_EQ(pdf.substr(pdf.rfind("startxref\n") + 10), std::to_string(xref) + "\n%%EOF\n");
  for (int object = 1; object <= 5; ++object) {
    const std::string entry = pdf.substr(xref + 9 + 20 * object, 20);
    ASSERT_EQ(entry.substr(10), " 00000 n \n");
    std::size_t offset = 0;
    std::from_chars(entry.data(), entry.data() + 10, offset);
    EXPECT_EQ(pdf.compare(offset, std::to_string(object).size() + 6, std::to_string(object) + " 0 obj"), 0) << object;
  }
  const std::size_t length_at = pdf.find("/Length ") + 8;
  std::size_t length = 0;
  std::from_chars(pdf.data() + length_at, pdf.data() + pdf.size(), length);
  const std::size_t start = pdf.find("stream\n") + 7;
  EXPECT_EQ(pdf.find("endstream"), start + length);
}

TEST(ReportPdf, GoldenBytesOfOneFixedClockReport) {
  ReportSource source{.scan_history_id = 3, .scanned_at = 100, .total_waste = 12.5, .scan_status = "completed"};
  source.findings.push_back(finding("aws", "EBS (gp2) \\x", "3.14159"));
  source.findings.push_back(finding("Zürich", "IP", 1));
  const std::vector<k8s::K8sHighConfidenceActionRow> plan{{"cleanup_review", "Go.", 6, 2, 3.25}};
  const std::string stream =
      "BT\n/F1 11 Tf\n50 780 Td\n14 TL\n"
      "(Veydrin Report) Tj\nT*\n"
      "(Generated at \\(unix\\): 1700000000) Tj\nT*\n"
      "(Scan history ID: 3) Tj\nT*\n"
      "(Status: completed) Tj\nT*\n"
      "(Potential Monthly Savings: $12.50) Tj\nT*\n"
      "(Estimated CO2e Reduction: 5.25 kg/month) Tj\nT*\n"
      "() Tj\nT*\n"
      "(Top Findings:) Tj\nT*\n"
      "(- aws | EBS \\(gp2\\) \\\\x | $3.14) Tj\nT*\n"
      "(- Z?rich | IP | $1.00) Tj\nT*\n"
      "() Tj\nT*\n"
      "(K8s High-Confidence Action Plan:) Tj\nT*\n"
      "(6. cleanup_review | findings 2 | $3.25 | Go.) Tj\nT*\n"
      "ET\n";
  std::string expected = "%PDF-1.4\n";
  const std::vector<std::string> objects{
      "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n",
      "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 4 0 R >> >> "
      "/Contents 5 0 R >>\nendobj\n",
      "4 0 obj\n<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>\nendobj\n",
      "5 0 obj\n<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "endstream\nendobj\n",
  };
  std::string xref = "xref\n0 6\n0000000000 65535 f \n";
  for (const auto& object : objects) {
    const std::string offset = std::to_string(expected.size());
    xref += std::string(10 - offset.size(), '0') + offset + " 00000 n \n";
    expected += object;
  }
  expected += xref + "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(expected.size()) + "\n%%EOF\n";
  const std::string pdf = reports::build_report_pdf(source, plan, true, 1700000000);
  EXPECT_EQ(pdf, expected);
  expect_consistent_pdf(pdf);
}

TEST(ReportPdf, PdftotextOpensItAndShowsTheFirstThirtyFindings) {
  if (vt::run_program({"pdftotext", "-v"}).exit_code == -1) GTEST_SKIP() << "skipped: pdftotext is not installed";
  ReportSource source{.scan_history_id = std::nullopt, .scanned_at = 1, .total_waste = 99.5, .scan_status = "current"};
  for (int i = 0; i < 40; ++i)
    source.findings.push_back(finding("p" + std::to_string(i), "T(" + std::to_string(i) + ")\\", i));
  std::vector<k8s::K8sHighConfidenceActionRow> plan;
  for (int i = 0; i < 12; ++i) plan.push_back({"action" + std::to_string(i), "Do it.", i + 1, 1, 1});
  const std::string pdf = reports::build_report_pdf(source, plan, true, 1700000000);
  expect_consistent_pdf(pdf);

  vt::TempDir dir;
  const auto path = dir.path() / "r.pdf";
  std::ofstream(path, std::ios::binary) << pdf;
  const auto run = vt::run_program({"pdftotext", "-layout", path.string(), "-"});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_THAT(run.out, ::testing::HasSubstr("Veydrin Report"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("Scan history ID: none"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("Potential Monthly Savings: $99.50"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("Estimated CO2e Reduction: 41.79 kg/month"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("- p0 | T(0)\\ | $0.00"));
  EXPECT_THAT(run.out, ::testing::HasSubstr("- p29 | T(29)\\ | $29.00"));
  EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr("p30")));
  // 6 head lines, 2, 30 findings, 2: five of the twelve plan rows fit within 45 lines.
  EXPECT_THAT(run.out, ::testing::HasSubstr("5. action4 | findings 1 | $1.00 | Do it."));
  EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr("action5")));
}

}  // namespace
