#include <gtest/gtest.h>

#include <map>

#include "tests/core/providers/aws/checks/delete_advice_fixture.h"
#include "tests/core/providers/aws/scanner_fixture.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

struct Figures {
  std::optional<double> cpu, network;      // nullopt: CloudWatch refuses that reading
  std::optional<double> network_out = {};  // nullopt: the same as `network`
};

// Scripts running instances and their CloudWatch figures.
void script(FakeAws& fake, const std::vector<std::pair<std::string, std::string>>& instances,
            std::map<std::string, Figures> figures) {
  fake.on_action("ec2", "DescribeInstances", testing::ec2_instances_xml(instances));
  fake.on_action("monitoring", "GetMetricStatistics", [figures](const FakeAwsCall& call) {
    const Figures& f = figures.at(param(call, "Dimensions.member.1.Value"));
    const std::string metric = param(call, "MetricName");
    auto value = metric == "CPUUtilization"                ? f.cpu
                 : metric == "NetworkOut" && f.network_out ? f.network_out
                                                           : f.network;
    if (!value) return FakeAws::error(403, "AccessDenied", "no metrics");
    return FakeResponse::text(200, testing::metric_statistics_xml({*value}));
  });
}

TEST(ScanIdleInstances, JudgesByBothLimitsStrictly) {
  FakeAws fake;
  script_quiet_companions(fake);
  script(fake,
         {{"i-idle", "m5.large"},
          {"i-cpu-at", "m5.large"},
          {"i-net-at", "c5.large"},
          {"i-mb", ""},
          {"i-busy-net", "t3.micro"},
          {"i-unknown", "r5.large"}},
         {{"i-idle", {1.9, 5242879}},
          {"i-cpu-at", {2.0, 0}},
          {"i-net-at", {0.5, 5242880}},
          {"i-mb", {0.04, 5000000}},
          {"i-busy-net", {0.1, 9e9}},
          {"i-unknown", {std::nullopt, 0}}});
  Scanner scanner = fake_scanner(fake);
  const auto result = scan_idle_instances(scanner);
  const auto& findings = result.found;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0], (WastedResource{"i-idle", "AWS", "us-east-1", "EC2 Instance",
                                         "Idle (Low CPU/Network) (CPU: 1.9%, NetIn: 5.2MB)", 70.0, "DELETE"}));
  // 5,000,000 bytes are under the 5 MiB limit and read 5.0MB; a missing type is priced as unknown.
  EXPECT_EQ(findings[1].details, "Idle (Low CPU/Network) (CPU: 0.0%, NetIn: 5.0MB)");
  EXPECT_DOUBLE_EQ(findings[1].estimated_monthly_cost, 40.0);
  // A figure CloudWatch would not give is unknown: never idle, and the instance is unjudged.
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].count, 1u);
  EXPECT_EQ(result.unjudged[0].request, "i-unknown CPUUtilization");
  // Traffic out is asked only of the two quiet both other ways.
  auto calls = fake.calls("GetMetricStatistics");
  ASSERT_EQ(calls.size(), 14u);
  EXPECT_EQ(param(calls[0], "MetricName"), "CPUUtilization");
  EXPECT_EQ(param(calls[1], "MetricName"), "NetworkIn");
  EXPECT_EQ(param(calls[2], "MetricName"), "NetworkOut");
  EXPECT_EQ(param(calls[2], "Statistics.member.1"), "Maximum");
}

