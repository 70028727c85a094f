#include <gtest/gtest.h>

#include "core/net/timestamp.h"
#include "tests/core/providers/aws/checks/delete_advice_fixture.h"
#include "tests/core/providers/aws/scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

std::string snapshot_item(const std::string& id, const std::string& start, const std::string& size) {
  std::string xml = "<item><snapshotId>" + id + "</snapshotId><status>completed</status>";
  if (!start.empty()) xml += "<startTime>" + start + "</startTime>";
  if (!size.empty()) xml += "<volumeSize>" + size + "</volumeSize>";
  return xml + "</item>";
}

// DescribeImages items whose block devices name snapshots (an empty id leaves ebs out).
std::string images_xml(const std::vector<std::vector<std::string>>& images, const std::string& next_token = "") {
  std::vector<std::string> items;
  int n = 0;
  for (const auto& snapshots : images) {
    std::string item = "<imageId>ami-" + std::to_string(++n) +
                       "</imageId><imageState>available</imageState>"
                       "<blockDeviceMapping>";
    for (const auto& snapshot : snapshots)
      item += snapshot.empty() ? "<item><deviceName>/dev/sdb</deviceName><virtualName>ephemeral0</virtualName></item>"
                               : "<item><deviceName>/dev/xvda</deviceName><ebs><snapshotId>" + snapshot +
                                     "</snapshotId><volumeSize>8</volumeSize><deleteOnTermination>true"
                                     "</deleteOnTermination><volumeType>gp3</volumeType></ebs></item>";
    items.push_back(item + "</blockDeviceMapping>");
  }
  return testing::ec2_set_xml("DescribeImages", "imagesSet", items, next_token);
}

TEST(ScanSnapshots, ReportsSnapshotsStartedStrictlyBeforeTheCutoff) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeImages", images_xml({}));
  std::int64_t cutoff = kFixedNow - 30 * 86400;
  fake.on_action("ec2", "DescribeSnapshots",
                 "<DescribeSnapshotsResponse><snapshotSet>" +
                     snapshot_item("snap-at", net::format_iso8601(cutoff), "8") +
                     snapshot_item("snap-before", net::format_iso8601(cutoff - 1), "8") +
                     snapshot_item("snap-none", "", "8") + snapshot_item("snap-frac", "2020-01-01T00:00:00.999Z", "") +
                     snapshot_item("snap-new", net::format_iso8601(kFixedNow - 10), "5") +
                     "</snapshotSet></DescribeSnapshotsResponse>");
  auto old = scan_snapshots(fake_scanner(fake), 30).found;
  ASSERT_EQ(old.size(), 2u);
  EXPECT_EQ(old[0].id, "snap-before");
  EXPECT_EQ(old[0].details, "Old Snapshot (8 GB)");
  EXPECT_DOUBLE_EQ(old[0].estimated_monthly_cost, 0.4);
  EXPECT_EQ(old[0].resource_type, "EBS Snapshot");
  EXPECT_EQ(old[1].details, "Old Snapshot (0 GB)");
  auto call = fake.calls("DescribeSnapshots").at(0);
  EXPECT_EQ(param(call, "Owner.1"), "self");
  EXPECT_EQ(call.params.size(), 3u);

  EXPECT_EQ(scan_snapshots(fake_scanner(fake), 0).found.size(), 4u);   // all that started before now
  EXPECT_EQ(scan_snapshots(fake_scanner(fake), -1).found.size(), 4u);  // cutoff in the future
  std::size_t requests = fake.calls().size();
  EXPECT_THROW(scan_snapshots(fake_scanner(fake), INT64_MAX), net::Error);
  EXPECT_EQ(fake.calls().size(), requests);
}

