// Alibaba Cloud accounts scanned through the real pre-checks, builders and steps into a real SQLite file,
// against a fake cloud that checks every signature.
// The fake answers as Alibaba Cloud's SDK models describe (Ecs 2014-05-26, Slb 2014-05-15, Rds 2014-08-15, OSS).
#include <gmock/gmock.h>

#include "tests/app/scan/signed_cloud_fixture.h"

namespace veydrin::scan {
namespace {

using testing::FakeCloud;
using ::testing::HasSubstr;
using testing::SignedCloud;

TEST_F(SignedCloudStepsTest, AnAlibabaAccountRunsItsSixStepsAndRecordsARefusedOne) {
  SignedCloud cloud(FakeCloud::alibaba, "cn-hangzhou");
  point_at("alibaba", cloud);
  cloud.json("DescribeDisks", R"({"Disks":{"Disk":[{"DiskId":"d-1","Size":10,"Status":"Available"}]}})");
  cloud.json("DescribeEipAddresses", R"({"EipAddresses":{"EipAddress":[{"AllocationId":"eip-1",)"
                                     R"("IpAddress":"203.0.113.9","Status":"Available"}]}})");
  cloud.xml("oss-cn-hangzhou.aliyuncs.com /", "<Error><Code>AccessDenied</Code><Message>no</Message></Error>", 403);
  cloud.json("DescribeSnapshots", R"({"Snapshots":{"Snapshot":[]}})");
  cloud.json("DescribeLoadBalancers", R"({"LoadBalancers":{"LoadBalancer":[]}})");
  cloud.json("DescribeDBInstances", R"({"Items":{"DBInstance":[]}})");
  // Only the keys: the region falls back to the form's default.
  save_account("ali-1", "alibaba", "prod", keys(cloud, "access_key_id", "access_key_secret") + "}");
  auto findings = scan({}, endpoints_);
  std::vector<std::string> ids;
  for (const auto& f : findings) ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"d-1", "eip-1"}));
  EXPECT_EQ(findings[0].region, "cn-hangzhou");
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"Alibaba prod: Scanning Disks...", "Alibaba prod: Scanning EIPs...",
                                      "Alibaba prod: Checking OSS...", "Alibaba prod: Scanning Snapshots...",
                                      "Alibaba prod: Checking SLB...", "Alibaba prod: Checking RDS..."}));
  EXPECT_THAT(scan_meta(), HasSubstr(R"j("scan_checks_attempted":7,"scan_checks_failed":1,)j"));
  EXPECT_THAT(log_text(), HasSubstr("scan rule failed: provider=alibaba account=prod res_type=oss_unused "
                                    "api=oss:ListBuckets+GetBucketLifecycle"));
  EXPECT_EQ(store::get_scan_results(pool()).size(), 2u);
}

// A check that could not judge one resource fails, is recorded by provider, account and check
// with the stored summary, and still reports what it could judge.
TEST_F(SignedCloudStepsTest, AnAlibabaBalancerWhoseDetailsAreRefusedFailsItsCheckAndTheRestIsJudged) {
  SignedCloud cloud(FakeCloud::alibaba, "cn-hangzhou");
  point_at("alibaba", cloud);
  cloud.json("DescribeDisks", R"({"Disks":{"Disk":[]}})");
  cloud.json("DescribeEipAddresses", R"({"EipAddresses":{"EipAddress":[]}})");
  cloud.xml("oss-cn-hangzhou.aliyuncs.com /", "<Error><Code>AccessDenied</Code><Message>no</Message></Error>", 403);
  cloud.json("DescribeSnapshots", R"({"Snapshots":{"Snapshot":[]}})");
  cloud.json("DescribeLoadBalancers", R"({"TotalCount":2,"LoadBalancers":{"LoadBalancer":[)"
                                      R"({"LoadBalancerId":"lb-stopped","LoadBalancerStatus":"inactive"},)"
                                      R"({"LoadBalancerId":"lb-refused","LoadBalancerStatus":"active"}]}})");
  cloud.json("DescribeLoadBalancerAttribute", R"({"Code":"Forbidden.RAM","Message":"denied","RequestId":"r"})", 403);
  cloud.json("DescribeDBInstances", R"({"Items":{"DBInstance":[]}})");
  save_account("ali-1", "alibaba", "prod", keys(cloud, "access_key_id", "access_key_secret") + "}");
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "lb-stopped");
  // The credential check, four clean steps, the refused listing and the half-judged balancers.
  EXPECT_THAT(scan_meta(),
              HasSubstr(R"j("scan_checks_attempted":7,"scan_checks_failed":2,"scan_checks_succeeded":5,)j"));
  const auto meta = json::parse(scan_meta());
  const auto& failures = meta["scan_check_failures"];
  // The refused bucket listing could not run at all; its count is unknown.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0]["check"], "ali_oss_unused") << failures.dump();
  EXPECT_EQ(failures[0]["count"], nullptr);
  EXPECT_THAT(failures[0]["text"].get<std::string>(), ::testing::StartsWith("could not be checked: "));
  EXPECT_EQ(failures[1]["provider"], "alibaba");
  EXPECT_EQ(failures[1]["account"], "prod");
  EXPECT_EQ(failures[1]["check"], "ali_slb_idle");
  EXPECT_EQ(failures[1]["count"], 2);
  // The stopped balancer is idle whatever its details say; the other one is unknown, not idle.
  const std::string refused =
      " listeners and backends: service error: Alibaba DescribeLoadBalancerAttribute failed "
      "(403): Forbidden.RAM: denied";
  EXPECT_EQ(failures[1]["text"], "2 resource(s) could not be checked: lb-stopped" + refused + "; lb-refused" + refused);
  EXPECT_THAT(log_text(), HasSubstr("scan rule failed: provider=alibaba account=prod res_type=slb_idle"));
}

}  // namespace
}  // namespace veydrin::scan
