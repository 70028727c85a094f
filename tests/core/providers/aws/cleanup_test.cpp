// Every AWS cleanup operation reads its resource again and runs its check's judgement on what it
// reads: a resource put to use since the scan is left with the reason and never sent a delete,
// one still unused is deleted, one gone is left as no longer found (a gone Elastic IP counts as
// cleaned: nothing of it is billed any more).
#include <gtest/gtest.h>

#include <functional>

#include "core/providers/aws/aws_check_table.h"
#include "scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

enum class Since { unused, in_use, gone };

struct Operation {
  const char* resource_type;
  const char* id;
  const char* service;  // of the delete
  std::vector<const char*> deletes;
  std::function<void(FakeAws&, Since)> script;
  const char* in_use_reason;
};

FakeResponse not_found(const std::string& code) { return FakeAws::error(400, code, "does not exist", true); }

const std::string kOld = "2020-01-01T00:00:00.000Z";

std::vector<Operation> operations() {
  using testing::ec2_set_xml;
  return {
      {"EBS Volume",
       "vol-1",
       "ec2",
       {"DeleteVolume"},
       [](FakeAws& fake, Since since) {
         if (since == Since::gone)
           return fake.on_action("ec2", "DescribeVolumes",
                                 [](const FakeAwsCall&) { return not_found("InvalidVolume.NotFound"); });
         fake.on_action(
             "ec2", "DescribeVolumes",
             ec2_set_xml("DescribeVolumes", "volumeSet",
                         {since == Since::unused
                              ? testing::ec2_volume("vol-1", "available")
                              : testing::ec2_volume("vol-1", "in-use",
                                                    testing::ec2_volume_attachment("vol-1", "i-0abc", "attached"))}));
       },
       "in use: attached to i-0abc"},
      {"EBS Snapshot",
       "snap-1",
       "ec2",
       {"DeleteSnapshot"},
       [](FakeAws& fake, Since since) {
         if (since == Since::gone)
           return fake.on_action("ec2", "DescribeSnapshots",
                                 [](const FakeAwsCall&) { return not_found("InvalidSnapshot.NotFound"); });
         fake.on_action(
             "ec2", "DescribeSnapshots",
             ec2_set_xml("DescribeSnapshots", "snapshotSet", {testing::ec2_snapshot("snap-1", kOld, "completed")}));
         // Registered as an image's root since the scan.
         fake.on_action("ec2", "DescribeImages",
                        ec2_set_xml("DescribeImages", "imagesSet",
                                    {since == Since::unused
                                         ? testing::ec2_image("ami-other", kOld)
                                         : testing::ec2_image("ami-new", kOld, "available", false,
                                                              "<blockDeviceMapping><item><deviceName>/dev/xvda"
                                                              "</deviceName><ebs><snapshotId>snap-1</snapshotId>"
                                                              "</ebs></item></blockDeviceMapping>")}));
       },
       "in use: an image, a launch template or a fleet stands on it"},
      {"Elastic IP",
       "192.0.2.1",
       "ec2",
       {"DisassociateAddress", "ReleaseAddress"},
       [](FakeAws& fake, Since since) {
         fake.on_action(
             "ec2", "DescribeAddresses",
             ec2_set_xml("DescribeAddresses", "addressesSet",
                         since == Since::gone     ? std::vector<std::string>{}
                         : since == Since::unused ? std::vector<std::string>{testing::ec2_address("192.0.2.1")}
                                                  : std::vector<std::string>{testing::ec2_address(
                                                        "192.0.2.1",
                                                        "<instanceId>i-0abc</instanceId><associationId>"
                                                        "eipassoc-1</associationId>")}));
         fake.on_action("ec2", "DescribeInstances", testing::ec2_instance_states_xml({{"i-0abc", "running", "ami-1"}}));
       },
       "in use: attached to i-0abc (running)"},
      {"NAT Gateway",
       "nat-1",
       "ec2",
       {"DeleteNatGateway"},
       [](FakeAws& fake, Since since) {
         if (since == Since::gone)
           return fake.on_action("ec2", "DescribeNatGateways",
                                 [](const FakeAwsCall&) { return not_found("NatGatewayNotFound"); });
         fake.on_action("ec2", "DescribeNatGateways",
                        ec2_set_xml("DescribeNatGateways", "natGatewaySet",
                                    {testing::ec2_nat_gateway("nat-1", "available", "succeeded")}));
         // Clients connect through it since the scan.
         fake.on_action("monitoring", "GetMetricStatistics", [since](const FakeAwsCall& call) {
           const bool connections = param(call, "MetricName") == "ActiveConnectionCount";
           return datapoints_as_asked(call, {connections && since == Since::in_use ? 3.0 : 0.0});
         });
       },
       "in use: 3 active connection(s)"},
      {"RDS Instance",
       "db-1",
       "rds",
       {"DeleteDBInstance"},
       [](FakeAws& fake, Since since) {
         if (since == Since::gone)
           return fake.on_action("rds", "DescribeDBInstances", [](const FakeAwsCall&) {
             return FakeAws::error(404, "DBInstanceNotFound", "DBInstance db-1 not found.");
           });
         fake.on_action("rds", "DescribeDBInstances",
                        testing::rds_instances_xml({"<DBInstanceIdentifier>db-1</DBInstanceIdentifier>"
                                                    "<DBInstanceClass>db.t3.micro</DBInstanceClass>"
                                                    "<DBInstanceStatus>available</DBInstanceStatus>"
                                                    "<InstanceCreateTime>" +
                                                    kOld +
                                                    "</InstanceCreateTime><DeletionProtection>false"
                                                    "</DeletionProtection><ReadReplicaDBInstanceIdentifiers/>"}));
         // Started taking connections since the scan.
         fake.on_action("monitoring", "GetMetricStatistics", [since](const FakeAwsCall& call) {
           return datapoints_as_asked(call, {since == Since::in_use ? 4.0 : 0.0});
         });
       },
       "in use: up to 4 connection(s) in 7 day(s)"},
      {"Old AMI",
       "ami-1",
       "ec2",
       {"DeregisterImage"},
       [](FakeAws& fake, Since since) {
         fake.on_action(
             "ec2", "DescribeImages",
             ec2_set_xml("DescribeImages", "imagesSet",
                         since == Since::gone ? std::vector<std::string>{}
                                              : std::vector<std::string>{testing::ec2_image("ami-1", kOld)}));
         // An instance launched from it since the scan.
         fake.on_action(
             "ec2", "DescribeInstances",
             testing::ec2_instance_states_xml({{"i-0abc", "running", since == Since::in_use ? "ami-1" : "ami-other"}}));
         fake.on_action("ec2", "DescribeImageAttribute", testing::ec2_launch_permissions_xml("ami-1", {}));
       },
       "in use: an instance, template, group or fleet names it"},
  };
}

