#include "core/providers/aws/scanner.h"

#include <gtest/gtest.h>

#include "scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

TEST(AwsPrices, FollowTheFixedTables) {
  struct {
    const char* type;
    double price;
  } ebs[] = {{"gp3", 0.08}, {"gp2", 0.10},      {"io1", 0.125}, {"io2", 0.125}, {"st1", 0.08},
             {"sc1", 0.08}, {"standard", 0.05}, {"", 0.08},     {"GP2", 0.08}};
  for (const auto& c : ebs) EXPECT_DOUBLE_EQ(ebs_price_per_gb(c.type), c.price) << c.type;
  struct {
    const char* type;
    double monthly, oversized;
  } instances[] = {{"t3.micro", 10.0, 50.0},
                   {"c5.xlarge", 90.0, 150.0},
                   {"m5.large", 70.0, 100.0},
                   {"r6g.2xlarge", 120.0, 200.0},
                   {"x2iedn.xlarge", 40.0, 50.0},
                   {"C5.large", 40.0, 50.0},
                   {"", 40.0, 50.0}};
  for (const auto& c : instances) {
    EXPECT_DOUBLE_EQ(estimate_instance_monthly_cost(c.type), c.monthly) << c.type;
    EXPECT_DOUBLE_EQ(estimate_oversized_current_monthly_cost(c.type), c.oversized) << c.type;
  }
}

// The daily Maximum of one metric with one dimension, as the checks read it.
std::optional<double> daily_max(const Scanner& scanner, const char* namespace_, const char* metric,
                                const char* dimension, const char* value, std::int64_t days,
                                std::vector<Unjudged>& unjudged) {
  return scanner.read_metric({namespace_, metric, {{dimension, value}}, days}, Statistic::maximum, unjudged);
}

TEST(CloudWatchReader, SendsOneExactRequestAndTakesTheLargestMaximum) {
  FakeAws fake;
  fake.on_action("monitoring", "GetMetricStatistics",
                 "<GetMetricStatisticsResponse><GetMetricStatisticsResult><Datapoints>"
                 "<member><Sum>9</Sum></member><member><Maximum>2.5</Maximum></member>"
                 "<member><Maximum>NaN</Maximum></member><member><Maximum>1.0</Maximum></member>"
                 "</Datapoints></GetMetricStatisticsResult></GetMetricStatisticsResponse>");
  Scanner scanner = fake_scanner(fake);
  std::vector<Unjudged> unjudged;
  auto max = daily_max(scanner, "AWS/EC2", "CPUUtilization", "InstanceId", "i-1", 7, unjudged);
  ASSERT_TRUE(max);
  EXPECT_DOUBLE_EQ(*max, 2.5);
  EXPECT_TRUE(unjudged.empty());
  auto calls = fake.calls("GetMetricStatistics");
  ASSERT_EQ(calls.size(), 1u);
  net::QueryParams expected{{"Action", "GetMetricStatistics"},
                            {"Version", "2010-08-01"},
                            {"Namespace", "AWS/EC2"},
                            {"MetricName", "CPUUtilization"},
                            {"Dimensions.member.1.Name", "InstanceId"},
                            {"Dimensions.member.1.Value", "i-1"},
                            {"StartTime", "2024-02-23T00:00:00Z"},
                            {"EndTime", "2024-03-01T00:00:00Z"},
                            {"Period", "86400"},
                            {"Statistics.member.1", "Maximum"}};
  EXPECT_EQ(calls[0].params, expected);
  EXPECT_TRUE(fake.signature_failures().empty());
}

