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

TEST(DeleteAdvice, UnattachedVolumeIsOneNothingHolds) {
  testing::ProofRun proof("tests/core/providers/aws/checks/proof/aws_ebs_unattached.proof.md");
  FakeAws fake;
  fake.on_action("ec2", "DescribeVolumes",
                 testing::ec2_set_xml("DescribeVolumes", "volumeSet", volumes_in_every_use({})));
  auto result = scan_ebs_volumes(fake_scanner(fake));
  proof.judge(result, kEveryVolume);
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "vol-unused");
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

}  // namespace
}  // namespace veydrin::aws
