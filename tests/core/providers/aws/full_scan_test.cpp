#include <gtest/gtest.h>

#include "core/net/timestamp.h"
#include "core/providers/aws/aws_check_table.h"
#include "scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

Scanner full_scanner(const FakeAws& fake) {
  AwsSettings settings = fake_settings(fake);
  settings.endpoints["logs"] = fake.base_url();
  return Scanner::create(load_aws_config(settings, env::Environment{}), {}, {2.0, 5.0, 7});
}

// An account where every check finds exactly one thing (the load balancer check finds nothing).
void script_account(FakeAws& fake) {
  fake.on_action("ec2", "DescribeVolumes", [](const FakeAwsCall& call) {
    bool available = param(call, "Filter.1.Value.1") == "available";
    return FakeResponse::text(
        200,
        testing::ec2_set_xml(
            "DescribeVolumes", "volumeSet",
            {available ? "<volumeId>vol-loose</volumeId><size>10</size><volumeType>gp2</volumeType>"
                         "<status>available</status><createTime>2023-01-01T00:00:00.000Z</createTime><attachmentSet/>"
                         "<tagSet><item><key>kubernetes.io/cluster/prod</key></item></tagSet>"
                       : "<volumeId>vol-quiet</volumeId><size>10</size><status>in-use</status>"
                         "<attachmentSet>" +
                             testing::ec2_volume_attachment("vol-quiet", "i-1", "attached") + "</attachmentSet>"}));
  });
  fake.on_action("ec2", "DescribeAddresses",
                 testing::ec2_set_xml("DescribeAddresses", "addressesSet", {testing::ec2_address("1.2.3.4")}));
  fake.on_action("ec2", "DescribeSnapshots",
                 testing::ec2_set_xml("DescribeSnapshots", "snapshotSet",
                                      {testing::ec2_snapshot("snap-old", "2020-01-01T00:00:00.000Z", "completed")}));
  fake.on_action("elasticloadbalancing", "DescribeLoadBalancers",
                 "<DescribeLoadBalancersResponse><DescribeLoadBalancersResult><LoadBalancers/>"
                 "</DescribeLoadBalancersResult></DescribeLoadBalancersResponse>");
  fake.on_action("rds", "DescribeDBInstances",
                 testing::rds_instances_xml({"<DBInstanceIdentifier>db-stopped</DBInstanceIdentifier>"
                                             "<DBInstanceStatus>stopped</DBInstanceStatus>",
                                             "<DBInstanceIdentifier>db-idle</DBInstanceIdentifier>"
                                             "<DBInstanceStatus>available</DBInstanceStatus>"
                                             "<InstanceCreateTime>2023-01-01T00:00:00.000Z</InstanceCreateTime>"
                                             "<DeletionProtection>false</DeletionProtection>"}));
  fake.on_action("ec2", "DescribeInstances", [](const FakeAwsCall& call) {
    if (param(call, "Filter.2.Value.1") == "eks:cluster-name")
      return FakeResponse::text(
          200,
          "<DescribeInstancesResponse><reservationSet><item><instancesSet><item><instanceId>i-node</instanceId>"
          "<instanceType>m5.large</instanceType><tagSet><item><key>eks:cluster-name</key><value>prod</value>"
          "</item></tagSet></item></instancesSet></item></reservationSet></DescribeInstancesResponse>");
    return FakeResponse::text(200, testing::ec2_instances_xml({{"i-idle", "m5.large"}, {"i-big", "c5.xlarge"}}));
  });
  fake.on_action("ec2", "DescribeNetworkInterfaces",
                 testing::ec2_set_xml("DescribeNetworkInterfaces", "networkInterfaceSet",
                                      {testing::ec2_network_interface("eni-1", "Amazon EKS")}));
  fake.on_action("ec2", "DescribeNatGateways",
                 testing::ec2_set_xml("DescribeNatGateways", "natGatewaySet",
                                      {testing::ec2_nat_gateway("nat-1", "available", "succeeded")}));
  fake.on_action(
      "ec2", "DescribeImages",
      testing::ec2_set_xml("DescribeImages", "imagesSet", {testing::ec2_image("ami-old", "2020-01-01T00:00:00.000Z")}));
  fake.on_action("ec2", "DescribeLaunchTemplateVersions", testing::ec2_launch_template_versions_xml({}));
  fake.on_action("autoscaling", "DescribeLaunchConfigurations", testing::autoscaling_launch_configurations_xml({}));
  fake.on_action("ec2", "DescribeImageAttribute", testing::ec2_launch_permissions_xml("ami-old", {}));
  fake.on_s3("GET", "/", [](const FakeAwsCall&) {
    return FakeResponse::text(200, testing::s3_buckets_xml({"bucket-empty"}), "application/xml");
  });
  fake.on_s3("GET", "/bucket-empty", [](const FakeAwsCall& call) {
    const auto& query = call.request.query;
    if (query.find("versions") != std::string::npos) return testing::xml_answer(testing::s3_versions_xml({}, {}));
    if (query.find("uploads") != std::string::npos) return testing::xml_answer(testing::s3_uploads_xml({}));
    if (query.find("website") != std::string::npos)
      return FakeResponse::text(404, testing::s3_error_xml("NoSuchWebsiteConfiguration", "none"), "application/xml");
    return FakeResponse::text(200, testing::s3_objects_xml(0, {}), "application/xml");
  });
  fake.on_action("monitoring", "GetMetricStatistics", [](const FakeAwsCall& call) {
    std::string id = param(call, "Dimensions.member.1.Value");
    bool cpu = param(call, "MetricName") == "CPUUtilization";
    if (id == "i-idle") return FakeResponse::text(200, testing::metric_statistics_xml({cpu ? 1.0 : 1000.0}));
    if (id == "i-big") return FakeResponse::text(200, testing::metric_statistics_xml({cpu ? 10.0 : 1e9}));
    return datapoints_as_asked(call, {0.0});
  });
}

