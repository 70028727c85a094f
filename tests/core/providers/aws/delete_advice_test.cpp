// Every AWS rule that advises DELETE, fed one resource per member and state that EC2, RDS and S3
// use to show a resource in use or changing, beside one resource that nothing uses: only the last
// gets DELETE advice.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/net/timestamp.h"
#include "scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"
#include "tests/support/proof_table.h"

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
    if (silent.contains(param(call, "Dimensions.member.1.Value"))) return datapoints_as_asked(call, {});
    return datapoints_as_asked(call, {figure});
  });
}

const std::string kManaged = "<operator><managed>true</managed><principal>eks.amazonaws.com</principal></operator>";
const std::string kAssociatedResource =
    "<associatedResource>arn:aws:ecs:us-east-1:111122223333:task/c/1</associatedResource>";
const std::string kOwningService = "<instanceOwningService>ecs.amazonaws.com</instanceOwningService>";

// The tags Data Lifecycle Manager and AWS Backup write on the snapshots and images they make.
const std::string kLifecyclePolicyTags =
    "<tagSet><item><key>aws:dlm:lifecycle-policy-id</key><value>policy-0a1b2c3d4e5f60718</value></item>"
    "<item><key>aws:dlm:lifecycle-schedule-name</key><value>Default Schedule</value></item></tagSet>";
const std::string kBackupTags =
    "<tagSet><item><key>aws:backup:source-resource</key><value>vol-0123456789abcdef0:8c3a2c1e-backup-job</value>"
    "</item></tagSet>";

// A day before the fixed clock: within any look-back window.
const std::string kYesterday = "2024-02-29T00:00:00.000Z";
const std::string kOld = "2020-01-01T00:00:00.000Z";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  if (auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string tag_set(const std::vector<std::pair<std::string, std::string>>& tags) {
  std::string xml = "<tagSet>";
  for (const auto& [key, value] : tags) xml += "<item><key>" + key + "</key><value>" + value + "</value></item>";
  return xml + "</tagSet>";
}

const std::pair<std::string, std::string> kPvTag{"kubernetes.io/created-for/pv/name", "pvc-0a1b"};

// Volumes in every state and attachment EC2 describes, each with these tags.
std::vector<std::string> volumes_in_every_use(const std::vector<std::pair<std::string, std::string>>& tags) {
  using testing::ec2_volume;
  using testing::ec2_volume_attachment;
  const std::string t = tags.empty() ? "" : tag_set(tags);
  auto with_pv = tags;
  with_pv.push_back(kPvTag);
  return {
      ec2_volume("vol-unused", "available", "", t),
      ec2_volume("vol-attached", "in-use", ec2_volume_attachment("vol-attached", "i-1", "attached"), t),
      ec2_volume("vol-attaching", "in-use", ec2_volume_attachment("vol-attaching", "i-1", "attaching"), t),
      ec2_volume("vol-detaching", "in-use", ec2_volume_attachment("vol-detaching", "i-1", "detaching"), t),
      ec2_volume("vol-busy", "in-use", ec2_volume_attachment("vol-busy", "i-1", "busy"), t),
      ec2_volume("vol-available-attaching", "available",
                 ec2_volume_attachment("vol-available-attaching", "i-1", "attaching"), t),
      ec2_volume("vol-service", "in-use", ec2_volume_attachment("vol-service", "", "attached", kAssociatedResource), t),
      ec2_volume("vol-owning", "in-use", ec2_volume_attachment("vol-owning", "", "attached", kOwningService), t),
      ec2_volume("vol-managed", "available", "", kManaged + t),
      ec2_volume("vol-creating", "creating", "", t),
      ec2_volume("vol-deleting", "deleting", "", t),
      ec2_volume("vol-error", "error", "", t),
      replaced(ec2_volume("vol-new", "available", "", t), "2024-01-01T00:00:00.000Z", kYesterday),
      ec2_volume("vol-pv", "available", "", tag_set(with_pv)),
      // No state at all: nothing to judge by.
      "<volumeId>vol-stateless</volumeId><size>8</size>" + t,
  };
}

const std::vector<std::string> kEveryVolume{
    "vol-unused",  "vol-attached", "vol-attaching", "vol-detaching", "vol-busy",     "vol-available-attaching",
    "vol-service", "vol-owning",   "vol-managed",   "vol-creating",  "vol-deleting", "vol-error",
    "vol-new",     "vol-pv"};

TEST(DeleteAdvice, UnattachedVolumeIsOneNothingHolds) {
  testing::ProofRun proof("tests/core/providers/aws/proof/aws_ebs_unattached.proof.md");
  FakeAws fake;
  fake.on_action("ec2", "DescribeVolumes",
                 testing::ec2_set_xml("DescribeVolumes", "volumeSet", volumes_in_every_use({})));
  auto result = scan_ebs_volumes(fake_scanner(fake));
  proof.judge(result, kEveryVolume);
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "vol-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"vol-stateless status"});
}

TEST(DeleteAdvice, EksOrphanVolumeIsForReviewWhenItBacksAPersistentVolume) {
  testing::ProofRun proof("tests/core/providers/aws/proof/aws_eks_orphan_pv.proof.md");
  FakeAws fake;
  fake.on_action("ec2", "DescribeVolumes",
                 testing::ec2_set_xml("DescribeVolumes", "volumeSet",
                                      volumes_in_every_use({{"kubernetes.io/cluster/prod", "owned"}})));
  auto result = scan_eks_orphan_pv_volumes(fake_scanner(fake));
  proof.judge(result, kEveryVolume);
  expect_delete_only_for(result.found, "vol-unused");
  std::map<std::string, std::string> advice;
  for (const auto& f : result.found) advice[f.id] = f.action_type;
  // Reported once, by this check alone, and for review: EC2 cannot prove its claim gone.
  EXPECT_EQ(advice, (std::map<std::string, std::string>{{"vol-unused", "DELETE"}, {"vol-pv", "REVIEW"}}));
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"vol-stateless status"});
}