TEST(CloudWatchReader, NoDatapointsOrOnlyNegativesGiveZeroAndFailuresAreRecorded) {
  FakeAws fake;
  int call = 0;
  fake.on_action("monitoring", "GetMetricStatistics", [&](const FakeAwsCall&) {
    switch (call++) {
      case 0:
        return FakeResponse::text(200, testing::metric_statistics_xml({}));
      case 1:
        return FakeResponse::text(200, testing::metric_statistics_xml({-3.0, -1.0}));
      default:
        return FakeAws::error(400, "Throttling", "Rate exceeded");
    }
  });
  Scanner scanner = fake_scanner(fake);
  std::vector<Unjudged> unjudged;
  EXPECT_EQ(daily_max(scanner, "AWS/EBS", "VolumeReadOps", "VolumeId", "v", 7, unjudged), 0.0);
  EXPECT_EQ(daily_max(scanner, "AWS/EBS", "VolumeReadOps", "VolumeId", "v", 7, unjudged), 0.0);
  EXPECT_TRUE(unjudged.empty());
  EXPECT_EQ(daily_max(scanner, "AWS/EBS", "VolumeReadOps", "VolumeId", "v", 7, unjudged), std::nullopt);
  ASSERT_EQ(unjudged.size(), 1u);
  EXPECT_EQ(unjudged[0].request, "v VolumeReadOps");
  // A service error, with the service's own error code.
  EXPECT_EQ(unjudged[0].reason, "service error: CloudWatch GetMetricStatistics: Throttling: Rate exceeded (HTTP 400)");
  // A window that cannot be represented is refused before any request.
  std::size_t before = fake.calls().size();
  unjudged.clear();
  EXPECT_EQ(daily_max(scanner, "AWS/EBS", "VolumeReadOps", "VolumeId", "v", INT64_MAX, unjudged), std::nullopt);
  EXPECT_EQ(daily_max(scanner, "AWS/EBS", "VolumeReadOps", "VolumeId", "v", 1'000'000'000, unjudged), std::nullopt);
  EXPECT_EQ(fake.calls().size(), before);
  ASSERT_EQ(unjudged.size(), 1u);  // one resource, two refused readings
  EXPECT_NE(unjudged[0].reason.find("out of range"), std::string::npos) << unjudged[0].reason;
}

// One case for each reader the checks used before they shared this one: the statistic, the
// dimensions and period sent, and the figure or record each gave.
TEST(CloudWatchReader, KeepsWhatEachFormerReaderGave) {
  struct Case {
    const char* former;
    MetricQuery query;
    Statistic statistic;
    FakeResponse answer;
    std::optional<double> figure;
    const char* record;  // the unjudged entry's request, or "" for none
  };
  const auto sums = [](std::vector<double> values) { return testing::metric_sums_xml(values); };
  const Case cases[] = {
      // The daily Maximum of one dimension over a window given in days; no datapoint reads 0.
      {"get_max_metric",
       {"AWS/EBS", "VolumeReadOps", {{"VolumeId", "vol-1"}}, 3},
       Statistic::maximum,
       FakeResponse::text(200, testing::metric_statistics_xml({})),
       0.0,
       ""},
      // The same over the scan's look-back window; a refused reading is recorded under the resource.
      {"read_metric",
       {"AWS/EC2", "CPUUtilization", {{"InstanceId", "i-1"}}, 7},
       Statistic::maximum,
       FakeAws::error(403, "AccessDenied", "denied"),
       std::nullopt,
       "i-1 CPUUtilization"},
      // Any dimensions, one named statistic: datapoints of another statistic are not read.
      {"get_metric_statistics",
       {"AWS/S3", "BucketSizeBytes", {{"BucketName", "b"}, {"StorageType", "StandardStorage"}}, 3},
       Statistic::maximum,
       FakeResponse::text(200,
                          "<GetMetricStatisticsResponse><GetMetricStatisticsResult><Datapoints>"
                          "<member><Sum>900</Sum></member><member><Maximum>40</Maximum></member>"
                          "</Datapoints></GetMetricStatisticsResult></GetMetricStatisticsResponse>"),
       40.0,
       ""},
      // A failure with several dimensions is recorded under the first dimension's value.
      {"read_metric_statistics",
       {"AWS/S3", "BucketSizeBytes", {{"BucketName", "b"}, {"StorageType", "StandardStorage"}}, 3},
       Statistic::maximum,
       FakeResponse::text(500, "not xml"),
       std::nullopt,
       "b BucketSizeBytes"},
      // Negative maxima never lower the figure below 0.
      {"read_metric_max",
       {"AWS/EC2", "CPUUtilization", {{"InstanceId", "i-1"}}, 7},
       Statistic::maximum,
       FakeResponse::text(200, testing::metric_statistics_xml({-3.0, -1.0})),
       0.0,
       ""},
      // The total of the Sums.
      {"read_metric_sum",
       {"AWS/Logs", "IncomingBytes", {{"LogGroupName", "/app"}}, 8},
       Statistic::sum,
       FakeResponse::text(200, sums({1.5, 2.5})),
       4.0,
       ""},
  };
  for (const auto& c : cases) {
    FakeAws fake;
    fake.on_action("monitoring", "GetMetricStatistics", [&](const FakeAwsCall&) { return c.answer; });
    std::vector<Unjudged> unjudged;
    EXPECT_EQ(fake_scanner(fake).read_metric(c.query, c.statistic, unjudged), c.figure) << c.former;
    ASSERT_EQ(unjudged.size(), std::string_view(c.record).empty() ? 0u : 1u) << c.former;
    if (!unjudged.empty()) {
      EXPECT_EQ(unjudged[0].request, c.record) << c.former;
    }
    auto calls = fake.calls("GetMetricStatistics");
    ASSERT_EQ(calls.size(), 1u) << c.former;
    EXPECT_EQ(param(calls[0], "Statistics.member.1"), c.statistic == Statistic::sum ? "Sum" : "Maximum") << c.former;
    EXPECT_EQ(param(calls[0], "Period"), "86400") << c.former;
    EXPECT_EQ(param(calls[0], "Dimensions.member.2.Value"),
              c.query.dimensions.size() > 1 ? c.query.dimensions[1].second : "<absent>")
        << c.former;
  }
}

TEST(CloudWatchReader, ReadsCloudWatchNumbersAndNeverGuessesAtOthers) {
  struct Case {
    const char* datapoints;  // Maximum texts
    std::optional<double> max;
  };
  const Case cases[] = {
      {"<Maximum>1.2345678E7</Maximum><Maximum>12.5</Maximum>", 12345678.0},
      {"<Maximum>4.0E-4</Maximum><Maximum>3</Maximum>", 3.0},
      {"<Maximum>1,5</Maximum>", std::nullopt},
      {"<Maximum></Maximum><Maximum>2</Maximum>", std::nullopt},
  };
  for (const auto& c : cases) {
    FakeAws fake;
    std::string members;
    for (std::string_view rest = c.datapoints; !rest.empty();) {
      auto end = rest.find("</Maximum>") + 10;
      members += "<member>" + std::string(rest.substr(0, end)) + "</member>";
      rest.remove_prefix(end);
    }
    fake.on_action("monitoring", "GetMetricStatistics",
                   "<GetMetricStatisticsResponse><GetMetricStatisticsResult><Datapoints>" + members +
                       "</Datapoints></GetMetricStatisticsResult></GetMetricStatisticsResponse>");
    Scanner scanner = fake_scanner(fake);
    std::vector<Unjudged> unjudged;
    EXPECT_EQ(
        scanner.read_metric({"AWS/EC2", "CPUUtilization", {{"InstanceId", "i-1"}}, 7}, Statistic::maximum, unjudged),
        c.max)
        << c.datapoints;
    EXPECT_EQ(unjudged.size(), c.max ? 0u : 1u) << c.datapoints;
  }
}

TEST(QueryClient, FollowsPagesWithABoundAndReadsEveryErrorLayout) {
  FakeAws fake;
  fake.on_action("ec2", "DescribeInstances", [](const FakeAwsCall& call) {
    std::string token = param(call, "NextToken");
    if (token == "<absent>") return FakeResponse::text(200, testing::ec2_instances_xml({{"i-1", "m5.large"}}, "p2"));
    if (token == "p2") return FakeResponse::text(200, testing::ec2_instances_xml({{"i-2", ""}}, "p3"));
    return FakeResponse::text(200, testing::ec2_instances_xml({{"i-3", "t3.nano"}}));
  });
  Scanner scanner = fake_scanner(fake);
  auto instances = describe_running_instances(scanner);
  ASSERT_EQ(instances.size(), 3u);
  EXPECT_EQ(instances[1].type, "unknown");
  EXPECT_EQ(param(fake.calls()[0], "Filter.1.Name"), "instance-state-name");
  EXPECT_EQ(param(fake.calls()[0], "Filter.1.Value.1"), "running");

  // A service that repeats its token forever ends the listing instead of looping.
  fake.on_action("ec2", "DescribeInstances", [](const FakeAwsCall&) {
    return FakeResponse::text(200, testing::ec2_instances_xml({{"i-1", "m5.large"}}, "same"));
  });
  EXPECT_EQ(describe_running_instances(scanner).size(), 2u);

  fake.on_action("ec2", "DescribeInstances",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "denied", true); });
  try {
    describe_running_instances(scanner);
    ADD_FAILURE();
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "UnauthorizedOperation");
    EXPECT_NE(std::string(e.what()).find("EC2 DescribeInstances: UnauthorizedOperation: denied"), std::string::npos)
        << e.what();
  }
  // An error body in a 200 answer is an error too.
  fake.on_action("ec2", "DescribeInstances", [](const FakeAwsCall&) {
    return FakeResponse::text(200, "<Response><Errors><Error><Code>X</Code></Error></Errors></Response>");
  });
  EXPECT_THROW(describe_running_instances(scanner), net::Error);
  EXPECT_TRUE(fake.signature_failures().empty());
}

TEST(QueryClient, WrongSecretIsRefusedAsAServiceError) {
  FakeAws fake;
  fake.on_action("ec2", "DescribeInstances", testing::ec2_instances_xml({}));
  AwsSettings settings = fake_settings(fake);
  settings.credentials->secret_access_key = "wrong";
  Scanner scanner = Scanner::create(load_aws_config(settings, env::Environment{}), {}, {2, 5, 7});
  try {
    describe_running_instances(scanner);
    ADD_FAILURE();
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "SignatureDoesNotMatch");
  }
}

}  // namespace
}  // namespace veydrin::aws
