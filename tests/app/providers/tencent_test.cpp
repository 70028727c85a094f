// Tencent Cloud accounts scanned through the real pre-checks, builders and steps into a real SQLite file,
// against a fake cloud that checks every signature.
// The fake answers as tencentcloud-sdk's models describe (cvm, cbs, vpc, clb, cdb; COS XML).
#include <gmock/gmock.h>

#include "tests/app/scan/signed_cloud_fixture.h"

namespace veydrin::scan {
namespace {

using testing::FakeCloud;
using ::testing::HasSubstr;
using testing::SignedCloud;

TEST_F(SignedCloudStepsTest, ATencentRegionThatIsNoTextTakesTheDefaultAndDisabledRulesSendNothing) {
  SignedCloud cloud(FakeCloud::tencent, "ap-guangzhou");
  point_at("tencent", cloud);
  cloud.json("DescribeAddresses", R"({"Response":{"TotalCount":0,"AddressSet":[]}})");
  cloud.json("DescribeDisks", R"({"Response":{"TotalCount":1,"DiskSet":[{"DiskId":"disk-1","DiskSize":10,)"
                              R"("DiskState":"UNATTACHED"}]}})");
  save_account("tc-1", "tencent", "prod", keys(cloud, "secret_id", "secret_key") + R"(,"region":1})");
  set_all_rules("tc-1", "tencent", false);
  set_rule("tc-1", "tc_cbs_orphan", true);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].region, "ap-guangzhou");
  EXPECT_EQ(step_messages(), (std::vector<std::string>{"Tencent prod: Scanning CBS Disks..."}));
  for (const auto& request : cloud.server().requests()) EXPECT_EQ(request.header("X-TC-Region"), "ap-guangzhou");
}

TEST_F(SignedCloudStepsTest, TheTencentProbeFailsOnAnErrorInsideA2xxAnswer) {
  SignedCloud cloud(FakeCloud::tencent, "ap-guangzhou");
  point_at("tencent", cloud);
  cloud.json("DescribeAddresses",
             R"({"Response":{"Error":{"Code":"AuthFailure.SecretIdNotFound","Message":"unknown id"}}})");
  save_account("tc-1", "tencent", "prod", keys(cloud, "secret_id", "secret_key") + "}");
  EXPECT_THAT(scan_error({}, endpoints_),
              HasSubstr("Tencent Cloud Auth Failed: service error: Tencent DescribeAddresses failed: "
                        "AuthFailure.SecretIdNotFound: unknown id"));
}

}  // namespace
}  // namespace veydrin::scan