TEST(DeleteAdvice, UnderusedAttachedVolumeIsForReviewOnly) {
  using testing::ec2_volume;
  using testing::ec2_volume_attachment;
  FakeAws fake;
  fake.on_action(
      "ec2", "DescribeVolumes",
      testing::ec2_set_xml(
          "DescribeVolumes", "volumeSet",
          {ec2_volume("vol-quiet", "in-use", ec2_volume_attachment("vol-quiet", "i-1", "attached")),
           ec2_volume("vol-attaching", "in-use", ec2_volume_attachment("vol-attaching", "i-1", "attaching")),
           ec2_volume("vol-managed", "in-use", ec2_volume_attachment("vol-managed", "i-1", "attached"), kManaged),
           // Attached minutes ago: CloudWatch has nothing for it yet.
           ec2_volume("vol-new", "in-use", ec2_volume_attachment("vol-new", "i-1", "attached"))}));
  answer_metrics(fake, 3.0, {"vol-new"});
  auto result = scan_underutilized_ebs(fake_scanner(fake));
  // Attached to an instance is itself a use: the low figures are a signal, never a proof.
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0].id, "vol-quiet");
  EXPECT_EQ(result.found[0].action_type, "REVIEW");
  EXPECT_EQ(result.found[0].details, "Low IOPS (Attached but Idle, 100GB)");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"vol-new VolumeReadOps, VolumeWriteOps"});
}

// The block device mapping of one snapshot, in EC2's layout.
std::string ebs_mapping(const std::string& snapshot, const char* set = "blockDeviceMappingSet") {
  return std::string("<") + set + "><item><deviceName>/dev/xvdb</deviceName><ebs><snapshotId>" + snapshot +
         "</snapshotId></ebs></item></" + set + ">";
}

// One launch template with one version whose data is `data`, and every version of it.
void script_template(FakeAws& fake, const std::string& data) {
  fake.on_action("ec2", "DescribeLaunchTemplates",
                 testing::ec2_set_xml("DescribeLaunchTemplates", "launchTemplates",
                                      {"<launchTemplateId>lt-0pinned</launchTemplateId><launchTemplateName>pinned"
                                       "</launchTemplateName><createTime>2023-01-01T00:00:00.000Z</createTime>"
                                       "<defaultVersionNumber>2</defaultVersionNumber>"
                                       "<latestVersionNumber>2</latestVersionNumber>"}));
  fake.on_action("ec2", "DescribeLaunchTemplateVersions", [data](const FakeAwsCall& call) {
    // Version 1, the one a group pins, names the resource; the default version 2 does not.
    EXPECT_EQ(param(call, "LaunchTemplateId"), "lt-0pinned");
    return FakeResponse::text(
        200, testing::ec2_set_xml("DescribeLaunchTemplateVersions", "launchTemplateVersionSet",
                                  {"<launchTemplateId>lt-0pinned</launchTemplateId><versionNumber>1</versionNumber>"
                                   "<defaultVersion>false</defaultVersion><launchTemplateData>" +
                                       data + "</launchTemplateData>",
                                   "<launchTemplateId>lt-0pinned</launchTemplateId><versionNumber>2</versionNumber>"
                                   "<defaultVersion>true</defaultVersion><launchTemplateData><instanceType>t3.micro"
                                   "</instanceType></launchTemplateData>"}));
  });
}

