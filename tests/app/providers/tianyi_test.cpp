// Tianyi Cloud accounts scanned into a real SQLite file: the real credential probe, builder and
// steps, every host sent to one TLS fake that checks signatures.
// The fake answers as ctyun-sdk-go's models describe (ctecs, ctebs, ctvpc, ctelb; OOS S3 XML).
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "core/json/value.h"
#include "core/providers/tianyi/tianyi_scanner.h"
#include "tests/app/scan/signed_fake_fixture.h"

namespace veydrin::scan {
namespace {

using testing::FakeRequest;
using testing::json_answer;

TEST_F(SignedFakeStepsTest, TianyiTakesTheDefaultRegionForANumberAndRunsNoDisabledStep) {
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
