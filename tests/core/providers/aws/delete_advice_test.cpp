// Every AWS rule that advises DELETE, fed one resource per member and state that EC2, RDS and S3
// use to show a resource in use or changing, beside one resource that nothing uses: only the last
// gets DELETE advice.
#include <gtest/gtest.h>

#include <set>

#include "core/net/timestamp.h"
#include "scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

// DELETE advice goes to `unused` alone, and `unused` gets it.
void expect_delete_only_for(const std::vector<WastedResource>& found, const std::string& unused) {
  bool advised = false;
  for (const auto& f : found) {
    if (f.action_type != "DELETE") continue;
    EXPECT_EQ(f.id, unused) << "DELETE advised for " << f.id << " (" << f.details << ")";
    advised = advised || f.id == unused;
  }
  EXPECT_TRUE(advised) << unused << " got no DELETE advice";
}

std::set<std::string> unjudged_requests(const CheckResult& result) {
  std::set<std::string> out;
  for (const auto& u : result.unjudged) out.insert(u.request);
  return out;
}

// Datapoints for every resource but those named `silent`, which have none in the window.
void answer_metrics(FakeAws& fake, double figure, std::set<std::string> silent = {}) {
  fake.on_action("monitoring", "GetMetricStatistics", [figure, silent](const FakeAwsCall& call) {
    if (silent.contains(param(call, "Dimensions.member.1.Value")))
      return FakeResponse::text(200, testing::metric_statistics_xml({}));
    return FakeResponse::text(200, testing::metric_statistics_xml({figure}));
  });
}

const std::string kManaged = "<operator><managed>true</managed><principal>eks.amazonaws.com</principal></operator>";
const std::string kServiceAttachment =
    "<associatedResource>arn:aws:ecs:us-east-1:111122223333:task/c/1</associatedResource>"
    "<instanceOwningService>ecs.amazonaws.com</instanceOwningService>";

// The tags Data Lifecycle Manager and AWS Backup write on the snapshots and images they make.
const std::string kLifecyclePolicyTags =
    "<tagSet><item><key>aws:dlm:lifecycle-policy-id</key><value>policy-0a1b2c3d4e5f60718</value></item>"
    "<item><key>aws:dlm:lifecycle-schedule-name</key><value>Default Schedule</value></item></tagSet>";
const std::string kBackupTags =
    "<tagSet><item><key>aws:backup:source-resource</key><value>vol-0123456789abcdef0:8c3a2c1e-backup-job</value>"
    "</item></tagSet>";

// Volumes in every state and attachment EC2 describes; `tags` goes on each.
std::vector<std::string> volumes_in_every_use(const std::string& tags) {
  using testing::ec2_volume;
  using testing::ec2_volume_attachment;
  return {
      ec2_volume("vol-unused", "available", "", tags),
      ec2_volume("vol-attached", "in-use", ec2_volume_attachment("vol-attached", "i-1", "attached"), tags),
      ec2_volume("vol-attaching", "in-use", ec2_volume_attachment("vol-attaching", "i-1", "attaching"), tags),
      ec2_volume("vol-detaching", "in-use", ec2_volume_attachment("vol-detaching", "i-1", "detaching"), tags),
      ec2_volume("vol-busy", "in-use", ec2_volume_attachment("vol-busy", "i-1", "busy"), tags),
      ec2_volume("vol-available-attaching", "available",
                 ec2_volume_attachment("vol-available-attaching", "i-1", "attaching"), tags),
      ec2_volume("vol-service", "in-use", ec2_volume_attachment("vol-service", "", "attached", kServiceAttachment),
                 tags),
      ec2_volume("vol-managed", "available", "", kManaged + tags),
      ec2_volume("vol-creating", "creating", "", tags),
      ec2_volume("vol-deleting", "deleting", "", tags),
      ec2_volume("vol-error", "error", "", tags),
      // No state at all: nothing to judge by.
      "<volumeId>vol-stateless</volumeId><size>8</size>" + tags,
  };
}