// An EC2 Fleet whose override, and a Spot Fleet whose LaunchSpecifications entry, hold these members.
void script_fleets(FakeAws& fake, const std::string& fleet_override, const std::string& spot_specification) {
  fake.on_action("ec2", "DescribeFleets",
                 testing::ec2_set_xml("DescribeFleets", "fleetSet",
                                      {"<fleetId>fleet-0a</fleetId><fleetState>active</fleetState><type>maintain"
                                       "</type><launchTemplateConfigs><item><launchTemplateSpecification>"
                                       "<launchTemplateId>lt-0pinned</launchTemplateId><version>1</version>"
                                       "</launchTemplateSpecification><overrides><item><instanceType>m5.large"
                                       "</instanceType>" +
                                       fleet_override + "</item></overrides></item></launchTemplateConfigs>"}));
  fake.on_action(
      "ec2", "DescribeSpotFleetRequests",
      testing::ec2_set_xml("DescribeSpotFleetRequests", "spotFleetRequestConfigSet",
                           {"<spotFleetRequestId>sfr-0a</spotFleetRequestId><spotFleetRequestState>active"
                            "</spotFleetRequestState><spotFleetRequestConfig><iamFleetRole>arn:aws:iam::"
                            "111122223333:role/fleet</iamFleetRole><targetCapacity>1</targetCapacity>"
                            "<launchSpecifications><item><instanceType>m5.large</instanceType>" +
                            spot_specification + "</item></launchSpecifications></spotFleetRequestConfig>"}));
}

// A launch configuration with these members, in Auto Scaling's layout.
std::string launch_configuration_xml(const std::string& members) {
  return "<DescribeLaunchConfigurationsResponse xmlns=\"http://autoscaling.amazonaws.com/doc/2011-01-01/\">"
         "<DescribeLaunchConfigurationsResult><LaunchConfigurations><member><LaunchConfigurationName>lc-1"
         "</LaunchConfigurationName><ImageId>ami-launch-configuration</ImageId><InstanceType>t3.micro</InstanceType>" +
         members +
         "<CreatedTime>2023-01-01T00:00:00.000Z</CreatedTime></member></LaunchConfigurations>"
         "</DescribeLaunchConfigurationsResult><ResponseMetadata><RequestId>r</RequestId></ResponseMetadata>"
         "</DescribeLaunchConfigurationsResponse>";
}

