#include <gtest/gtest.h>

#include "core/json/value.h"
#include "scanner_fixture.h"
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

std::string nat_item(const std::string& id) {
  return "<createTime>2023-01-01T00:00:00.000Z</createTime><natGatewayId>" + id +
         "</natGatewayId><state>available"
         "</state>";
}

TEST(ScanIdleNatGateways, ReportsGatewaysBelowTenMillionBytesOverEveryPage) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeNatGateways", [](const FakeAwsCall& call) {
    if (param(call, "NextToken") == "<absent>")
      return FakeResponse::text(200, testing::ec2_set_xml("DescribeNatGateways", "natGatewaySet",
                                                          {nat_item("nat-below"), nat_item("nat-at")}, "p2"));
    return FakeResponse::text(200, testing::ec2_set_xml("DescribeNatGateways", "natGatewaySet",
                                                        {nat_item("nat-silent"), nat_item("nat-unknown")}));
  });
  fake.on_action("monitoring", "GetMetricStatistics", [](const FakeAwsCall& call) {
    std::string id = param(call, "Dimensions.member.1.Value");
    // The window's Sum: daily sums adding up to just under, and to exactly, 10,000,000 bytes.
    if (param(call, "MetricName") == "ActiveConnectionCount") return datapoints_as_asked(call, {0.0});
    if (id == "nat-below") return datapoints_as_asked(call, {5'000'000.0, 4'999'999.0});
    if (id == "nat-at") return datapoints_as_asked(call, {5'000'000.0, 5'000'000.0});
    if (id == "nat-silent") return datapoints_as_asked(call, {});
    return FakeAws::error(400, "Throttling", "Rate exceeded");
  });
  Scanner scanner = fake_scanner(fake, {2.0, 5.0, 14});
  const auto result = scan_idle_nat_gateways(scanner);
  const auto& findings = result.found;
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0], (WastedResource{"nat-below", "AWS", "us-east-1", "NAT Gateway", "Idle Traffic (Max 10.00 MB)",
                                         32.85, "DELETE"}));
  // A gateway without a datapoint in the window, or whose traffic cannot be read, is not called
  // idle; it is unjudged.
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request,
            "nat-silent BytesOutToDestination, BytesInFromDestination, BytesInFromSource, BytesOutToSource");
  EXPECT_EQ(result.unjudged[0].reason, "no datapoint in the last 14 day(s)");
  EXPECT_EQ(result.unjudged[1].request,
            "nat-unknown BytesOutToDestination, BytesInFromDestination, BytesInFromSource, BytesOutToSource");

  auto listing = fake.calls("DescribeNatGateways");
  ASSERT_EQ(listing.size(), 2u);
  EXPECT_EQ(param(listing[0], "Filter.1.Name"), "state");
  EXPECT_EQ(param(listing[0], "Filter.1.Value.1"), "available");
  EXPECT_EQ(param(listing[1], "NextToken"), "p2");
  auto metric = fake.calls("GetMetricStatistics").at(0);
  EXPECT_EQ(param(metric, "Namespace"), "AWS/NATGateway");
  EXPECT_EQ(param(metric, "MetricName"), "ActiveConnectionCount");
  EXPECT_EQ(param(metric, "Statistics.member.1"), "Maximum");
  EXPECT_EQ(param(fake.calls("GetMetricStatistics").at(1), "MetricName"), "BytesOutToDestination");
  EXPECT_EQ(param(fake.calls("GetMetricStatistics").at(1), "Statistics.member.1"), "Sum");
  EXPECT_EQ(param(metric, "Dimensions.member.1.Name"), "NatGatewayId");
  EXPECT_EQ(param(metric, "StartTime"), "2024-02-16T00:00:00Z");  // 14 days back

  fake.on_action("ec2", "DescribeNatGateways",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "denied", true); });
  EXPECT_THROW(scan_idle_nat_gateways(fake_scanner(fake)).found, net::Error);
}

TEST(ScanLoadBalancers, ListsOnceAndReportsNothingButFailsOnAnError) {
  FakeAws fake;
  script_quiet_companions(fake);
  std::string members;
  for (int i = 0; i < 10; ++i)
    members +=
        "<member><LoadBalancerName>lb-" + std::to_string(i) + "</LoadBalancerName><Type>application</Type></member>";
  fake.on_action("elasticloadbalancing", "DescribeLoadBalancers",
                 "<DescribeLoadBalancersResponse><DescribeLoadBalancersResult><LoadBalancers>" + members +
                     "</LoadBalancers><NextMarker>m2</NextMarker></DescribeLoadBalancersResult>"
                     "</DescribeLoadBalancersResponse>");
  EXPECT_TRUE(scan_load_balancers(fake_scanner(fake)).found.empty());
  auto calls = fake.calls("DescribeLoadBalancers");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].params, (net::QueryParams{{"Action", "DescribeLoadBalancers"}, {"Version", "2015-12-01"}}));

  fake.on_action("elasticloadbalancing", "DescribeLoadBalancers",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "AccessDenied", "no elb"); });
  try {
    scan_load_balancers(fake_scanner(fake));
    ADD_FAILURE();
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "AccessDenied");
  }
}

constexpr std::int64_t kGb = 1024LL * 1024 * 1024;

TEST(ScanCloudwatchLogs, JudgesEachGroupByStoredBytesAndIngest) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> stored;
    std::optional<double> ingest;  // nullopt: the reading fails
    const char* details;           // nullptr: no finding
    double cost;
  } cases[] = {
      {"two-gb-unfed", 2 * kGb, 0.0, "No ingest in last 7 days, stored 2.00 GB.", 0.1},
      {"ten-gb-unfed", 10 * kGb, 0.0, "No ingest in last 7 days, stored 10.00 GB. Consider retention/purge.", 0.3},
      {"five-gb-fed", 5 * kGb, 1000.0, "Large log group 5.00 GB. Review retention policy.", 0.15},
      {"small-fed", 4 * kGb + 9 * kGb / 10, 1000.0, nullptr, 0},
      {"nothing", 0, 0.0, nullptr, 0},
      {"no-stored-field", std::nullopt, 0.0, nullptr, 0},
      {"one-byte", 1, 0.0, "No ingest in last 7 days, stored 0.00 GB.", 0.1},
      {"fed-below-one-byte", kGb, 0.5, "No ingest in last 7 days, stored 1.00 GB.", 0.1},
      // An unreadable ingest never makes a group unfed; its size alone can still count.
      {"unknown-small", 2 * kGb, std::nullopt, nullptr, 0},
      {"unknown-large", 6 * kGb, std::nullopt, "Large log group 6.00 GB. Review retention policy.", 6 * 0.03},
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
