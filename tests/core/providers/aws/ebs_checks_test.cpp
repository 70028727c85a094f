#include <gtest/gtest.h>

#include "core/net/timestamp.h"
#include "scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;

const std::string kAvailable =
    "<status>available</status><createTime>2023-01-01T00:00:00.000Z</createTime><attachmentSet/>";

// The state and attachment of a volume attached to an instance, as DescribeVolumes writes them.
std::string in_use(const std::string& volume) {
  return "<status>in-use</status><attachmentSet>" + testing::ec2_volume_attachment(volume, "i-1", "attached") +
         "</attachmentSet>";
}

std::string volumes_xml(const std::string& items) {
  return "<DescribeVolumesResponse><volumeSet>" + items + "</volumeSet></DescribeVolumesResponse>";
}

std::string snapshot_item(const std::string& id, const std::string& start, const std::string& size) {
  std::string xml = "<item><snapshotId>" + id + "</snapshotId><status>completed</status>";
  if (!start.empty()) xml += "<startTime>" + start + "</startTime>";
  if (!size.empty()) xml += "<volumeSize>" + size + "</volumeSize>";
  return xml + "</item>";
}

TEST(ScanEbsVolumes, PricesEveryAvailableVolume) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeVolumes",
                 volumes_xml("<item><volumeId>vol-a</volumeId><size>20</size>" + kAvailable + "</item>" +
                             "<item><volumeId>vol-b</volumeId><volumeType>gp3</volumeType>" + kAvailable + "</item>" +
                             "<item><volumeId>vol-c</volumeId><size>1000</size><volumeType>sc1</volumeType>" +
                             kAvailable + "</item><item><volumeId>vol-d</volumeId><size>100</size>" +
                             "<volumeType>gp2</volumeType>" + kAvailable + "</item>"));
  auto findings = scan_ebs_volumes(fake_scanner(fake)).found;
  std::vector<WastedResource> expected{
      {"vol-a", "AWS", "us-east-1", "EBS Volume", "20 GB (standard)", 1.0, "DELETE"},
      {"vol-b", "AWS", "us-east-1", "EBS Volume", "0 GB (gp3)", 0.0, "DELETE"},
      {"vol-c", "AWS", "us-east-1", "EBS Volume", "1000 GB (sc1)", 80.0, "DELETE"},
      {"vol-d", "AWS", "us-east-1", "EBS Volume", "100 GB (gp2)", 10.0, "DELETE"},
  };
  ASSERT_EQ(findings.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(findings[i].details, expected[i].details);
    EXPECT_DOUBLE_EQ(findings[i].estimated_monthly_cost, expected[i].estimated_monthly_cost);
    EXPECT_EQ(findings[i].id, expected[i].id);
    EXPECT_EQ(findings[i].resource_type, "EBS Volume");
    EXPECT_EQ(findings[i].region, "us-east-1");
  }
  auto call = fake.calls("DescribeVolumes").at(0);
  EXPECT_EQ(param(call, "Filter.1.Name"), "status");
  EXPECT_EQ(param(call, "Filter.1.Value.1"), "available");
  EXPECT_EQ(call.params.size(), 4u);  // Action, Version and the one filter
}

TEST(ScanEbsVolumes, EmptyAnswerIsEmptyAndAnErrorIsAFailure) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeVolumes", volumes_xml(""));
  EXPECT_TRUE(scan_ebs_volumes(fake_scanner(fake)).found.empty());
  fake.on_action("ec2", "DescribeVolumes",
                 [](const FakeAwsCall&) { return FakeAws::error(503, "Unavailable", "down", true); });
  EXPECT_THROW(scan_ebs_volumes(fake_scanner(fake)), net::Error);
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

TEST(ScanUnderutilizedEbs, ReportsVolumesBelowOneHundredOpsAndNeverOnUnreadableFigures) {
  FakeAws fake;
  script_quiet_companions(fake);
  fake.on_action("ec2", "DescribeVolumes",
                 volumes_xml("<item><volumeId>vol-quiet</volumeId><size>50</size><volumeType>io2</volumeType>" +
                             in_use("vol-quiet") + "</item><item><volumeId>vol-busy</volumeId><size>50</size>" +
                             in_use("vol-busy") + "</item><item><volumeId>vol-empty</volumeId><size>10</size>" +
                             in_use("vol-empty") + "</item><item><volumeId>vol-unknown</volumeId><size>10</size>" +
                             in_use("vol-unknown") + "</item>"));
  fake.on_action("monitoring", "GetMetricStatistics", [](const FakeAwsCall& call) {
    std::string volume = param(call, "Dimensions.member.1.Value");
    bool reads = param(call, "MetricName") == "VolumeReadOps";
    if (volume == "vol-quiet") return FakeResponse::text(200, testing::metric_statistics_xml({reads ? 99.0 : 0.0}));
    if (volume == "vol-busy") return FakeResponse::text(200, testing::metric_statistics_xml({reads ? 100.0 : 0.0}));
    if (volume == "vol-empty") return FakeResponse::text(200, testing::metric_statistics_xml({}));
    return FakeAws::error(400, "AccessDenied", "no metrics");
  });
  Scanner scanner = fake_scanner(fake);
  const auto result = scan_underutilized_ebs(scanner);
  const auto& findings = result.found;
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "vol-quiet");
  EXPECT_EQ(findings[0].details, "Low IOPS (Attached but Idle, 50GB)");
  EXPECT_DOUBLE_EQ(findings[0].estimated_monthly_cost, 4.0);
  EXPECT_EQ(findings[0].resource_type, "Underutilized EBS");
  // A volume without any datapoint is unknown, not idle; both figures of the unread volume fail,
  // and it counts once.
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "vol-empty VolumeReadOps, VolumeWriteOps");
  EXPECT_EQ(result.unjudged[0].reason, "no datapoint in the last 7 day(s)");
  EXPECT_EQ(result.unjudged[1].request, "vol-unknown VolumeReadOps, VolumeWriteOps");
  auto metric_calls = fake.calls("GetMetricStatistics");
  ASSERT_EQ(metric_calls.size(), 8u);
  EXPECT_EQ(param(metric_calls[0], "MetricName"), "VolumeReadOps");
  EXPECT_EQ(param(metric_calls[1], "MetricName"), "VolumeWriteOps");
  EXPECT_EQ(param(metric_calls[0], "Namespace"), "AWS/EBS");
  EXPECT_EQ(param(fake.calls("DescribeVolumes").at(0), "Filter.1.Value.1"), "in-use");
}

}  // namespace
}  // namespace veydrin::aws
