#include <gtest/gtest.h>

#include "core/json/value.h"
#include "tests/core/providers/aws/checks/delete_advice_fixture.h"
#include "tests/core/providers/aws/scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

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

TEST(DeleteAdvice, IdleNatGatewayIsSettledUnroutedUnconnectedAndQuietEveryWay) {
  using testing::ec2_nat_gateway;
  testing::ProofRun proof("tests/core/providers/aws/checks/proof/aws_nat_idle.proof.md");
  FakeAws fake;
  const std::vector<std::string> measured{"nat-0unused",  "nat-0routed",      "nat-0connected", "nat-0busy-out",
                                          "nat-0busy-in", "nat-0busy-source", "nat-0busy-back", "nat-0silent"};
  std::vector<std::string> gateways;
  for (const auto& id : measured) gateways.push_back(ec2_nat_gateway(id, "available", "succeeded"));
  for (auto [id, state] : {std::pair{"nat-0pending", "pending"}, std::pair{"nat-0deleting", "deleting"}})
    gateways.push_back(ec2_nat_gateway(id, state, "succeeded"));
  gateways.push_back(ec2_nat_gateway("nat-0assigning", "available", "assigning"));
  gateways.push_back(
      replaced(ec2_nat_gateway("nat-0new", "available", "succeeded"), "2024-01-01T00:00:00.000Z", kYesterday));
  gateways.push_back(ec2_nat_gateway("nat-0inspected", "available", "succeeded",
                                     "<attachedApplianceSet><item><type>network-firewall-proxy</type><applianceArn>"
                                     "arn:aws:network-firewall:us-east-1:111122223333:firewall/f</applianceArn>"
                                     "<attachmentState>attached</attachmentState></item></attachedApplianceSet>"));
  fake.on_action("ec2", "DescribeNatGateways", testing::ec2_set_xml("DescribeNatGateways", "natGatewaySet", gateways));
  fake.on_action("ec2", "DescribeRouteTables",
                 testing::ec2_set_xml("DescribeRouteTables", "routeTableSet",
                                      {"<routeTableId>rtb-0private</routeTableId><vpcId>vpc-1</vpcId><routeSet>"
                                       "<item><destinationCidrBlock>10.0.0.0/16</destinationCidrBlock><gatewayId>local"
                                       "</gatewayId><state>active</state><origin>CreateRouteTable</origin></item>"
                                       "<item><destinationCidrBlock>0.0.0.0/0</destinationCidrBlock><natGatewayId>"
                                       "nat-0routed</natGatewayId><state>active</state><origin>CreateRoute</origin>"
                                       "</item></routeSet><associationSet/><tagSet/><ownerId>111122223333</ownerId>"}));
  // A gateway moving 13 GB a day in 1-minute bursts of at most a few MB: only the Sum shows it.
  fake.on_action("monitoring", "GetMetricStatistics", [](const FakeAwsCall& call) {
    const std::string gateway = param(call, "Dimensions.member.1.Value");
    const std::string metric = param(call, "MetricName");
    if (gateway == "nat-0silent") return datapoints_as_asked(call, {});
    if (metric == "ActiveConnectionCount") return datapoints_as_asked(call, {gateway == "nat-0connected" ? 2.0 : 0.0});
    const bool busy = (gateway == "nat-0busy-out" && metric == "BytesOutToDestination") ||
                      (gateway == "nat-0busy-in" && metric == "BytesInFromDestination") ||
                      (gateway == "nat-0busy-source" && metric == "BytesInFromSource") ||
                      (gateway == "nat-0busy-back" && metric == "BytesOutToSource");
    return datapoints_as_asked(call, busy ? std::vector<double>(7, 1.3e10) : std::vector<double>(7, 1000.0));
  });
  auto result = scan_idle_nat_gateways(fake_scanner(fake));
  proof.judge(result,
              {"nat-0unused", "nat-0routed", "nat-0connected", "nat-0busy-out", "nat-0busy-in", "nat-0busy-source",
               "nat-0busy-back", "nat-0pending", "nat-0assigning", "nat-0new", "nat-0inspected"});
  std::map<std::string, std::string> advice;
  for (const auto& f : result.found) advice[f.id] = f.action_type + " " + f.details;
  EXPECT_EQ(advice, (std::map<std::string, std::string>{{"nat-0unused", "DELETE Idle Traffic (Max 0.01 MB)"},
                                                        {"nat-0routed", "REVIEW Idle Traffic (Max 0.01 MB)"}}));
  EXPECT_EQ(unjudged_requests(result),
            std::set<std::string>{"nat-0silent ActiveConnectionCount, BytesOutToDestination, BytesInFromDestination, "
                                  "BytesInFromSource, BytesOutToSource"});
  for (const auto& call : fake.calls("GetMetricStatistics"))
    EXPECT_EQ(param(call, "Statistics.member.1"),
              param(call, "MetricName") == "ActiveConnectionCount" ? "Maximum" : "Sum");
}

}  // namespace
}  // namespace veydrin::aws
