#pragma once
// What the AWS checks' DELETE-advice tests share. Each such test, beside its check's other tests,
// feeds the check one resource per member and state that EC2, RDS and S3 use to show a resource in
// use or changing, beside one resource that nothing uses: only the last gets DELETE advice, as the
// rule's proof table (proof/<rule_id>.proof.md) asks.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/net/timestamp.h"
#include "tests/core/providers/aws/scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"
#include "tests/support/printers.h"
#include "tests/support/proof_table.h"

namespace veydrin::aws {

// DELETE advice goes to `unused` alone, and `unused` gets it.
inline void expect_delete_only_for(const std::vector<WastedResource>& found, const std::string& unused) {
  bool advised = false;
  for (const auto& f : found) {
    if (f.action_type != "DELETE") continue;
    EXPECT_EQ(f.id, unused) << "DELETE advised for " << f.id << " (" << f.details << ")";
    advised = advised || f.id == unused;
  }
  EXPECT_TRUE(advised) << unused << " got no DELETE advice";
}

inline std::set<std::string> unjudged_requests(const CheckResult& result) {
  std::set<std::string> out;
  for (const auto& u : result.unjudged) out.insert(u.request);
  return out;
}

// Datapoints for every resource but those named `silent`, which have none in the window.
inline void answer_metrics(testing::FakeAws& fake, double figure, std::set<std::string> silent = {}) {
  fake.on_action("monitoring", "GetMetricStatistics", [figure, silent](const testing::FakeAwsCall& call) {
    if (silent.contains(param(call, "Dimensions.member.1.Value"))) return datapoints_as_asked(call, {});
    return datapoints_as_asked(call, {figure});
  });
}

inline const std::string kManaged =
    "<operator><managed>true</managed><principal>eks.amazonaws.com</principal></operator>";

inline const std::string kAssociatedResource =
    "<associatedResource>arn:aws:ecs:us-east-1:111122223333:task/c/1</associatedResource>";

inline const std::string kOwningService = "<instanceOwningService>ecs.amazonaws.com</instanceOwningService>";

// The tags Data Lifecycle Manager and AWS Backup write on the snapshots and images they make.
inline const std::string kLifecyclePolicyTags =
    "<tagSet><item><key>aws:dlm:lifecycle-policy-id</key><value>policy-0a1b2c3d4e5f60718</value></item>"
    "<item><key>aws:dlm:lifecycle-schedule-name</key><value>Default Schedule</value></item></tagSet>";

inline const std::string kBackupTags =
    "<tagSet><item><key>aws:backup:source-resource</key><value>vol-0123456789abcdef0:8c3a2c1e-backup-job</value>"
    "</item></tagSet>";

// A day before the fixed clock: within any look-back window.
inline const std::string kYesterday = "2024-02-29T00:00:00.000Z";

inline const std::string kLongAgo = "2020-01-01T00:00:00.000Z";

inline std::string replaced(std::string text, const std::string& from, const std::string& to) {
  if (auto at = text.find(from); at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

inline std::string tag_set(const std::vector<std::pair<std::string, std::string>>& tags) {
  std::string xml = "<tagSet>";
  for (const auto& [key, value] : tags) xml += "<item><key>" + key + "</key><value>" + value + "</value></item>";
  return xml + "</tagSet>";
}

inline const std::pair<std::string, std::string> kPvTag{"kubernetes.io/created-for/pv/name", "pvc-0a1b"};

// Volumes in every state and attachment EC2 describes, each with these tags.
inline std::vector<std::string> volumes_in_every_use(const std::vector<std::pair<std::string, std::string>>& tags) {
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

inline const std::vector<std::string> kEveryVolume{
    "vol-unused",  "vol-attached", "vol-attaching", "vol-detaching", "vol-busy",     "vol-available-attaching",
    "vol-service", "vol-owning",   "vol-managed",   "vol-creating",  "vol-deleting", "vol-error",
    "vol-new",     "vol-pv"};

// The block device mapping of one snapshot, in EC2's layout.
inline std::string ebs_mapping(const std::string& snapshot, const char* set = "blockDeviceMappingSet") {
  return std::string("<") + set + "><item><deviceName>/dev/xvdb</deviceName><ebs><snapshotId>" + snapshot +
         "</snapshotId></ebs></item></" + set + ">";
}

// One launch template with one version whose data is `data`, and every version of it.
inline void script_template(testing::FakeAws& fake, const std::string& data) {
  fake.on_action("ec2", "DescribeLaunchTemplates",
                 testing::ec2_set_xml("DescribeLaunchTemplates", "launchTemplates",
                                      {"<launchTemplateId>lt-0pinned</launchTemplateId><launchTemplateName>pinned"
                                       "</launchTemplateName><createTime>2023-01-01T00:00:00.000Z</createTime>"
                                       "<defaultVersionNumber>2</defaultVersionNumber>"
                                       "<latestVersionNumber>2</latestVersionNumber>"}));
  fake.on_action("ec2", "DescribeLaunchTemplateVersions", [data](const testing::FakeAwsCall& call) {
    // Version 1, the one a group pins, names the resource; the default version 2 does not.
    EXPECT_EQ(param(call, "LaunchTemplateId"), "lt-0pinned");
    return testing::FakeResponse::text(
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
inline void script_fleets(testing::FakeAws& fake, const std::string& fleet_override,
                          const std::string& spot_specification) {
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
inline std::string launch_configuration_xml(const std::string& members) {
  return "<DescribeLaunchConfigurationsResponse xmlns=\"http://autoscaling.amazonaws.com/doc/2011-01-01/\">"
         "<DescribeLaunchConfigurationsResult><LaunchConfigurations><member><LaunchConfigurationName>lc-1"
         "</LaunchConfigurationName><ImageId>ami-launch-configuration</ImageId><InstanceType>t3.micro</InstanceType>" +
         members +
         "<CreatedTime>2023-01-01T00:00:00.000Z</CreatedTime></member></LaunchConfigurations>"
         "</DescribeLaunchConfigurationsResult><ResponseMetadata><RequestId>r</RequestId></ResponseMetadata>"
         "</DescribeLaunchConfigurationsResponse>";
}

// A DescribeDBInstances entry; RDS writes both replica lists, empty when there are none.
inline std::string db_instance(const std::string& id, const std::string& status, const std::string& more = "",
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
inline std::vector<std::string> replicating_databases(const std::string& status) {
  return {
      db_instance("db-source", status,
                  "<ReadReplicaDBInstanceIdentifiers><ReadReplicaDBInstanceIdentifier>db-replica"
                  "</ReadReplicaDBInstanceIdentifier></ReadReplicaDBInstanceIdentifiers>"),
      db_instance("db-aurora-source", status,
                  "<ReadReplicaDBClusterIdentifiers><ReadReplicaDBClusterIdentifier>aurora-1"
                  "</ReadReplicaDBClusterIdentifier></ReadReplicaDBClusterIdentifiers>"),
      db_instance("db-replica", status,
                  "<ReadReplicaSourceDBInstanceIdentifier>db-source</ReadReplicaSourceDBInstanceIdentifier>"),
      db_instance("db-cluster-replica", status,
                  "<ReadReplicaSourceDBClusterIdentifier>aurora-0</ReadReplicaSourceDBClusterIdentifier>"),
      db_instance("db-cluster-member", status, "<DBClusterIdentifier>aurora-1</DBClusterIdentifier>"),
  };
}

}  // namespace veydrin::aws
