// Cloudflare accounts scanned through the real pre-checks, steps and builders into a real SQLite
// file, against a fake API on 127.0.0.1 that follows Cloudflare's API v4 as cloudflare-go v6 describes it.
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "app/store/scan_results.h"
#include "core/json/value.h"
#include "core/providers/cloudflare/cloudflare_scanner.h"
#include "tests/app/scan/fake_cloud_fixture.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;
using testing::json_answer;

class CloudflareStepsTest : public FakeCloudStepsTest {
 protected:
  CloudflareStepsTest() { route("cloudflare", {net::kApiService}); }
};

TEST_F(CloudflareStepsTest, ACloudflareAccountWhoseTunnelsAreRefusedFailsThatStep) {
  cloud.on("GET", "*", json_answer(R"({"success":true,"result":[]})"));
  cloud.on("GET", "/client/v4/zones", json_answer(R"({"result":[{"id":"z1","name":"a.example"}]})"));
  cloud.on("GET", "/client/v4/zones/z1/dns_records",
           json_answer(R"({"result":[{"id":"r1","name":"db","type":"A","content":"192.168.0.4"}]})"));
  cloud.on("GET", "/client/v4/accounts/acc/r2/buckets", json_answer(R"({"result":{"buckets":[]}})"));
  cloud.on("GET", "/client/v4/accounts/acc/tunnels",
           json_answer(R"({"success":false,"errors":[{"code":10000}]})", 403));
  save_account("cf-1", "cloudflare", "prod", R"({"token":"t","account_id":"acc"})");
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "r1");
  EXPECT_EQ(findings[0].region, "Global");
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"Cloudflare prod: Checking DNS...", "Cloudflare prod: Checking R2 Buckets...",
                                      "Cloudflare prod: Checking Tunnels...", "Cloudflare prod: Checking Workers...",
                                      "Cloudflare prod: Checking Pages..."}));
  EXPECT_THAT(scan_meta(), HasSubstr(R"j("scan_checks_attempted":6,"scan_checks_failed":1,)j"));
}

// Cloudflare API v4 answers in its envelope ({"success","errors","messages","result"}); one that
// says "success":false with a 2xx status is an error still. A project whose deployments answer
// so is unjudged, not unused: the step fails with its record and keeps the project it judged.
TEST_F(CloudflareStepsTest, ACloudflareProjectWhoseDeploymentsAnswerAnErrorFailsItsStepAlone) {
  const std::string projects = "/client/v4/accounts/acc/pages/projects";
  cloud.on("GET", "*", json_answer(R"({"success":true,"errors":[],"messages":[],"result":[]})"));
  cloud.on("GET", projects, json_answer(R"({"success":true,"errors":[],"messages":[],"result":[
               {"name":"idle","created_on":"2020-01-01T00:00:00Z","domains":[]},
               {"name":"busy","created_on":"2020-01-01T00:00:00Z","domains":[]}],
               "result_info":{"page":1,"per_page":50,"count":2,"total_count":2,"total_pages":1}})"));
  cloud.on("GET", projects + "/busy/deployments",
           json_answer(R"({"success":false,"errors":[{"code":8000007,"message":"Project is being updated"}],)"
                       R"("messages":[],"result":null})"));
  save_account("cf-1", "cloudflare", "prod", R"({"token":"t","account_id":"acc"})");
  set_all_rules("cf-1", "cloudflare", false);
  set_rule("cf-1", "cloudflare_pages_unused", true);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "idle");
  EXPECT_THAT(scan_meta(),
              HasSubstr(R"j("scan_checks_attempted":2,"scan_checks_failed":1,"scan_checks_succeeded":1,)j"));
  EXPECT_THAT(scan_meta(),
              HasSubstr(R"j({"account":"prod","check":"cloudflare_pages_unused","count":1,"provider":"cloudflare",)j"
                        R"j("text":"1 resource(s) could not be checked: busy deployments: )j"));
  EXPECT_THAT(scan_meta(), HasSubstr("Project is being updated"));
}

}  // namespace
}  // namespace veydrin::scan