TEST(ScanIdleInstances, CustomPoliciesDecideAloneWhenGiven) {
  FakeAws fake;
  script_quiet_companions(fake);
  script(fake, {{"i-a", "c5.large"}, {"i-b", "c5.large"}, {"i-sends", "c5.large"}},
         {{"i-a", {50.0, 4999999}}, {"i-b", {0.0, 5000000}}, {"i-sends", {50.0, 1000, 9e9}}});
  Policy low_network{"p1", "low net", std::nullopt, "ec2", {{"network_in", "<", 5, std::nullopt}}, "AND", true, 0};
  auto findings = scan_idle_instances(fake_scanner(fake, {2.0, 5.0, 7}, {low_network})).found;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "i-a");
  EXPECT_EQ(findings[0].details, "Violates Custom Policy (CPU: 50.0%, NetIn: 5.0MB)");
  EXPECT_DOUBLE_EQ(findings[0].estimated_monthly_cost, 90.0);
  EXPECT_EQ(findings[0].action_type, "DELETE");
  // The policies judge traffic in alone; one that sends as much as a busy instance is for review.
  EXPECT_EQ(findings[1].id, "i-sends");
  EXPECT_EQ(findings[1].action_type, "REVIEW");

  Policy disks_only{"p2", "disks", std::nullopt, "disk", {{"cpu", "<", 100, std::nullopt}}, "AND", true, 0};
  EXPECT_TRUE(scan_idle_instances(fake_scanner(fake, {2.0, 5.0, 7}, {disks_only})).found.empty());
}

TEST(ScanIdleInstances, ListingFailureFailsTheCheckAndZeroCpuLimitFindsNothing) {
  FakeAws fake;
  script_quiet_companions(fake);
  script(fake, {{"i-a", "m5.large"}}, {{"i-a", {0.0, 0.0}}});
  EXPECT_TRUE(scan_idle_instances(fake_scanner(fake, {0.0, 5.0, 7})).found.empty());
  fake.on_action("ec2", "DescribeInstances",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "no", true); });
  EXPECT_THROW(scan_idle_instances(fake_scanner(fake)).found, net::Error);
  std::size_t before = fake.calls().size();
  EXPECT_THROW(scan_idle_instances(fake_scanner(fake, {2.0, 5.0, INT64_MIN})).found, net::Error);
  EXPECT_EQ(fake.calls().size(), before);
}

TEST(ScanOversizedInstances, ReportsCpuBetweenTheIdleThresholdAndTwentyPercent) {
  FakeAws fake;
  script_quiet_companions(fake);
  script(fake,
         {{"i-m", "m5.xlarge"},
          {"i-low", "c5.large"},
          {"i-top", "c5.large"},
          {"i-in-lo", "r5.large"},
          {"i-in-hi", "t3.medium"},
          {"i-nano", "t3.nano"},
          {"i-small", "m1.small"},
          {"i-caps", "T3.SMALL"},
          {"i-untyped", ""},
          {"i-fails", "m5.large"}},
         {{"i-m", {12.34, 0}},
          {"i-low", {2.0, 0}},
          {"i-top", {20.0, 0}},
          {"i-in-lo", {2.05, 0}},
          {"i-in-hi", {19.95, 0}},
          {"i-caps", {5.0, 0}},
          {"i-untyped", {10.0, 0}},
          {"i-fails", {std::nullopt, 0}}});
  auto findings = scan_oversized_instances(fake_scanner(fake)).found;
  std::vector<std::string> ids;
  for (const auto& f : findings) ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"i-m", "i-in-lo", "i-in-hi", "i-caps", "i-untyped"}));
  EXPECT_EQ(findings[0], (WastedResource{"i-m", "AWS", "us-east-1", "Oversized EC2",
                                         "Low Utilization (Max CPU: 12.3%, idle threshold: 2.0%). Suggest Downgrade.",
                                         50.0, "RIGHTSIZE"}));
  EXPECT_DOUBLE_EQ(findings[1].estimated_monthly_cost, 100.0);
  EXPECT_DOUBLE_EQ(findings[2].estimated_monthly_cost, 25.0);
  EXPECT_DOUBLE_EQ(findings[4].estimated_monthly_cost, 25.0);
  // Small sizes cost no metric request: 8 of the 10 instances are measured.
  EXPECT_EQ(fake.calls("GetMetricStatistics").size(), 8u);
}