TEST(DeleteAdvice, OldSnapshotIsCompletedAndBacksNothing) {
  using testing::ec2_snapshot;
  testing::ProofRun proof("tests/core/providers/aws/proof/aws_snapshot_old.proof.md");
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeImages",
                 testing::ec2_set_xml("DescribeImages", "imagesSet",
                                      {testing::ec2_image("ami-1", kOld, "available", false,
                                                          ebs_mapping("snap-image", "blockDeviceMapping"))}));
  script_template(fake, ebs_mapping("snap-template"));
  script_fleets(fake, ebs_mapping("snap-fleet"), ebs_mapping("snap-spot-fleet", "blockDeviceMapping"));
  fake.on_action("autoscaling", "DescribeLaunchConfigurations",
                 launch_configuration_xml("<BlockDeviceMappings><member><DeviceName>/dev/xvdb</DeviceName><Ebs>"
                                          "<SnapshotId>snap-launch-configuration</SnapshotId></Ebs></member>"
                                          "</BlockDeviceMappings>"));
  fake.on_action("ec2", "DescribeLockedSnapshots",
                 testing::ec2_set_xml("DescribeLockedSnapshots", "snapshotSet",
                                      {"<ownerId>111122223333</ownerId><snapshotId>snap-locked</snapshotId>"
                                       "<lockState>governance</lockState><lockDuration>30</lockDuration>",
                                       "<ownerId>111122223333</ownerId><snapshotId>snap-unused</snapshotId>"
                                       "<lockState>expired</lockState>"}));
  fake.on_action("ec2", "DescribeFastSnapshotRestores",
                 testing::ec2_set_xml("DescribeFastSnapshotRestores", "fastSnapshotRestoreSet",
                                      {"<snapshotId>snap-fast-restore</snapshotId><availabilityZone>us-east-1a"
                                       "</availabilityZone><state>enabled</state><ownerId>111122223333</ownerId>"}));
  fake.on_action(
      "ec2", "DescribeSnapshots",
      testing::ec2_set_xml(
          "DescribeSnapshots", "snapshotSet",
          {ec2_snapshot("snap-unused", kOld, "completed"), ec2_snapshot("snap-image", kOld, "completed"),
           ec2_snapshot("snap-template", kOld, "completed"), ec2_snapshot("snap-fleet", kOld, "completed"),
           ec2_snapshot("snap-spot-fleet", kOld, "completed"),
           ec2_snapshot("snap-launch-configuration", kOld, "completed"), ec2_snapshot("snap-locked", kOld, "completed"),
           ec2_snapshot("snap-fast-restore", kOld, "completed"), ec2_snapshot("snap-new", kYesterday, "completed"),
           ec2_snapshot("snap-pending", kOld, "pending"), ec2_snapshot("snap-recovering", kOld, "recovering"),
           ec2_snapshot("snap-error", kOld, "error"),
           // Restored from the archive until next week: someone is using it.
           ec2_snapshot("snap-restored", kOld, "completed",
                        "<storageTier>archive</storageTier><restoreExpiryTime>2024-03-08T00:00:00.000Z"
                        "</restoreExpiryTime>"),
           replaced(ec2_snapshot("snap-archived", kOld, "completed"), "<storageTier>standard", "<storageTier>archive"),
           // Made by a lifecycle policy, or a backup's recovery point: their retention keeps them.
           ec2_snapshot("snap-lifecycle", kOld, "completed", kLifecyclePolicyTags),
           ec2_snapshot("snap-backup", kOld, "completed", kBackupTags),
           "<snapshotId>snap-stateless</snapshotId><startTime>" + kOld + "</startTime><volumeSize>8</volumeSize>"}));
  auto result = scan_snapshots(fake_scanner(fake), 30);
  proof.judge(result, {"snap-unused", "snap-image", "snap-template", "snap-fleet", "snap-spot-fleet",
                       "snap-launch-configuration", "snap-locked", "snap-fast-restore", "snap-new", "snap-pending",
                       "snap-restored", "snap-archived", "snap-lifecycle", "snap-backup"});
  expect_delete_only_for(result.found, "snap-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"snap-stateless status"});
}

