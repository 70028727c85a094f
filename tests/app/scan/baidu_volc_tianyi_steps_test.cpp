// Baidu AI Cloud, Volcengine and Tianyi Cloud accounts scanned into a real SQLite file: the real
// credential probes, builders and steps, every host sent to one TLS fake that checks signatures.
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "core/providers/baidu/baidu_scanner.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/providers/tianyi/tianyi_scanner.h"
#include "core/providers/volcengine/volcengine_scanner.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/support/signed_fake.h"

namespace veydrin::scan {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using ::testing::HasSubstr;
using testing::json_answer;

class BaiduVolcTianyiStepsTest : public ScanFixture {
 protected:
  void route(const char* provider, testing::SignedFake& fake) {
    endpoints_.endpoints.set(provider, signed_api::kFakeAddressService, fake.address());
    endpoints_.extra_ca_file = fake.server().ca_file().string();
  }
  std::string keys_json(const std::string& region_member) const {
    return R"({"access_key":")" + keys.access_key + R"(","secret_key":")" + keys.secret_key + "\"" + region_member +
           "}";
  }

  testing::FakeKeys keys;
  ScanEndpoints endpoints_;
};

TEST_F(BaiduVolcTianyiStepsTest, BaiduStepsRunInOrderWithFailureRecords) {
  testing::SignedFake fake({"*.bj.baidubce.com", "*.bos.bj.baidubce.com"},
                           [this](const FakeRequest& r) { return testing::bce_refusal(r, keys); });
  fake.serve(
      [](const FakeRequest& r) {
        std::string host = r.header("Host").value_or("");
        if (host == "eip.bj.baidubce.com") return json_answer(R"({"eipList":[]})");
        if (host == "bcc.bj.baidubce.com" && r.path == "/v2/instance")
          return json_answer(R"({"instances":[{"id":"i-1","name":"web","status":"Stopped"}]})");
        if (host == "bos.bj.baidubce.com") return json_answer(R"({"owner":{"id":"o"},"buckets":[]})");
        return json_answer(R"({"code":"ServiceUnavailable","message":"down"})", 503);
      },
      R"({"code":"AccessDenied","message":"denied"})");
  route("baidu", fake);
  save_account("acc-1", "baidu", "prod", keys_json(""));  // no region: "bj"
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "i-1");
  EXPECT_EQ(findings[0].region, "bj");
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"Baidu prod: Scanning BCC Instances...", "Baidu prod: Scanning CDS Disks...",
                                      "Baidu prod: Checking EIPs...", "Baidu prod: Checking BLB...",
                                      "Baidu prod: Analyzing Storage (BOS)..."}));
  EXPECT_THAT(log_text(), HasSubstr("res_type=cds_orphan api=bcc:ListVolumes"));
  EXPECT_THAT(log_text(), HasSubstr("res_type=blb_idle api=blb:ListLoadBalancer"));
  EXPECT_THAT(log_text(), HasSubstr("ServiceUnavailable"));
  EXPECT_TRUE(fake.refusals().empty()) << fake.refusals().front();
}

TEST_F(BaiduVolcTianyiStepsTest, RefusedKeysFailTheProbeAndSkipTheAccount) {
  testing::SignedFake fake({"*.bj.baidubce.com"},
                           [this](const FakeRequest& r) { return testing::bce_refusal(r, keys); });
  fake.serve([](const FakeRequest&) { return json_answer(R"({"eipList":[]})"); },
             R"({"code":"InvalidAccessKeyId","message":"the key is unknown"})");
  route("baidu", fake);
  save_account("acc-1", "baidu", "prod", R"({"access_key":"other","secret_key":"wrong"})");
  EXPECT_THAT(
      scan_error({}, endpoints_),
      HasSubstr("Baidu AI Cloud Auth Failed: service error: Baidu eip /v1/eip failed (403): InvalidAccessKeyId"));
  EXPECT_THAT(messages(), ::testing::Contains("Baidu AI Cloud prod: Credential validation failed. Skipping account."));
  for (const auto& m : messages()) EXPECT_FALSE(m.starts_with("Baidu prod: ")) << m;
  EXPECT_EQ(fake.refusals().size(), 1u);  // the probe's one request
}

TEST_F(BaiduVolcTianyiStepsTest, VolcengineFailuresArePlainAndTheNextStepsRun) {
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
        return json_answer(R"({"Result":{}})");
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

TEST_F(BaiduVolcTianyiStepsTest, TianyiTakesTheDefaultRegionForANumberAndRunsNoDisabledStep) {
  testing::SignedFake fake({"ctecs-global.ctapi.ctyun.cn"},
                           [this](const FakeRequest& r) { return testing::eop_refusal(r, keys); });
  fake.serve(
      [](const FakeRequest& r) {
        // The pool id travels in the body of list-instances.
        if (r.path == "/v4/ecs/list-instances" && json::parse(r.body).value("regionID", "") == "cn-east-1")
          return json_answer(R"({"statusCode":800,"returnObj":{"totalPage":1,"results":[
              {"instanceID":"h-1","instanceName":"web","instanceStatus":"stopped"}]}})");
        return json_answer(R"({"statusCode":900,"errorCode":"Openapi.NotFound","message":"no"})", 404);
      },
      R"({"statusCode":900,"errorCode":"Openapi.Auth.Denied","message":"denied"})");
  route("tianyi", fake);
  save_account("acc-1", "tianyi", "prod", keys_json(R"(,"region":1)"));
  set_all_rules("acc-1", "tianyi", false);
  set_rule("acc-1", "tianyi_host_idle", true);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].region, "cn-east-1");
  EXPECT_EQ(step_messages(), std::vector<std::string>{"Tianyi prod: Scanning Cloud Hosts..."});
  EXPECT_TRUE(fake.refusals().empty()) << fake.refusals().front();
}

}  // namespace
}  // namespace veydrin::scan