TEST(ScanOversizedInstances, ThresholdEdges) {
  FakeAws fake;
  script_quiet_companions(fake);
  script(fake, {{"i-a", "m5.large"}}, {{"i-a", {0.5, 0}}});
  auto negative = scan_oversized_instances(fake_scanner(fake, {-3.0, 5.0, 7})).found;
  ASSERT_EQ(negative.size(), 1u);
  EXPECT_EQ(negative[0].details, "Low Utilization (Max CPU: 0.5%, idle threshold: 0.0%). Suggest Downgrade.");

  fake.server().clear_requests();
  std::size_t before = fake.calls("GetMetricStatistics").size();
  EXPECT_TRUE(scan_oversized_instances(fake_scanner(fake, {20.0, 5.0, 7})).found.empty());
  EXPECT_EQ(fake.calls("GetMetricStatistics").size(), before);
  fake.on_action("ec2", "DescribeInstances",
                 [](const FakeAwsCall&) { return FakeAws::error(500, "InternalError", "x", true); });
  EXPECT_THROW(scan_oversized_instances(fake_scanner(fake, {25.0, 5.0, 7})).found, net::Error);
}

TEST(CollectEc2Metrics, GivesEveryRunningInstanceItsFiguresAndName) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action(
      "ec2", "DescribeInstances",
      "<DescribeInstancesResponse><reservationSet><item><instancesSet>"
      "<item><instanceId>i-1</instanceId><tagSet><item><key>env</key><value>x</value></item>"
      "<item><key>Name</key><value>web-01</value></item><item><key>Name</key><value>second</value></item></tagSet></"
      "item>"
      "<item><instanceId>i-2</instanceId><tagSet><item><key>name</key><value>lower</value></item></tagSet></item>"
      "</instancesSet></item><item><instancesSet>"
      "<item><instanceId>i-3</instanceId><tagSet><item><key>Name</key></item></tagSet></item>"
      "</instancesSet></item></reservationSet></DescribeInstancesResponse>");
  fake.on_action("monitoring", "GetMetricStatistics", [](const FakeAwsCall& call) {
    if (param(call, "Dimensions.member.1.Value") == "i-3" && param(call, "MetricName") == "NetworkIn")
      return FakeAws::error(400, "Throttling", "slow down");
    bool cpu = param(call, "MetricName") == "CPUUtilization";
    return FakeResponse::text(200, testing::metric_statistics_xml({cpu ? 42.0 : 2500000.0}));
  });
  Scanner scanner = fake_scanner(fake);
  auto metrics = collect_ec2_metrics(scanner);
  ASSERT_EQ(metrics.size(), 3u);
  EXPECT_EQ(metrics[0],
            (ResourceMetric{"i-1", "AWS", "us-east-1", "EC2 Instance", "web-01", "running", 42.0, 2.5, std::nullopt}));
  EXPECT_EQ(metrics[1].name, std::nullopt);
  EXPECT_EQ(metrics[2].name, "");
  EXPECT_EQ(metrics[2].cpu_utilization, 42.0);
  EXPECT_EQ(metrics[2].network_in_mb, std::nullopt);  // unknown, not 0

  fake.on_action("ec2", "DescribeInstances", [](const FakeAwsCall&) { return FakeResponse::text(500, "boom"); });
  EXPECT_THROW(collect_ec2_metrics(fake_scanner(fake)), net::Error);
}