TEST(DeleteAdvice, UnattachedVolumeIsOneNothingHolds) {
  FakeAws fake;
  fake.on_action("ec2", "DescribeVolumes",
                 testing::ec2_set_xml("DescribeVolumes", "volumeSet", volumes_in_every_use("")));
  auto result = scan_ebs_volumes(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "vol-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"vol-stateless status"});
}

TEST(DeleteAdvice, EksOrphanVolumeIsOneNothingHolds) {
  FakeAws fake;
  const std::string tags =
      "<tagSet><item><key>kubernetes.io/created-for/pv/name</key><value>pvc-1</value></item></tagSet>";
  fake.on_action("ec2", "DescribeVolumes",
                 testing::ec2_set_xml("DescribeVolumes", "volumeSet", volumes_in_every_use(tags)));
  auto result = scan_eks_orphan_pv_volumes(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "vol-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"vol-stateless status"});
}

TEST(DeleteAdvice, UnderusedVolumeIsSettledOnAnInstanceAndMeasured) {
  using testing::ec2_volume;
  using testing::ec2_volume_attachment;
  FakeAws fake;
  fake.on_action(
      "ec2", "DescribeVolumes",
      testing::ec2_set_xml(
          "DescribeVolumes", "volumeSet",
          {ec2_volume("vol-unused", "in-use", ec2_volume_attachment("vol-unused", "i-1", "attached")),
           ec2_volume("vol-attaching", "in-use", ec2_volume_attachment("vol-attaching", "i-1", "attaching")),
           ec2_volume("vol-detaching", "in-use", ec2_volume_attachment("vol-detaching", "i-1", "detaching")),
           ec2_volume("vol-busy", "in-use", ec2_volume_attachment("vol-busy", "i-1", "busy")),
           ec2_volume("vol-service", "in-use",
                      ec2_volume_attachment("vol-service", "", "attached", kServiceAttachment)),
           ec2_volume("vol-managed", "in-use", ec2_volume_attachment("vol-managed", "i-1", "attached"), kManaged),
           // Attached minutes ago: CloudWatch has nothing for it yet.
           ec2_volume("vol-new", "in-use", ec2_volume_attachment("vol-new", "i-1", "attached"))}));
  answer_metrics(fake, 3.0, {"vol-new"});
  auto result = scan_underutilized_ebs(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "vol-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"vol-new VolumeReadOps, VolumeWriteOps"});
}

TEST(DeleteAdvice, OldSnapshotIsCompletedAndBacksNothing) {
  using testing::ec2_snapshot;
  FakeAws fake;
  const std::string old = "2020-01-01T00:00:00.000Z";
  fake.on_action("ec2", "DescribeImages",
                 testing::ec2_set_xml("DescribeImages", "imagesSet",
                                      {testing::ec2_image("ami-1", old, "available", false,
                                                          "<blockDeviceMapping><item><deviceName>/dev/xvda</deviceName>"
                                                          "<ebs><snapshotId>snap-image</snapshotId></ebs></item>"
                                                          "</blockDeviceMapping>")}));
  fake.on_action(
      "ec2", "DescribeSnapshots",
      testing::ec2_set_xml(
          "DescribeSnapshots", "snapshotSet",
          {ec2_snapshot("snap-unused", old, "completed"), ec2_snapshot("snap-image", old, "completed"),
           ec2_snapshot("snap-pending", old, "pending"), ec2_snapshot("snap-recovering", old, "recovering"),
           ec2_snapshot("snap-recoverable", old, "recoverable"), ec2_snapshot("snap-error", old, "error"),
           // Restored from the archive until next week: someone is using it.
           ec2_snapshot("snap-restored", old, "completed",
                        "<storageTier>archive</storageTier><restoreExpiryTime>2024-03-08T00:00:00.000Z"
                        "</restoreExpiryTime>"),
           // Made by a lifecycle policy, or a backup's recovery point: their retention keeps them.
           ec2_snapshot("snap-lifecycle", old, "completed", kLifecyclePolicyTags),
           ec2_snapshot("snap-backup", old, "completed", kBackupTags),
           "<snapshotId>snap-stateless</snapshotId><startTime>" + old + "</startTime><volumeSize>8</volumeSize>"}));
  auto result = scan_snapshots(fake_scanner(fake), 30);
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "snap-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"snap-stateless status"});
}

TEST(DeleteAdvice, UnusedElasticIpIsAssociatedWithNothing) {
  using testing::ec2_address;
  FakeAws fake;
  fake.on_action(
      "ec2", "DescribeAddresses",
      testing::ec2_set_xml(
          "DescribeAddresses", "addressesSet",
          {ec2_address("192.0.2.1"),
           ec2_address("192.0.2.2",
                       "<instanceId>i-running</instanceId><associationId>eipassoc-2</associationId>"
                       "<networkInterfaceId>eni-2</networkInterfaceId>"),
           ec2_address("192.0.2.3", "<instanceId>i-pending</instanceId><associationId>eipassoc-3</associationId>"),
           ec2_address("192.0.2.4", "<instanceId>i-stopping</instanceId><associationId>eipassoc-4</associationId>"),
           // A NAT gateway's or a load balancer's address: an interface, no instance.
           ec2_address("192.0.2.5",
                       "<associationId>eipassoc-5</associationId>"
                       "<networkInterfaceId>eni-nat</networkInterfaceId>"
                       "<networkInterfaceOwnerId>111122223333</networkInterfaceOwnerId>"
                       "<privateIpAddress>10.0.1.9</privateIpAddress>"),
           ec2_address("192.0.2.6", "<serviceManaged>alb</serviceManaged>")}));
  fake.on_action(
      "ec2", "DescribeInstances",
      testing::ec2_instance_states_xml(
          {{"i-running", "running", "ami-1"}, {"i-pending", "pending", "ami-1"}, {"i-stopping", "stopping", "ami-1"}}));
  auto found = scan_elastic_ips(fake_scanner(fake));
  ASSERT_EQ(found.size(), 1u);
  expect_delete_only_for(found, "192.0.2.1");
}

TEST(DeleteAdvice, IdleInstanceIsRunningUnmanagedAndMeasured) {
  FakeAws fake;
  auto instance = [](const std::string& id, const std::string& state, const std::string& more = "") {
    return "<instanceId>" + id + "</instanceId><imageId>ami-1</imageId><instanceState><code>16</code><name>" + state +
           "</name></instanceState><instanceType>m5.large</instanceType>" + more;
  };
  // The tag Auto Scaling or a cluster writes on the instances it runs: the group replaces one deleted.
  auto group_tag = [](const std::string& key, const std::string& value) {
    return "<tagSet><item><key>Name</key><value>node</value></item><item><key>" + key + "</key><value>" + value +
           "</value></item></tagSet>";
  };
  fake.on_action("ec2", "DescribeInstances",
                 "<DescribeInstancesResponse><reservationSet><item><instancesSet><item>" +
                     instance("i-unused", "running") + "</item><item>" + instance("i-managed", "running", kManaged) +
                     "</item><item>" + instance("i-new", "running") + "</item><item>" +
                     instance("i-pending", "pending") + "</item><item>" + instance("i-stopping", "stopping") +
                     "</item><item>" + instance("i-shutting-down", "shutting-down") + "</item><item>" +
                     instance("i-group", "running", group_tag("aws:autoscaling:groupName", "web")) + "</item><item>" +
                     instance("i-eks-node", "running", group_tag("eks:nodegroup-name", "workers")) + "</item><item>" +
                     instance("i-eks-cluster", "running", group_tag("eks:cluster-name", "prod")) + "</item><item>" +
                     instance("i-k8s-node", "running", group_tag("kubernetes.io/cluster/prod", "owned")) +
                     "</item></instancesSet></item></reservationSet></DescribeInstancesResponse>");
  answer_metrics(fake, 0.5, {"i-new"});
  auto result = scan_idle_instances(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "i-unused");
  // Launched minutes ago: no datapoint yet, so not idle but unknown.
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"i-new CPUUtilization, NetworkIn"});
}

// A DescribeDBInstances entry; RDS writes both replica lists, empty when there are none.
std::string db(const std::string& id, const std::string& status, const std::string& more = "") {
  std::string xml = "<DBInstanceIdentifier>" + id +
                    "</DBInstanceIdentifier><DBInstanceClass>db.t3.micro</DBInstanceClass>"
                    "<Engine>postgres</Engine><DBInstanceStatus>" +
                    status + "</DBInstanceStatus><AllocatedStorage>20</AllocatedStorage><MultiAZ>false</MultiAZ>";
  for (const char* list : {"ReadReplicaDBInstanceIdentifiers", "ReadReplicaDBClusterIdentifiers"})
    if (more.find(std::string("<") + list + ">") == std::string::npos) xml += std::string("<") + list + "/>";
  return xml + "<DeletionProtection>false</DeletionProtection>" + more;
}

// Databases tied to others by replication or a cluster, in the given status.
std::vector<std::string> replicating_databases(const std::string& status) {
  return {
      db("db-source", status,
         "<ReadReplicaDBInstanceIdentifiers><ReadReplicaDBInstanceIdentifier>db-replica"
         "</ReadReplicaDBInstanceIdentifier></ReadReplicaDBInstanceIdentifiers>"),
      db("db-aurora-source", status,
         "<ReadReplicaDBClusterIdentifiers><ReadReplicaDBClusterIdentifier>aurora-1"
         "</ReadReplicaDBClusterIdentifier></ReadReplicaDBClusterIdentifiers>"),
      db("db-replica", status,
         "<ReadReplicaSourceDBInstanceIdentifier>db-source</ReadReplicaSourceDBInstanceIdentifier>"),
      db("db-cluster-replica", status,
         "<ReadReplicaSourceDBClusterIdentifier>aurora-0</ReadReplicaSourceDBClusterIdentifier>"),
      db("db-cluster-member", status, "<DBClusterIdentifier>aurora-1</DBClusterIdentifier>"),
  };
}

TEST(DeleteAdvice, StoppedDatabaseIsSettledAndStandsAlone) {
  FakeAws fake;
  auto dbs = replicating_databases("stopped");
  for (const char* status : {"stopping", "starting", "available", "backing-up", "modifying"})
    dbs.push_back(db(std::string("db-") + status, status));
  dbs.push_back(db("db-unused", "stopped"));
  fake.on_action("rds", "DescribeDBInstances", testing::rds_instances_xml(dbs));
  auto found = scan_stopped_rds_instances(fake_scanner(fake));
  ASSERT_EQ(found.size(), 1u);
  expect_delete_only_for(found, "db-unused");
}

TEST(DeleteAdvice, IdleDatabaseIsAvailableStandsAloneAndIsMeasured) {
  FakeAws fake;
  auto dbs = replicating_databases("available");
  for (const char* status : {"backing-up", "modifying", "stopping", "upgrading", "rebooting"})
    dbs.push_back(db(std::string("db-") + status, status));
  dbs.push_back(db("db-unused", "available"));
  dbs.push_back(db("db-new", "available"));
  fake.on_action("rds", "DescribeDBInstances", testing::rds_instances_xml(dbs));
  answer_metrics(fake, 0.0, {"db-new"});
  auto result = scan_idle_rds(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "db-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"db-new DatabaseConnections"});
}

TEST(DeleteAdvice, IdleNatGatewayIsSettledUninspectedAndMeasured) {
  using testing::ec2_nat_gateway;
  FakeAws fake;
  fake.on_action("ec2", "DescribeNatGateways",
                 testing::ec2_set_xml(
                     "DescribeNatGateways", "natGatewaySet",
                     {ec2_nat_gateway("nat-unused", "available", "succeeded"),
                      ec2_nat_gateway("nat-pending", "pending", "succeeded"),
                      ec2_nat_gateway("nat-deleting", "deleting", "succeeded"),
                      ec2_nat_gateway("nat-assigning", "available", "assigning"),
                      ec2_nat_gateway("nat-associating", "available", "associating"),
                      ec2_nat_gateway("nat-disassociating", "available", "disassociating"),
                      ec2_nat_gateway("nat-unassigning", "available", "unassigning"),
                      ec2_nat_gateway("nat-inspected", "available", "succeeded",
                                      "<attachedApplianceSet><item><type>network-firewall-proxy</type><applianceArn>"
                                      "arn:aws:network-firewall:us-east-1:111122223333:firewall/f</applianceArn>"
                                      "<attachmentState>attached</attachmentState></item></attachedApplianceSet>"),
                      ec2_nat_gateway("nat-new", "available", "succeeded"),
                      // Its subnet downloads: little goes out, much comes back.
                      ec2_nat_gateway("nat-downloading", "available", "succeeded")}));
  fake.on_action("monitoring", "GetMetricStatistics", [](const FakeAwsCall& call) {
    const std::string gateway = param(call, "Dimensions.member.1.Value");
    if (gateway == "nat-new") return FakeResponse::text(200, testing::metric_statistics_xml({}));
    const bool back = param(call, "MetricName") == "BytesInFromDestination";
    return FakeResponse::text(200, testing::metric_datapoints_xml(
                                       "Maximum", "Bytes", {back && gateway == "nat-downloading" ? 8.0e8 : 1000.0}));
  });
  auto result = scan_idle_nat_gateways(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "nat-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"nat-new BytesOutToDestination, BytesInFromDestination"});
}

TEST(DeleteAdvice, OldImageIsOneNothingLaunchesOrMayLaunch) {
  using testing::ec2_image;
  FakeAws fake;
  const std::string old = "2020-01-01T00:00:00.000Z";
  fake.on_action("ec2", "DescribeInstances", testing::ec2_instance_states_xml({{"i-1", "stopped", "ami-instance"}}));
  fake.on_action("ec2", "DescribeLaunchTemplateVersions", [](const FakeAwsCall& call) {
    // The default version on the first page, the latest of another template on the second.
    if (param(call, "NextToken") == "<absent>")
      return FakeResponse::text(200, testing::ec2_launch_template_versions_xml({"ami-template-default"}, "lt-2"));
    return FakeResponse::text(200, testing::ec2_launch_template_versions_xml({"ami-template-latest"}));
  });
  // An Auto Scaling group's launch configuration, on the second page.
  fake.on_action("autoscaling", "DescribeLaunchConfigurations", [](const FakeAwsCall& call) {
    if (param(call, "NextToken") == "<absent>")
      return FakeResponse::text(200, testing::autoscaling_launch_configurations_xml({}, "lc-page-2"));
    return FakeResponse::text(200, testing::autoscaling_launch_configurations_xml({"ami-launch-configuration"}));
  });
  fake.on_action(
      "ec2", "DescribeImages",
      testing::ec2_set_xml("DescribeImages", "imagesSet",
                           {ec2_image("ami-unused", old), ec2_image("ami-instance", old),
                            ec2_image("ami-template-default", old), ec2_image("ami-template-latest", old),
                            ec2_image("ami-launched-lately", old, "available", false,
                                      "<lastLaunchedTime>2024-02-20T10:00:00Z</lastLaunchedTime>"),
                            ec2_image("ami-launch-configuration", old),
                            ec2_image("ami-lifecycle", old, "available", false, kLifecyclePolicyTags),
                            ec2_image("ami-backup", old, "available", false, kBackupTags),
                            ec2_image("ami-pending", old, "pending"), ec2_image("ami-transient", old, "transient"),
                            ec2_image("ami-public", old, "available", true), ec2_image("ami-shared", old)}));
  fake.on_action("ec2", "DescribeImageAttribute", [](const FakeAwsCall& call) {
    const std::string image = param(call, "ImageId");
    return FakeResponse::text(
        200, testing::ec2_launch_permissions_xml(
                 image, image == "ami-shared" ? std::vector<std::string>{"444455556666"} : std::vector<std::string>{}));
  });
  auto result = scan_old_amis(fake_scanner(fake));
  expect_delete_only_for(result.found, "ami-unused");
  std::map<std::string, std::string> advice;
  for (const auto& f : result.found) advice[f.id] = f.action_type;
  EXPECT_EQ(advice, (std::map<std::string, std::string>{
                        {"ami-unused", "DELETE"}, {"ami-public", "REVIEW"}, {"ami-shared", "REVIEW"}}));
  EXPECT_TRUE(result.unjudged.empty());
  auto templates = fake.calls("DescribeLaunchTemplateVersions");
  ASSERT_EQ(templates.size(), 2u);
  EXPECT_EQ(param(templates[0], "LaunchTemplateVersion.1"), "$Latest");
  EXPECT_EQ(param(templates[0], "LaunchTemplateVersion.2"), "$Default");
  EXPECT_EQ(param(fake.calls("DescribeInstances").at(0), "IncludeManagedResources"), "true");
  auto configurations = fake.calls("DescribeLaunchConfigurations");
  ASSERT_EQ(configurations.size(), 2u);
  EXPECT_EQ(param(configurations[0], "MaxRecords"), "100");
  EXPECT_EQ(param(configurations[1], "NextToken"), "lc-page-2");
}

TEST(DeleteAdvice, OldImagesAreForReviewWhileATemplatePicksItsImageByParameter) {
  FakeAws fake;
  fake.on_action("ec2", "DescribeInstances", testing::ec2_instance_states_xml({}));
  fake.on_action("ec2", "DescribeLaunchTemplateVersions",
                 testing::ec2_launch_template_versions_xml({"resolve:ssm:/golden/ami-id"}));
  fake.on_action("autoscaling", "DescribeLaunchConfigurations", testing::autoscaling_launch_configurations_xml({}));
  fake.on_action(
      "ec2", "DescribeImages",
      testing::ec2_set_xml("DescribeImages", "imagesSet", {testing::ec2_image("ami-a", "2020-01-01T00:00:00.000Z")}));
  auto result = scan_old_amis(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0].action_type, "REVIEW");
  EXPECT_EQ(result.found[0].details,
            "Created: 2020-01-01. A launch template picks its image through a parameter: review before "
            "deregistering.");

  // Launch permissions that cannot be read leave the image unjudged.
  fake.on_action("ec2", "DescribeLaunchTemplateVersions", testing::ec2_launch_template_versions_xml({}));
  fake.on_action("ec2", "DescribeImageAttribute",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "denied", true); });
  result = scan_old_amis(fake_scanner(fake));
  EXPECT_TRUE(result.found.empty());
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"ami-a launch permissions"});
  // Without the launch configurations, or the templates, nothing proves an image unused.
  fake.on_action("autoscaling", "DescribeLaunchConfigurations",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "AccessDenied", "denied"); });
  EXPECT_THROW(scan_old_amis(fake_scanner(fake)), net::Error);
  fake.on_action("ec2", "DescribeLaunchTemplateVersions",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "denied", true); });
  EXPECT_THROW(scan_old_amis(fake_scanner(fake)), net::Error);
}