TEST(DeleteAdvice, UnusedElasticIpIsAssociatedWithNothingOrWithAnInstanceStoppedLongAgo) {
  using testing::ec2_address;
  testing::ProofRun proof("tests/core/providers/aws/proof/aws_eip_unused.proof.md");
  FakeAws fake;
  script_quiet_companions(fake);
  auto on = [](const std::string& instance) {
    return "<instanceId>" + instance + "</instanceId><associationId>eipassoc-" + instance +
           "</associationId><networkInterfaceId>eni-" + instance + "</networkInterfaceId>";
  };
  fake.on_action(
      "ec2", "DescribeAddresses",
      testing::ec2_set_xml(
          "DescribeAddresses", "addressesSet",
          {ec2_address("192.0.2.1"), ec2_address("192.0.2.2", on("i-running")),
           // A NAT gateway's or a load balancer's address: an interface, no instance.
           ec2_address("192.0.2.3", "<associationId>eipassoc-3</associationId>"),
           ec2_address("192.0.2.4",
                       "<networkInterfaceId>eni-nat</networkInterfaceId>"
                       "<networkInterfaceOwnerId>111122223333</networkInterfaceOwnerId>"
                       "<privateIpAddress>10.0.1.9</privateIpAddress>"),
           ec2_address("192.0.2.5", "<serviceManaged>alb</serviceManaged>"), ec2_address("192.0.2.6", on("i-pending")),
           ec2_address("192.0.2.7", on("i-stopped-lately")), ec2_address("192.0.2.8", on("i-hibernated")),
           ec2_address("192.0.2.9", on("i-stopped-long")), ec2_address("192.0.2.10", on("i-stopped-unsaid")),
           // From the account's own range; named by a reverse DNS record, or about to be.
           replaced(ec2_address("192.0.2.11"), "<publicIpv4Pool>amazon", "<publicIpv4Pool>ipv4pool-ec2-0a1b2c3d"),
           ec2_address("192.0.2.12"), ec2_address("192.0.2.13")}));
  // EC2 API 2016-11-15, DescribeAddressesAttribute: the PTR record of each allocation asked for.
  fake.on_action("ec2", "DescribeAddressesAttribute", [](const FakeAwsCall& call) {
    const std::string allocation = param(call, "AllocationId.1");
    std::string item =
        "<publicIp>" + allocation.substr(9) + "</publicIp><allocationId>" + allocation + "</allocationId>";
    if (allocation == "eipalloc-192.0.2.12") item += "<ptrRecord>mail.example.com.</ptrRecord>";
    if (allocation == "eipalloc-192.0.2.13")
      item += "<ptrRecordUpdate><value>mx.example.com.</value><status>PENDING</status></ptrRecordUpdate>";
    return FakeResponse::text(200, testing::ec2_set_xml("DescribeAddressesAttribute", "addressSet", {item}));
  });
  auto instance = [](const std::string& id, const std::string& state, const std::string& more = "") {
    return "<item><instanceId>" + id + "</instanceId><imageId>ami-1</imageId><instanceState><code>80</code><name>" +
           state + "</name></instanceState><launchTime>2023-01-01T00:00:00.000Z</launchTime>" + more + "</item>";
  };
  fake.on_action(
      "ec2", "DescribeInstances",
      "<DescribeInstancesResponse><reservationSet><item><instancesSet>" + instance("i-running", "running") +
          instance("i-pending", "pending") +
          instance("i-stopped-lately", "stopped", "<reason>User initiated (2024-02-28 09:00:00 GMT)</reason>") +
          instance("i-hibernated", "stopped",
                   "<reason>User initiated (2023-06-02 10:00:00 GMT)</reason><stateReason><code>"
                   "Client.UserInitiatedHibernate</code><message>Client.UserInitiatedHibernate: User initiated "
                   "hibernate</message></stateReason>") +
          instance("i-stopped-long", "stopped", "<reason>User initiated (2023-06-02 10:00:00 GMT)</reason>") +
          instance("i-stopped-unsaid", "stopped", "<reason/>") +
          "</instancesSet></item></reservationSet></DescribeInstancesResponse>");
  auto result = scan_elastic_ips(fake_scanner(fake));
  proof.judge(result, {"192.0.2.1", "192.0.2.2", "192.0.2.3", "192.0.2.4", "192.0.2.5", "192.0.2.6", "192.0.2.7",
                       "192.0.2.8", "192.0.2.11", "192.0.2.12", "192.0.2.13"});
  std::map<std::string, std::string> advice;
  for (const auto& f : result.found) advice[f.id] = f.action_type + " " + f.details;
  EXPECT_EQ(advice, (std::map<std::string, std::string>{{"192.0.2.1", "DELETE Unattached"},
                                                        {"192.0.2.7", "REVIEW Attached to Stopped Instance"},
                                                        {"192.0.2.8", "REVIEW Attached to Stopped Instance"},
                                                        {"192.0.2.9", "DELETE Attached to Stopped Instance"},
                                                        {"192.0.2.10", "REVIEW Attached to Stopped Instance"},
                                                        {"192.0.2.11", "REVIEW Unattached"},
                                                        {"192.0.2.12", "REVIEW Unattached"},
                                                        {"192.0.2.13", "REVIEW Unattached"}}));
  // The pool already keeps its address: its reverse DNS record is not asked.
  for (const auto& call : fake.calls("DescribeAddressesAttribute")) {
    EXPECT_NE(param(call, "AllocationId.1"), "eipalloc-192.0.2.11");
    EXPECT_EQ(param(call, "Attribute"), "domain-name");
  }
}

TEST(DeleteAdvice, IdleInstanceIsRunningUnmanagedSettledAndMeasured) {
  testing::ProofRun proof("tests/core/providers/aws/proof/aws_ec2_idle.proof.md");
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

// A DescribeDBInstances entry; RDS writes both replica lists, empty when there are none.
std::string db(const std::string& id, const std::string& status, const std::string& more = "",
               const std::string& created = "2023-01-01T00:00:00.000Z") {
  std::string xml = "<DBInstanceIdentifier>" + id +
                    "</DBInstanceIdentifier><DBInstanceClass>db.t3.micro</DBInstanceClass>"
                    "<Engine>postgres</Engine><DBInstanceStatus>" +
                    status + "</DBInstanceStatus><AllocatedStorage>20</AllocatedStorage><MultiAZ>false</MultiAZ>";
  for (const char* list : {"ReadReplicaDBInstanceIdentifiers", "ReadReplicaDBClusterIdentifiers"})
    if (more.find(std::string("<") + list + ">") == std::string::npos) xml += std::string("<") + list + "/>";
  return xml + "<InstanceCreateTime>" + created + "</InstanceCreateTime>" +
         (more.find("<DeletionProtection>") == std::string::npos ? "<DeletionProtection>false</DeletionProtection>"
                                                                 : "") +
         more;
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

TEST(DeleteAdvice, StoppedDatabaseIsOnlyForReviewSinceRdsStartsItAgain) {
  FakeAws fake;
  auto dbs = replicating_databases("stopped");
  for (const char* status : {"stopping", "starting", "available"})
    dbs.push_back(db(std::string("db-") + status, status));
  dbs.push_back(db("db-stopped", "stopped", "<AutomaticRestartTime>2024-03-05T10:00:00.000Z</AutomaticRestartTime>"));
  fake.on_action("rds", "DescribeDBInstances", testing::rds_instances_xml(dbs));
  auto found = scan_stopped_rds_instances(fake_scanner(fake)).found;
  // "The time when a stopped DB instance is restarted automatically": paused, not settled.
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].id, "db-stopped");
  EXPECT_EQ(found[0].action_type, "REVIEW");
  EXPECT_EQ(found[0].details, "Stopped Instance (20 GB)");
}