TEST(AwsCleanup, ReadsAgainAndDeletesOnlyWhatTheCheckStillAdvisesDeleting) {
  for (const auto& op : operations()) {
    for (Since since : {Since::unused, Since::in_use, Since::gone}) {
      SCOPED_TRACE(std::string(op.resource_type) + (since == Since::unused   ? " still unused"
                                                    : since == Since::in_use ? " put to use"
                                                                             : " gone"));
      FakeAws fake;
      script_quiet_companions(fake);
      op.script(fake, since);
      for (const char* action : op.deletes)
        fake.on_action(op.service, action,
                       "<" + std::string(action) + "Response><return>true</return></" + action + "Response>");
      const CleanupOperation<Scanner>* operation = cleanup_operation_of(kChecks, op.resource_type);
      ASSERT_NE(operation, nullptr);
      const WastedResource finding{op.id, "AWS", "us-east-1", op.resource_type, "", 1.0, "DELETE"};
      const CleanupResult result = operation->clean(fake_scanner(fake), finding);
      std::size_t deletes_sent = 0;
      for (const char* action : op.deletes) deletes_sent += fake.calls(action).size();
      if (since == Since::unused || (since == Since::gone && std::string(op.resource_type) == "Elastic IP")) {
        EXPECT_TRUE(result.cleaned) << result.reason;
        EXPECT_EQ(deletes_sent, since == Since::unused ? 1u : 0u);  // an unattached address needs no detaching
      } else {
        EXPECT_FALSE(result.cleaned);
        EXPECT_EQ(result.reason, since == Since::gone ? "no longer found" : op.in_use_reason);
        EXPECT_EQ(deletes_sent, 0u);
      }
    }
  }
}