std::vector<std::string> types(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.resource_type + " " + f.id);
  return out;
}

TEST(FullScan, RunsEveryCheckButTheLogCheckInItsFixedOrder) {
  // The checks by the resource type their failure records name.
  std::vector<std::string> checks;
  for (const auto* row : rows_in_order(kChecks, &CheckRow<Scanner>::scan_position))
    checks.emplace_back(row->step.res_type);
  EXPECT_EQ(checks, (std::vector<std::string>{"ebs", "eip", "snapshot", "elb", "rds_stop", "ec2_idle", "ec2_oversized",
                                              "rds_idle", "nat", "ami", "ebs_low_iops", "s3_lifecycle", "eks_node",
                                              "eks_nodegroup_floor", "eks_orphan_pv", "eks_orphan_eni", "eks_owner_gap",
                                              "eks_req_limit_drift"}));
  FakeAws fake;
  script_quiet_companions(fake);
  script_account(fake);
  fake.on_action("logs", "DescribeLogGroups", testing::log_groups_json({{"group", 10LL << 30}}));
  std::vector<std::string> expected{
      "EBS Volume vol-loose",          "Elastic IP 1.2.3.4",         "EBS Snapshot snap-old",
      "RDS Instance db-stopped",       "EC2 Instance i-idle",        "Oversized EC2 i-big",
      "RDS Instance db-idle",          "NAT Gateway nat-1",          "Old AMI ami-old",
      "Underutilized EBS vol-quiet",   "S3 Bucket bucket-empty",     "K8s Node (EKS) i-node",
      "K8s Orphan PV (EKS) vol-loose", "K8s Orphan ENI (EKS) eni-1", "K8s Ownership Gap (EKS) i-node"};
  EXPECT_EQ(types(full_scanner(fake).scan()), expected);
  EXPECT_TRUE(fake.calls("DescribeLogGroups").empty());
  EXPECT_EQ(fake.calls("DescribeLoadBalancers").size(), 1u);

  // A failed step drops out; the others keep their findings and their order.
  fake.on_action("ec2", "DescribeSnapshots",
                 [](const FakeAwsCall&) { return FakeAws::error(503, "Unavailable", "down", true); });
  fake.on_action("ec2", "DescribeNetworkInterfaces",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "no", true); });
  expected.erase(expected.begin() + 13);
  expected.erase(expected.begin() + 2);
  EXPECT_EQ(types(full_scanner(fake).scan()), expected);
}

TEST(FullScan, NeverFailsEvenWhenEveryRequestFails) {
  FakeAws fake;  // nothing scripted: every request is answered with an error
  Scanner scanner = full_scanner(fake);
  std::vector<WastedResource> findings;
  EXPECT_NO_THROW(findings = scanner.scan());
  EXPECT_TRUE(findings.empty());
  EXPECT_FALSE(fake.calls().empty());
}

}  // namespace
}  // namespace veydrin::aws