TEST(DeleteAdvice, EksOrphanInterfaceIsOneNothingHoldsOrOwns) {
  using testing::ec2_network_interface;
  FakeAws fake;
  const std::string d = "aws-K8S-i-0123";
  fake.on_action(
      "ec2", "DescribeNetworkInterfaces",
      testing::ec2_set_xml(
          "DescribeNetworkInterfaces", "networkInterfaceSet",
          {ec2_network_interface("eni-unused", d),
           ec2_network_interface("eni-in-use", d,
                                 "<attachment><attachmentId>eni-attach-1</attachmentId><instanceId>i-1</instanceId>"
                                 "<deviceIndex>1</deviceIndex><status>attached</status></attachment>",
                                 "in-use"),
           ec2_network_interface("eni-attaching", d,
                                 "<attachment><attachmentId>eni-attach-2</attachmentId><instanceId>i-1</instanceId>"
                                 "<status>attaching</status></attachment>",
                                 "attaching"),
           ec2_network_interface("eni-detaching", d,
                                 "<attachment><attachmentId>eni-attach-3</attachmentId><instanceId>i-1</instanceId>"
                                 "<status>detaching</status></attachment>",
                                 "detaching"),
           ec2_network_interface("eni-associated", d, "", "associated"),
           ec2_network_interface("eni-address", d,
                                 "<association><publicIp>198.51.100.7</publicIp><ipOwnerId>111122223333</ipOwnerId>"
                                 "<allocationId>eipalloc-7</allocationId><associationId>eipassoc-7</associationId>"
                                 "</association>"),
           ec2_network_interface("eni-eks-control-plane", "Amazon EKS prod", "", "available", true),
           ec2_network_interface("eni-endpoint", "VPC Endpoint Interface vpce-1 for EKS", "", "available", true,
                                 "vpc_endpoint"),
           ec2_network_interface("eni-branch", d, "", "available", false, "branch"),
           ec2_network_interface("eni-trunk", d, "", "available", false, "trunk"),
           ec2_network_interface("eni-managed", d, kManaged),
           "<networkInterfaceId>eni-terse</networkInterfaceId><description>" + d + "</description>"}));
  auto result = scan_eks_orphan_enis(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "eni-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"eni-terse status"});
}

TEST(DeleteAdvice, EmptyBucketHoldsNothingAndServesNothing) {
  FakeAws fake;
  const std::vector<std::string> names{"b-unused", "b-objects", "b-noncurrent", "b-markers", "b-upload", "b-website"};
  fake.on_s3("GET", "/", [names](const FakeAwsCall&) {
    return testing::xml_answer(testing::s3_buckets_xml(names, std::vector<std::string>(names.size(), "us-east-1")));
  });
  for (const auto& name : names) {
    fake.on_s3("GET", "/" + name, [name](const FakeAwsCall& call) {
      const auto& query = call.request.query;
      if (query.find("versions") != std::string::npos)
        return testing::xml_answer(testing::s3_versions_xml(
            name == "b-noncurrent" ? std::vector<std::string>{"k"} : std::vector<std::string>{},
            name == "b-markers" ? std::vector<std::string>{"k"} : std::vector<std::string>{}));
      if (query.find("uploads") != std::string::npos)
        return testing::xml_answer(testing::s3_uploads_xml(name == "b-upload" ? std::vector<std::string>{"big.bin"}
                                                                              : std::vector<std::string>{}));
      if (query.find("website") != std::string::npos) {
        if (name == "b-website") return testing::xml_answer(testing::s3_website_redirect_xml("www.example.com"));
        return FakeResponse::text(404, testing::s3_error_xml("NoSuchWebsiteConfiguration", "none"), "application/xml");
      }
      if (query.find("lifecycle") != std::string::npos) return testing::xml_answer(testing::s3_lifecycle_xml(1));
      return testing::xml_answer(
          testing::s3_objects_xml(name == "b-objects" ? 1 : 0,
                                  name == "b-objects" ? std::vector<std::string>{"k"} : std::vector<std::string>{}));
    });
  }
  answer_metrics(fake, 5.0);
  auto result = scan_s3_buckets(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "b-unused");
  EXPECT_TRUE(result.unjudged.empty()) << unjudged_text(result.unjudged);
  // Objects, versions, uploads, then the website; then which buckets it names.
  EXPECT_EQ(fake.calls("GET /b-website").at(3).params, (net::QueryParams{{"website", ""}}));
}

}  // namespace
}  // namespace veydrin::aws
