// One AWS profile scanned end to end against moto_server, an independent AWS mock, with
// resources made through boto3.
#include <gmock/gmock.h>

#include "app/jobs/attribution.h"
#include "app/store/scan_results.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/core/providers/aws/moto_server.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

class MotoScanTest : public ScanFixture {};

TEST_F(MotoScanTest, ScansOneProfileWithEveryStep) {
  aws::MotoServer moto;
  if (auto why = moto.start("moto_fixture.py"); !why.empty()) GTEST_SKIP() << "skipped: " << why;
  write_aws_file("credentials", "[dev]\naws_access_key_id = testing\naws_secret_access_key = testing\n");
  write_aws_file("config", "[profile dev]\nregion = us-east-1\n");
  ScanEndpoints endpoints;
  for (const char* prefix : {"ec2", "monitoring", "rds", "elasticloadbalancing", "s3", "logs", "autoscaling"})
    endpoints.endpoints.set("aws", prefix, moto.endpoint());
  ScanRequest request;
  request.aws_profile = "dev";

  auto findings = scan(request, endpoints);
  auto has = [&](const std::string& id, const std::string& type) {
    return std::any_of(findings.begin(), findings.end(),
                       [&](const WastedResource& f) { return f.id == id && f.resource_type == type; });
  };
  // Made minutes ago: within the look-back window, so left alone.
  EXPECT_FALSE(has(moto.id("loose_gp2"), "EBS Volume"));
  EXPECT_FALSE(has(moto.id("idle"), "EC2 Instance"));
  EXPECT_TRUE(has(moto.id("oversized"), "Oversized EC2"));

  // The catalogue's 18 AWS rules, the database rule counted twice, and the profile's own two.
  auto seen = events();
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], (ProgressEvent{1, 21, "Scanning AWS profile 'dev'..."}));
  EXPECT_EQ(seen[1], (ProgressEvent{2, 21, "AWS dev: Validating credentials..."}));
  EXPECT_EQ(seen[2], (ProgressEvent{3, 21, "AWS dev: Analyzing Elastic IPs..."}));  // the volume step is silent
  EXPECT_EQ(seen[seen.size() - 8], (ProgressEvent{14, 21, "AWS dev: Analyzing CloudWatch Logs..."}));
  EXPECT_EQ(seen[seen.size() - 2], (ProgressEvent{20, 21, "AWS dev: Detecting EKS Requests/Limits Drift..."}));
  EXPECT_EQ(seen.back(), (ProgressEvent{21, 21, "Scan complete. Preparing results..."}));

  auto history = store::get_scan_history(pool());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].resource_count, static_cast<std::int64_t>(findings.size()));
  auto attribution = jobs::extract_scan_meta_attribution(history[0].scan_meta);
  for (const auto& finding : findings)
    EXPECT_EQ(attribution[jobs::resource_attribution_key(finding)],
              (jobs::ScanFindingAttribution{"aws_local:dev", "AWS (dev)"}));
  EXPECT_EQ(store::get_scan_results(pool()), findings);
  auto scans = audit("SCAN", "System");
  ASSERT_EQ(scans.size(), 1u);
  EXPECT_THAT(scans[0], HasSubstr("Scan completed. Found " + std::to_string(findings.size()) + " items, $"));
  EXPECT_THAT(audit("TELEMETRY", "app_scan_complete").at(0), HasSubstr(R"j("providers":["AWS"])j"));
  EXPECT_THAT(audit("TELEMETRY", "app_scan_performance").at(0),
              HasSubstr(R"j("provider_count":1,"resource_count":)j" + std::to_string(findings.size()) +
                        R"j(,"selected_subset":false)j"));
  EXPECT_THAT(log_text(), HasSubstr("scan started: accounts_total=1 aws_local=1 cloud_profiles=0 estimated_steps=21"));
  // The peer does not serve DescribeLockedSnapshots: the snapshot step fails rather than call a
  // snapshot unused. The instances' root volumes have no datapoint at the peer: the
  // underused-volume step cannot judge them, and says so; nothing else fails.
  auto errors = audit("TELEMETRY", "app_scan_error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_THAT(errors[0], HasSubstr(R"j("api":"ec2:DescribeSnapshots")j"));
  EXPECT_THAT(errors[0], HasSubstr("DescribeLockedSnapshots"));
  EXPECT_THAT(errors[1], HasSubstr(R"j("api":"ec2:DescribeVolumes+cloudwatch:GetMetricStatistics")j"));
  EXPECT_THAT(errors[1], HasSubstr("4 resource(s) could not be checked: "));
  EXPECT_THAT(errors[1], HasSubstr("VolumeReadOps, VolumeWriteOps: no datapoint in the last 7 day(s)"));
}

}  // namespace
}  // namespace veydrin::scan