TEST(DeleteAdvice, IdleInstanceIsRunningUnmanagedSettledAndMeasured) {
  testing::ProofRun proof("tests/core/providers/aws/checks/proof/aws_ec2_idle.proof.md");
  FakeAws fake;
  script_quiet_companions(fake);
  auto instance = [](const std::string& id, const std::string& state, const std::string& more = "",
                     const std::string& launched = "2023-06-01T00:00:00.000Z") {
    return "<item><instanceId>" + id + "</instanceId><imageId>ami-1</imageId><instanceState><code>16</code><name>" +
           state + "</name></instanceState><instanceType>m5.large</instanceType><launchTime>" + launched +
           "</launchTime>" + more + "</item>";
  };
  auto tag = [](const std::string& key, const std::string& value) { return tag_set({{"Name", "node"}, {key, value}}); };
  fake.on_action(
      "ec2", "DescribeInstances",
      "<DescribeInstancesResponse><reservationSet><item><instancesSet>" + instance("i-unused", "running") +
          instance("i-managed", "running", kManaged) + instance("i-silent", "running") +
          instance("i-new", "running", "", kYesterday) + instance("i-pending", "pending") +
          instance("i-stopping", "stopping") + instance("i-group", "running", tag("aws:autoscaling:groupName", "web")) +
          instance("i-eks-node", "running", tag("eks:nodegroup-name", "workers")) +
          instance("i-k8s-node", "running", tag("kubernetes.io/cluster/prod", "owned")) +
          instance("i-scheduled", "running", "<instanceLifecycle>scheduled</instanceLifecycle>") +
          instance("i-spot", "running",
                   "<instanceLifecycle>spot</instanceLifecycle><spotInstanceRequestId>sir-1</spotInstanceRequestId>") +
          instance("i-reserved", "running", "<capacityReservationId>cr-0a1b</capacityReservationId>") +
          instance("i-protected", "running") + instance("i-fleet", "running") + instance("i-spot-fleet", "running") +
          instance("i-busy-cpu", "running") + instance("i-busy-net", "running") + instance("i-busy-out", "running") +
          "</instancesSet></item></reservationSet></DescribeInstancesResponse>");
  fake.on_action("ec2", "DescribeFleets",
                 testing::ec2_set_xml("DescribeFleets", "fleetSet", {"<fleetId>fleet-0a</fleetId>"}));
  fake.on_action("ec2", "DescribeFleetInstances",
                 "<DescribeFleetInstancesResponse><requestId>r</requestId><fleetId>fleet-0a</fleetId>"
                 "<activeInstanceSet><item><instanceId>i-fleet</instanceId><instanceType>m5.large</instanceType>"
                 "</item></activeInstanceSet></DescribeFleetInstancesResponse>");
  fake.on_action("ec2", "DescribeSpotFleetRequests",
                 testing::ec2_set_xml("DescribeSpotFleetRequests", "spotFleetRequestConfigSet",
                                      {"<spotFleetRequestId>sfr-0a</spotFleetRequestId>"}));
  fake.on_action("ec2", "DescribeSpotFleetInstances",
                 "<DescribeSpotFleetInstancesResponse><requestId>r</requestId><spotFleetRequestId>sfr-0a"
                 "</spotFleetRequestId><activeInstanceSet><item><instanceId>i-spot-fleet</instanceId>"
                 "</item></activeInstanceSet></DescribeSpotFleetInstancesResponse>");
  fake.on_action("ec2", "DescribeInstanceAttribute", [](const FakeAwsCall& call) {
    const std::string id = param(call, "InstanceId");
    return FakeResponse::text(200, "<DescribeInstanceAttributeResponse><instanceId>" + id +
                                       "</instanceId><disableApiTermination><value>" +
                                       (id == "i-protected" ? "true" : "false") +
                                       "</value></disableApiTermination></DescribeInstanceAttributeResponse>");
  });
  fake.on_action("monitoring", "GetMetricStatistics", [](const FakeAwsCall& call) {
    const std::string id = param(call, "Dimensions.member.1.Value");
    const bool cpu = param(call, "MetricName") == "CPUUtilization";
    if (id == "i-silent") return datapoints_as_asked(call, {});
    if (id == "i-busy-cpu" && cpu) return datapoints_as_asked(call, {45.0});
    if (id == "i-busy-net" && param(call, "MetricName") == "NetworkIn") return datapoints_as_asked(call, {9e9});
    if (id == "i-busy-out" && param(call, "MetricName") == "NetworkOut") return datapoints_as_asked(call, {9e9});
    return datapoints_as_asked(call, {cpu ? 0.5 : 1000.0});
  });
  auto result = scan_idle_instances(fake_scanner(fake));
  proof.judge(result, {"i-unused", "i-managed", "i-new", "i-pending", "i-group", "i-scheduled", "i-spot", "i-reserved",
                       "i-protected", "i-fleet", "i-spot-fleet", "i-busy-cpu", "i-busy-net", "i-busy-out"});
  expect_delete_only_for(result.found, "i-unused");
  // No datapoint yet: not idle but unknown.
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"i-silent CPUUtilization, NetworkIn"});
}

}  // namespace
}  // namespace veydrin::aws