TEST(AwsCleanup, ALoadBalancerIsReadAgainAndLeftSinceNothingJudgesOneUnused) {
  FakeAws fake;
  fake.on_action("elasticloadbalancing", "DescribeLoadBalancers", [](const FakeAwsCall& call) {
    if (param(call, "LoadBalancerArns.member.1").ends_with("/gone"))
      return FakeAws::error(400, "LoadBalancerNotFound", "One or more load balancers not found");
    return FakeResponse::text(
        200, "<DescribeLoadBalancersResponse><DescribeLoadBalancersResult><LoadBalancers><member><LoadBalancerArn>" +
                 param(call, "LoadBalancerArns.member.1") +
                 "</LoadBalancerArn><State><Code>active</Code></State></member></LoadBalancers>"
                 "</DescribeLoadBalancersResult></DescribeLoadBalancersResponse>");
  });
  const auto* operation = cleanup_operation_of(kChecks, "Load Balancer");
  ASSERT_NE(operation, nullptr);
  const std::string arn = "arn:aws:elasticloadbalancing:us-east-1:111122223333:loadbalancer/app/web/";
  auto result = operation->clean(fake_scanner(fake), {arn + "1", "AWS", "us-east-1", "Load Balancer"});
  EXPECT_FALSE(result.cleaned);
  EXPECT_EQ(result.reason, "no check finds a load balancer unused: its targets and traffic are not judged");
  result = operation->clean(fake_scanner(fake), {arn + "gone", "AWS", "us-east-1", "Load Balancer"});
  EXPECT_EQ(result.reason, "no longer found");
  EXPECT_TRUE(fake.calls("DeleteLoadBalancer").empty());
}

TEST(AwsCleanup, AnIdleDatabaseWithDeletionProtectionOrAReservationOrAStoppedOneIsLeftForReview) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"<DBInstanceStatus>available</DBInstanceStatus><DeletionProtection>true</DeletionProtection>", "protected:"},
      {"<DBInstanceStatus>available</DBInstanceStatus><DeletionProtection>false</DeletionProtection>"
       "<DBInstanceClass>db.m5.xlarge</DBInstanceClass><Engine>postgres</Engine>",
       "for review: the reserved DB instance ri-1"},
      {"<DBInstanceStatus>stopped</DBInstanceStatus><DeletionProtection>false</DeletionProtection>",
       "for review: RDS starts"},
  };
  for (const auto& [more, reason] : cases) {
    FakeAws fake;
    fake.on_action("rds", "DescribeDBInstances",
                   testing::rds_instances_xml({"<DBInstanceIdentifier>db-1</DBInstanceIdentifier>" + more +
                                               "<InstanceCreateTime>" + kOld + "</InstanceCreateTime>"}));
    fake.on_action("monitoring", "GetMetricStatistics",
                   [](const FakeAwsCall& call) { return datapoints_as_asked(call, {0.0}); });
    fake.on_action("rds", "DescribeReservedDBInstances",
                   rds_reserved_instances_xml({"<ReservedDBInstanceId>ri-1</ReservedDBInstanceId><DBInstanceClass>"
                                               "db.m5.large</DBInstanceClass><ProductDescription>postgresql"
                                               "</ProductDescription><State>active</State>"}));
    const auto result = clean_rds_instance(fake_scanner(fake), {"db-1", "AWS", "us-east-1", "RDS Instance"});
    EXPECT_FALSE(result.cleaned);
    EXPECT_TRUE(result.reason.starts_with(reason)) << result.reason;
    EXPECT_TRUE(fake.calls("DeleteDBInstance").empty());
  }
}

TEST(AwsCleanup, WhatCannotBeReadAgainIsLeftUnjudged) {
  FakeAws fake;
  fake.on_action("ec2", "DescribeNatGateways",
                 testing::ec2_set_xml("DescribeNatGateways", "natGatewaySet",
                                      {testing::ec2_nat_gateway("nat-1", "available", "succeeded")}));
  script_quiet_companions(fake);
  fake.on_action("monitoring", "GetMetricStatistics",
                 [](const FakeAwsCall&) { return FakeAws::error(400, "Throttling", "Rate exceeded"); });
  const auto result = clean_nat_gateway(fake_scanner(fake), {"nat-1", "AWS", "us-east-1", "NAT Gateway"});
  EXPECT_FALSE(result.cleaned);
  EXPECT_TRUE(result.reason.starts_with("could not be checked again: ")) << result.reason;
  EXPECT_TRUE(fake.calls("DeleteNatGateway").empty());
}

}  // namespace
}  // namespace veydrin::aws