TEST(ScanSnapshots, ASnapshotBehindARegisteredImageGetsNoAdvice) {
  // EC2 refuses to delete a snapshot while an image it backs is registered (InvalidSnapshot.InUse);
  // disabled images are listed only when asked for.
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeSnapshots",
                 "<DescribeSnapshotsResponse><snapshotSet>" + snapshot_item("snap-ami", "2020-01-01T00:00:00Z", "8") +
                     snapshot_item("snap-disabled-ami", "2020-01-01T00:00:00Z", "8") +
                     snapshot_item("snap-free", "2020-01-01T00:00:00Z", "8") +
                     "</snapshotSet></DescribeSnapshotsResponse>");
  fake.on_action("ec2", "DescribeImages", [](const FakeAwsCall& call) {
    if (param(call, "NextToken") == "<absent>") return FakeResponse::text(200, images_xml({{"snap-ami", ""}}, "p2"));
    return FakeResponse::text(200, images_xml({{"snap-disabled-ami"}}));
  });
  auto old = scan_snapshots(fake_scanner(fake), 30).found;
  ASSERT_EQ(old.size(), 1u);
  EXPECT_EQ(old[0].id, "snap-free");
  auto images = fake.calls("DescribeImages");
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(param(images[0], "Owner.1"), "self");
  EXPECT_EQ(param(images[0], "IncludeDisabled"), "true");

  // Without the image listing no snapshot can be judged safe to delete.
  fake.on_action("ec2", "DescribeImages",
                 [](const FakeAwsCall&) { return FakeAws::error(403, "UnauthorizedOperation", "denied", true); });
  EXPECT_THROW(scan_snapshots(fake_scanner(fake), 30), net::Error);
}

TEST(DeleteAdvice, OldSnapshotIsCompletedAndBacksNothing) {
  using testing::ec2_snapshot;
  testing::ProofRun proof("tests/core/providers/aws/checks/proof/aws_snapshot_old.proof.md");
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeImages",
                 testing::ec2_set_xml("DescribeImages", "imagesSet",
                                      {testing::ec2_image("ami-1", kLongAgo, "available", false,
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
          {ec2_snapshot("snap-unused", kLongAgo, "completed"), ec2_snapshot("snap-image", kLongAgo, "completed"),
           ec2_snapshot("snap-template", kLongAgo, "completed"), ec2_snapshot("snap-fleet", kLongAgo, "completed"),
           ec2_snapshot("snap-spot-fleet", kLongAgo, "completed"),
           ec2_snapshot("snap-launch-configuration", kLongAgo, "completed"),
           ec2_snapshot("snap-locked", kLongAgo, "completed"), ec2_snapshot("snap-fast-restore", kLongAgo, "completed"),
           ec2_snapshot("snap-new", kYesterday, "completed"), ec2_snapshot("snap-pending", kLongAgo, "pending"),
           ec2_snapshot("snap-recovering", kLongAgo, "recovering"), ec2_snapshot("snap-error", kLongAgo, "error"),
           // Restored from the archive until next week: someone is using it.
           ec2_snapshot("snap-restored", kLongAgo, "completed",
                        "<storageTier>archive</storageTier><restoreExpiryTime>2024-03-08T00:00:00.000Z"
                        "</restoreExpiryTime>"),
           replaced(ec2_snapshot("snap-archived", kLongAgo, "completed"), "<storageTier>standard",
                    "<storageTier>archive"),
           // Made by a lifecycle policy, or a backup's recovery point: their retention keeps them.
           ec2_snapshot("snap-lifecycle", kLongAgo, "completed", kLifecyclePolicyTags),
           ec2_snapshot("snap-backup", kLongAgo, "completed", kBackupTags),
           "<snapshotId>snap-stateless</snapshotId><startTime>" + kLongAgo +
               "</startTime><volumeSize>8</volumeSize>"}));
  auto result = scan_snapshots(fake_scanner(fake), 30);
  proof.judge(result, {"snap-unused", "snap-image", "snap-template", "snap-fleet", "snap-spot-fleet",
                       "snap-launch-configuration", "snap-locked", "snap-fast-restore", "snap-new", "snap-pending",
                       "snap-restored", "snap-archived", "snap-lifecycle", "snap-backup"});
  expect_delete_only_for(result.found, "snap-unused");
  EXPECT_EQ(unjudged_requests(result), std::set<std::string>{"snap-stateless status"});
}

}  // namespace
}  // namespace veydrin::aws