TEST(DeleteAdvice, IdleDatabaseIsAvailableUnprotectedStandsAloneAndIsMeasured) {
  testing::ProofRun proof("tests/core/providers/aws/proof/aws_rds_idle.proof.md");
  FakeAws fake;
  auto dbs = replicating_databases("available");
  for (const char* status : {"backing-up", "modifying", "upgrading"})
    dbs.push_back(db(std::string("db-") + status, status));
  dbs.push_back(db("db-unused", "available"));
  dbs.push_back(db("db-silent", "available"));
  dbs.push_back(db("db-busy", "available"));
  dbs.push_back(db("db-new", "available", "", kYesterday));
  dbs.push_back(db("db-protected", "available", "<DeletionProtection>true</DeletionProtection>"));
  dbs.push_back(replaced(db("db-reserved", "available"), "db.t3.micro", "db.r5.large"));
  dbs.push_back(replaced(db("db-reserved-size", "available"), "db.t3.micro", "db.m5.large"));
  fake.on_action("rds", "DescribeDBInstances", testing::rds_instances_xml(dbs));
  auto reserved = [](const std::string& id, const std::string& instance_class, const std::string& product,
                     const std::string& state) {
    return "<ReservedDBInstanceId>" + id + "</ReservedDBInstanceId><DBInstanceClass>" + instance_class +
           "</DBInstanceClass><StartTime>2023-06-01T00:00:00.000Z</StartTime><Duration>31536000</Duration>"
           "<DBInstanceCount>1</DBInstanceCount><ProductDescription>" +
           product + "</ProductDescription><OfferingType>All Upfront</OfferingType><MultiAZ>false</MultiAZ><State>" +
           state + "</State>";
  };
  // The unused one's class is reserved only by a retired term and for another engine.
  fake.on_action("rds", "DescribeReservedDBInstances",
                 rds_reserved_instances_xml({reserved("ri-r5", "db.r5.large", "postgresql", "active"),
                                             reserved("ri-m5", "db.m5.2xlarge", "postgresql", "active"),
                                             reserved("ri-old", "db.t3.micro", "postgresql", "retired"),
                                             reserved("ri-mysql", "db.t3.micro", "mysql", "active")}));
  fake.on_action("monitoring", "GetMetricStatistics", [](const FakeAwsCall& call) {
    const std::string id = param(call, "Dimensions.member.1.Value");
    if (id == "db-silent") return datapoints_as_asked(call, {});
    return datapoints_as_asked(call, {id == "db-busy" ? 3.0 : 0.0});
  });
  auto result = scan_idle_rds(fake_scanner(fake));
  proof.judge(result,
              {"db-unused", "db-source", "db-aurora-source", "db-replica", "db-cluster-replica", "db-cluster-member",
               "db-backing-up", "db-busy", "db-new", "db-protected", "db-reserved", "db-reserved-size"});
  expect_delete_only_for(result.found, "db-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"db-silent DatabaseConnections"});
}

// A refused reverse DNS or reservation listing leaves the candidate it was read for unjudged.
TEST(DeleteAdvice, AnUnreadableReverseDnsRecordOrReservationListLeavesTheCandidateUnjudged) {
  FakeAws fake;
  script_quiet_companions(fake);
  const auto refused = [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "no", true); };
  fake.on_action("ec2", "DescribeAddresses",
                 testing::ec2_set_xml("DescribeAddresses", "addressesSet", {testing::ec2_address("192.0.2.1")}));
  fake.on_action("ec2", "DescribeAddressesAttribute", refused);
  const auto addresses = scan_elastic_ips(fake_scanner(fake));
  EXPECT_TRUE(addresses.found.empty());
  EXPECT_EQ(unjudged_requests(addresses), std::set<std::string>{"192.0.2.1 DescribeAddressesAttribute"});

  fake.on_action("rds", "DescribeDBInstances", testing::rds_instances_xml({db("db-unused", "available")}));
  fake.on_action("rds", "DescribeReservedDBInstances", refused);
  answer_metrics(fake, 0.0);
  const auto databases = scan_idle_rds(fake_scanner(fake));
  EXPECT_TRUE(databases.found.empty());
  EXPECT_EQ(unjudged_requests(databases), std::set<std::string>{"db-unused DescribeReservedDBInstances"});
}

