// Baidu AI Cloud accounts scanned into a real SQLite file: the real credential probe, builder and
// steps, every host sent to one TLS fake that checks signatures.
// The fake answers as bce-sdk-go's models describe (bcc, eip, blb, BOS JSON).
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "core/providers/baidu/baidu_scanner.h"
#include "tests/app/scan/signed_fake_fixture.h"

namespace veydrin::scan {
namespace {

using testing::FakeRequest;
using ::testing::HasSubstr;
using testing::json_answer;

TEST_F(SignedFakeStepsTest, BaiduStepsRunInOrderWithFailureRecords) {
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

TEST_F(SignedFakeStepsTest, RefusedKeysFailTheProbeAndSkipTheAccount) {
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

}  // namespace
}  // namespace veydrin::scan
