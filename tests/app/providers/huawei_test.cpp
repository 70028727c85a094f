// Huawei Cloud accounts scanned through the real pre-checks, builders and steps into a real SQLite file,
// against a fake cloud that checks every signature.
// The fake answers as huaweicloud-sdk-go-v3's models describe (ecs, evs, eip, rds, elb; OBS XML).
#include <gmock/gmock.h>

#include "tests/app/scan/signed_cloud_fixture.h"

namespace veydrin::scan {
namespace {

using testing::FakeCloud;
using ::testing::HasSubstr;
using testing::SignedCloud;

TEST_F(SignedCloudStepsTest, HuaweiStepsGoOnAfterAFailedFirstStepAndTheProbeFailsOnRefusedKeys) {
  SignedCloud cloud(FakeCloud::huawei, "cn-north-4");
  point_at("huawei", cloud);
  const std::string api = "cn-north-4.myhuaweicloud.com /";
  cloud.json("vpc." + api + "v1/proj-1/publicips?limit=100", R"({"publicips":[{"id":"ip-1","status":"DOWN"}]})");
  cloud.json("ecs." + api + "v1/proj-1/cloudservers/detail?limit=100&offset=1&status=SHUTOFF",
             R"({"error":{"code":"Ecs.0319","message":"busy"}})", 500);
  cloud.json("evs." + api + "v2/proj-1/cloudvolumes/detail?limit=100&offset=0&status=available",
             R"({"volumes":[{"id":"v-1","name":"data","status":"available","attachments":[]}]})");
  cloud.json("rds." + api + "v3/proj-1/instances?limit=100&offset=0", R"({"instances":[]})");
  cloud.json("elb." + api + "v2/proj-1/elb/loadbalancers?limit=100", R"({"loadbalancers":[]})");
  cloud.xml("obs.cn-north-4.myhuaweicloud.com /", "<ListAllMyBucketsResult><Buckets/></ListAllMyBucketsResult>");
  save_account("hw-1", "huawei", "prod", keys(cloud, "access_key", "secret_key") + R"(,"project_id":"proj-1"})");
  auto findings = scan({}, endpoints_);
  std::vector<std::string> ids;
  for (const auto& f : findings) ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"v-1", "ip-1"}));
  EXPECT_EQ(step_messages().size(), 6u);
  EXPECT_THAT(log_text(), HasSubstr("res_type=ecs_idle api=ecs:ListServersDetails"));

  // The same account with a key the cloud does not accept is skipped at the pre-check.
  save_account("hw-1", "huawei", "prod", R"({"access_key":"other","secret_key":"x","project_id":"proj-1"})");
  EXPECT_THAT(scan_error({}, endpoints_), HasSubstr("Huawei Cloud Auth Failed: service error: Huawei vpc /publicips "
                                                    "failed (403): APIGW.0301"));
}

}  // namespace
}  // namespace veydrin::scan