TEST(DeleteAdvice, IdleNatGatewayIsSettledUnroutedUnconnectedAndQuietEveryWay) {
  using testing::ec2_nat_gateway;
  testing::ProofRun proof("tests/core/providers/aws/proof/aws_nat_idle.proof.md");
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

TEST(DeleteAdvice, OldImageIsOneNothingLaunchesOrMayLaunch) {
  using testing::ec2_image;
  testing::ProofRun proof("tests/core/providers/aws/proof/aws_ami_old.proof.md");
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeInstances", testing::ec2_instance_states_xml({{"i-1", "stopped", "ami-instance"}}));
  script_template(fake, "<imageId>ami-template-pinned</imageId>");
  script_fleets(fake, "<imageId>ami-fleet</imageId>", "<imageId>ami-spot-fleet</imageId>");
  // A launch configuration on the second page.
  fake.on_action("autoscaling", "DescribeLaunchConfigurations", [](const FakeAwsCall& call) {
    if (param(call, "NextToken") == "<absent>")
      return FakeResponse::text(200, testing::autoscaling_launch_configurations_xml({}, "lc-page-2"));
    return FakeResponse::text(200, launch_configuration_xml(""));
  });
  fake.on_action("autoscaling", "DescribeAutoScalingGroups",
                 "<DescribeAutoScalingGroupsResponse><DescribeAutoScalingGroupsResult><AutoScalingGroups><member>"
                 "<AutoScalingGroupName>web</AutoScalingGroupName><MixedInstancesPolicy><LaunchTemplate>"
                 "<LaunchTemplateSpecification><LaunchTemplateId>lt-0pinned</LaunchTemplateId><Version>1</Version>"
                 "</LaunchTemplateSpecification><Overrides><member><InstanceType>m6g.large</InstanceType>"
                 "<ImageId>ami-group-override</ImageId></member></Overrides></LaunchTemplate></MixedInstancesPolicy>"
                 "<MinSize>1</MinSize><MaxSize>2</MaxSize><DesiredCapacity>1</DesiredCapacity></member>"
                 "</AutoScalingGroups></DescribeAutoScalingGroupsResult></DescribeAutoScalingGroupsResponse>");
  fake.on_action(
      "ec2", "DescribeImages",
      testing::ec2_set_xml(
          "DescribeImages", "imagesSet",
          {ec2_image("ami-unused", kOld), ec2_image("ami-instance", kOld), ec2_image("ami-template-pinned", kOld),
           ec2_image("ami-launch-configuration", kOld), ec2_image("ami-group-override", kOld),
           ec2_image("ami-fleet", kOld), ec2_image("ami-spot-fleet", kOld), ec2_image("ami-new", kYesterday),
           ec2_image("ami-launched-lately", kOld, "available", false,
                     "<lastLaunchedTime>2024-02-20T10:00:00Z</lastLaunchedTime>"),
           ec2_image("ami-lifecycle", kOld, "available", false, kLifecyclePolicyTags),
           ec2_image("ami-backup", kOld, "available", false, kBackupTags), ec2_image("ami-pending", kOld, "pending"),
           ec2_image("ami-transient", kOld, "transient"), ec2_image("ami-public", kOld, "available", true),
           ec2_image("ami-protected", kOld, "available", false,
                     "<deregistrationProtection>enabled-with-cooldown</deregistrationProtection>"),
           ec2_image("ami-shared", kOld)}));
  fake.on_action("ec2", "DescribeImageAttribute", [](const FakeAwsCall& call) {
    const std::string image = param(call, "ImageId");
    return FakeResponse::text(
        200, testing::ec2_launch_permissions_xml(
                 image, image == "ami-shared" ? std::vector<std::string>{"444455556666"} : std::vector<std::string>{}));
  });
  auto result = scan_old_amis(fake_scanner(fake));
  proof.judge(result, {"ami-unused", "ami-instance", "ami-template-pinned", "ami-launch-configuration",
                       "ami-group-override", "ami-fleet", "ami-spot-fleet", "ami-new", "ami-launched-lately",
                       "ami-lifecycle", "ami-pending", "ami-public", "ami-protected", "ami-shared"});
  expect_delete_only_for(result.found, "ami-unused");
  std::map<std::string, std::string> advice;
  for (const auto& f : result.found) advice[f.id] = f.action_type;
  EXPECT_EQ(
      advice,
      (std::map<std::string, std::string>{
          {"ami-unused", "DELETE"}, {"ami-public", "REVIEW"}, {"ami-protected", "REVIEW"}, {"ami-shared", "REVIEW"}}));
  EXPECT_TRUE(result.unjudged.empty());
  EXPECT_EQ(param(fake.calls("DescribeInstances").at(0), "IncludeManagedResources"), "true");
  EXPECT_EQ(param(fake.calls("DescribeLaunchTemplates").at(0), "IncludeManagedResources"), "true");
  auto configurations = fake.calls("DescribeLaunchConfigurations");
  ASSERT_EQ(configurations.size(), 2u);
  EXPECT_EQ(param(configurations[0], "MaxRecords"), "100");
  EXPECT_EQ(param(configurations[1], "NextToken"), "lc-page-2");
}

TEST(DeleteAdvice, OldImagesAreForReviewWhileATemplatePicksItsImageByParameter) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeInstances", testing::ec2_instance_states_xml({}));
  script_template(fake, "<imageId>resolve:ssm:/golden/ami-id</imageId>");
  fake.on_action("ec2", "DescribeImages",
                 testing::ec2_set_xml("DescribeImages", "imagesSet", {testing::ec2_image("ami-a", kOld)}));
  auto result = scan_old_amis(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0].action_type, "REVIEW");
  EXPECT_EQ(result.found[0].details,
            "Created: 2020-01-01. A launch template picks its image through a parameter: review before "
            "deregistering.");

  // Launch permissions that cannot be read leave the image unjudged.
  fake.on_action("ec2", "DescribeLaunchTemplates",
                 testing::ec2_set_xml("DescribeLaunchTemplates", "launchTemplates", {}));
  fake.on_action("ec2", "DescribeImageAttribute",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "denied", true); });
  result = scan_old_amis(fake_scanner(fake));
  EXPECT_TRUE(result.found.empty());
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"ami-a launch permissions"});
  // Without any of the launch sources, nothing proves an image unused.
  for (auto [service, action] :
       {std::pair{"autoscaling", "DescribeLaunchConfigurations"}, std::pair{"autoscaling", "DescribeAutoScalingGroups"},
        std::pair{"ec2", "DescribeFleets"}, std::pair{"ec2", "DescribeSpotFleetRequests"},
        std::pair{"ec2", "DescribeLaunchTemplates"}}) {
    FakeAws refusing;
    script_quiet_companions(refusing);
    refusing.on_action("ec2", "DescribeInstances", testing::ec2_instance_states_xml({}));
    refusing.on_action("ec2", "DescribeImages",
                       testing::ec2_set_xml("DescribeImages", "imagesSet", {testing::ec2_image("ami-a", kOld)}));
    refusing.on_action(service, action,
                       [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "denied", true); });
    EXPECT_THROW(scan_old_amis(fake_scanner(refusing)), net::Error) << action;
  }
}

TEST(DeleteAdvice, EksOrphanInterfaceIsOneNothingHoldsOrOwns) {
  using testing::ec2_network_interface;
  testing::ProofRun proof("tests/core/providers/aws/proof/aws_eks_orphan_eni.proof.md");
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
                                 "<status>attaching</status></attachment>"),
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
           ec2_network_interface("eni-endpoint", "VPC Endpoint Interface vpce-1 for EKS", "", "available", false,
                                 "vpc_endpoint"),
           ec2_network_interface("eni-branch", d, "", "available", false, "branch"),
           ec2_network_interface("eni-trunk", d, "", "available", false, "trunk"),
           ec2_network_interface("eni-managed", d, kManaged),
           "<networkInterfaceId>eni-terse</networkInterfaceId><description>" + d + "</description>"}));
  auto result = scan_eks_orphan_enis(fake_scanner(fake));
  proof.judge(result, {"eni-unused", "eni-in-use", "eni-attaching", "eni-address", "eni-eks-control-plane",
                       "eni-endpoint", "eni-managed"});
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "eni-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"eni-terse status"});
}

TEST(DeleteAdvice, EmptyBucketHoldsNothingAndServesNothing) {
  FakeAws fake;
  script_quiet_companions(fake);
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
