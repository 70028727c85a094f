// Volcengine accounts scanned into a real SQLite file: the real credential probe, builder and
// steps, every host sent to one TLS fake.
// The fake answers as volcengine-go-sdk's models describe (ecs, storage_ebs, vpc, clb, redis; TOS S3).
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "core/providers/volcengine/volcengine_scanner.h"
#include "tests/app/scan/signed_fake_fixture.h"

namespace veydrin::scan {
namespace {

using testing::FakeRequest;
using ::testing::HasSubstr;
using testing::json_answer;

TEST_F(SignedFakeStepsTest, VolcengineFailuresArePlainAndTheNextStepsRun) {
  testing::SignedFake fake({"open.volcengineapi.com", "tos-s3-cn-beijing.volces.com", "tos-cn-beijing.volces.com"},
                           [](const FakeRequest&) { return std::string(); });
  fake.serve(
      [](const FakeRequest& r) {
        if (r.query.find("DescribeDBInstances") != std::string::npos)
          return json_answer(R"({"ResponseMetadata":{"Error":{"Code":"Throttling","Message":"slow down"}}})", 429);
        if (r.query.find("DescribeVolumes") != std::string::npos)
          return json_answer(
              R"({"Result":{"Volumes":[{"VolumeId":"v-1","VolumeName":"data","Size":40,"Status":"available"}]}})");
        if (r.header("Host") == "tos-cn-beijing.volces.com")
          return testing::xml_answer("<ListAllMyBucketsResult><Buckets/></ListAllMyBucketsResult>");
        if (r.header("Host") != "open.volcengineapi.com") return testing::xml_answer("<Error/>", 403);
        // Empty listings name their lists, as the models describe.
        return json_answer(R"({"Result":{"Instances":[],"EipAddresses":[],"LoadBalancers":[],"TotalCount":0}})");
      },
      "{}");
  route("volcengine", fake);
  save_account("acc-1", "volcengine", "prod", keys_json(""));
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].details, "Unattached Volume: data (40 GB)");
  EXPECT_EQ(findings[0].region, "cn-beijing");
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"Volcengine prod: Scanning ECS...", "Volcengine prod: Scanning EBS...",
                                      "Volcengine prod: Checking EIPs...", "Volcengine prod: Checking CLB...",
                                      "Volcengine prod: Checking Redis...", "Volcengine prod: Checking TOS..."}));
  EXPECT_THAT(log_text(),
              HasSubstr("scan check failed: service error: Volcengine DescribeDBInstances failed (429): Throttling"));
  EXPECT_THAT(log_text(), ::testing::Not(HasSubstr("provider=volcengine")));
}

}  // namespace
}  // namespace veydrin::scan
