#include <gtest/gtest.h>

#include "core/json/value.h"
#include "tests/core/providers/aws/scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

Scanner logs_scanner(const FakeAws& fake, std::int64_t lookback_days = 7) {
  AwsSettings settings = fake_settings(fake);
  settings.endpoints["logs"] = fake.base_url();
  return Scanner::create(load_aws_config(settings, env::Environment{}), {}, {2.0, 5.0, lookback_days});
}

constexpr std::int64_t kGibibyte = 1024LL * 1024 * 1024;

TEST(ScanCloudwatchLogs, JudgesEachGroupByStoredBytesAndIngest) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> stored;
    std::optional<double> ingest;  // nullopt: the reading fails
    const char* details;           // nullptr: no finding
    double cost;
  } cases[] = {
      {"two-gb-unfed", 2 * kGibibyte, 0.0, "No ingest in last 7 days, stored 2.00 GB.", 0.1},
      {"ten-gb-unfed", 10 * kGibibyte, 0.0, "No ingest in last 7 days, stored 10.00 GB. Consider retention/purge.",
       0.3},
      {"five-gb-fed", 5 * kGibibyte, 1000.0, "Large log group 5.00 GB. Review retention policy.", 0.15},
      {"small-fed", 4 * kGibibyte + 9 * kGibibyte / 10, 1000.0, nullptr, 0},
      {"nothing", 0, 0.0, nullptr, 0},
      {"no-stored-field", std::nullopt, 0.0, nullptr, 0},
      {"one-byte", 1, 0.0, "No ingest in last 7 days, stored 0.00 GB.", 0.1},
      {"fed-below-one-byte", kGibibyte, 0.5, "No ingest in last 7 days, stored 1.00 GB.", 0.1},
      // An unreadable ingest never makes a group unfed; its size alone can still count.
      {"unknown-small", 2 * kGibibyte, std::nullopt, nullptr, 0},
      {"unknown-large", 6 * kGibibyte, std::nullopt, "Large log group 6.00 GB. Review retention policy.", 6 * 0.03},
  };
  FakeAws fake;
  script_quiet_companions(fake);
  std::vector<std::pair<std::string, std::optional<std::int64_t>>> groups;
  for (const auto& c : cases) groups.emplace_back(c.name, c.stored);
  // Two pages: the second page is asked for with the first page's token.
  std::vector<std::pair<std::string, std::optional<std::int64_t>>> first(groups.begin(), groups.begin() + 4);
  std::vector<std::pair<std::string, std::optional<std::int64_t>>> second(groups.begin() + 4, groups.end());
  fake.on_action("logs", "DescribeLogGroups", [&](const FakeAwsCall& call) {
    json::Value body = json::parse(call.request.body);
    bool later = body.contains("nextToken") && body["nextToken"] == "t2";
    return FakeResponse::text(200, testing::log_groups_json(later ? second : first, later ? "" : "t2"),
                              "application/x-amz-json-1.1");
  });
  fake.on_action("monitoring", "GetMetricStatistics", [&](const FakeAwsCall& call) {
    std::string name = param(call, "Dimensions.member.1.Value");
    for (const auto& c : cases)
      if (name == c.name && c.ingest)
        return FakeResponse::text(200, testing::metric_sums_xml({*c.ingest / 2, *c.ingest / 2}));
    return FakeAws::error(400, "Throttling", "Rate exceeded");
  });
  Scanner scanner = logs_scanner(fake);
  const auto result = scan_cloudwatch_logs(scanner);
  const auto& findings = result.found;
  std::size_t next = 0;
  for (const auto& c : cases) {
    if (!c.details) continue;
    ASSERT_LT(next, findings.size()) << c.name;
    const auto& f = findings[next++];
    EXPECT_EQ(f.id, c.name);
    EXPECT_EQ(f.details, c.details) << c.name;
    EXPECT_NEAR(f.estimated_monthly_cost, c.cost, 1e-12) << c.name;
    EXPECT_EQ(f.resource_type, "CloudWatch Log Group");
    EXPECT_EQ(f.action_type, "ARCHIVE");
  }
  EXPECT_EQ(next, findings.size());
  EXPECT_EQ(result.unjudged.size(), 2u);

  auto listing = fake.calls("DescribeLogGroups");
  ASSERT_EQ(listing.size(), 2u);
  EXPECT_EQ(listing[0].service, "logs");
  EXPECT_EQ(listing[0].request.header("X-Amz-Target"), "Logs_20140328.DescribeLogGroups");
  EXPECT_EQ(listing[0].request.header("Content-Type"), "application/x-amz-json-1.1");
  EXPECT_EQ(json::parse(listing[0].request.body), json::Value::object());
  auto ingest = fake.calls("GetMetricStatistics").at(0);
  EXPECT_EQ(ingest.params, (net::QueryParams{{"Action", "GetMetricStatistics"},
                                             {"Version", "2010-08-01"},
                                             {"Namespace", "AWS/Logs"},
                                             {"MetricName", "IncomingBytes"},
                                             {"Dimensions.member.1.Name", "LogGroupName"},
                                             {"Dimensions.member.1.Value", "two-gb-unfed"},
                                             {"StartTime", "2024-02-23T00:00:00Z"},
                                             {"EndTime", "2024-03-01T00:00:00Z"},
                                             {"Period", "86400"},
                                             {"Statistics.member.1", "Sum"}}));
  EXPECT_TRUE(fake.signature_failures().empty());
}

TEST(ScanCloudwatchLogs, LooksBackAtLeastSevenDays) {
  struct {
    std::int64_t lookback, log_days;
    const char* start;
  } cases[] = {{3, 7, "2024-02-23"},  {7, 7, "2024-02-23"}, {0, 7, "2024-02-23"},
               {-4, 7, "2024-02-23"}, {8, 8, "2024-02-22"}, {30, 30, "2024-01-31"}};
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("logs", "DescribeLogGroups", testing::log_groups_json({{"g", 1}}));
  fake.on_action("monitoring", "GetMetricStatistics", testing::metric_sums_xml({}));
  for (const auto& c : cases) {
    auto findings = scan_cloudwatch_logs(logs_scanner(fake, c.lookback)).found;
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].details, "No ingest in last " + std::to_string(c.log_days) + " days, stored 0.00 GB.");
    EXPECT_EQ(param(fake.calls("GetMetricStatistics").back(), "StartTime"), std::string(c.start) + "T00:00:00Z");
  }
}

TEST(ScanCloudwatchLogs, AFailedListingFailsTheCheckWithTheServiceCode) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("logs", "DescribeLogGroups", [](const FakeAwsCall&) {
    return FakeResponse::text(400, R"({"__type":"com.amazonaws.logs#AccessDeniedException","message":"not allowed"})",
                              "application/x-amz-json-1.1");
  });
  try {
    scan_cloudwatch_logs(logs_scanner(fake)).found;
    ADD_FAILURE();
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "AccessDeniedException");
    EXPECT_EQ(e.short_text(), "service error");
    EXPECT_NE(std::string(e.what()).find("CloudWatch Logs DescribeLogGroups: AccessDeniedException: not allowed"),
              std::string::npos)
        << e.what();
  }
  fake.on_action("logs", "DescribeLogGroups", "not json");
  try {
    scan_cloudwatch_logs(logs_scanner(fake)).found;
    ADD_FAILURE();
  } catch (const net::Error& e) {
    EXPECT_EQ(e.kind(), net::ErrorKind::response);
  }
  EXPECT_TRUE(fake.calls("GetMetricStatistics").empty());
}

}  // namespace
}  // namespace veydrin::aws
