// IBM Cloud, Oracle Cloud and Cloudflare accounts scanned through the real pre-checks, steps and
// builders into a real SQLite file, against one fake cloud on 127.0.0.1.
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "app/store/scan_results.h"
#include "core/json/value.h"
#include "core/providers/cloudflare/cloudflare_scanner.h"
#include "core/providers/ibm/ibm_scanner.h"
#include "core/providers/oracle/oracle_scanner.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/support/cloud_signature_verifiers.h"
#include "tests/support/fake_cloud_tokens.h"

namespace veydrin::scan {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using ::testing::HasSubstr;
using testing::json_answer;

class IbmOracleCloudflareStepsTest : public ScanFixture {
 protected:
  IbmOracleCloudflareStepsTest() {
    endpoints_.extra_ca_file = cloud.ca_file().string();
    for (const char* service : {"iam", "resource_controller", "vpc"})
      endpoints_.endpoints.set("ibm", service, cloud.base_url());
    for (const char* service : {"iaas", "identity", "objectstorage"})
      endpoints_.endpoints.set("oracle", service, cloud.base_url());
    endpoints_.endpoints.set("cloudflare", net::kApiService, cloud.base_url());
  }

  testing::FakeHttpServer cloud{{.tls = true}};
  ScanEndpoints endpoints_;
};

TEST_F(IbmOracleCloudflareStepsTest, AnIbmAccountRunsItsSixStepsEachWithItsOwnToken) {
  cloud.on("*", "*", json_answer("{}", 404));
  cloud.on("POST", "/identity/token", json_answer(R"({"access_token":"tok"})"));
  cloud.on("GET", "/v2/resource_instances", json_answer(R"({"resources":[]})"));
  cloud.on("GET", "/v1/instances", json_answer(R"({"instances":[{"id":"i1","name":"web","status":"stopped"}]})"));
  cloud.on("GET", "/v1/floating_ips", json_answer(R"({"errors":[{"code":"forbidden"}]})", 403));
  cloud.on("GET", "/v1/volumes", json_answer(R"({"volumes":[]})"));
  cloud.on("GET", "/v1/load_balancers", json_answer(R"({"load_balancers":[]})"));
  cloud.on("GET", "/v1/snapshots", json_answer(R"({"snapshots":[]})"));
  cloud.on("GET", "/cos/", FakeResponse::text(200, "<ListAllMyBucketsResult><Buckets/></ListAllMyBucketsResult>"));
  // No region: the account is scanned in us-south.
  save_account("ibm-1", "ibm", "prod",
               R"({"api_key":"k","region":7,"cos_endpoint":")" + cloud.base_url() + R"(/cos"})");
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0],
            (WastedResource{"i1", "IBM", "us-south", "VPC Instance", "Stopped Instance: web", 40.0, "DELETE"}));
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"IBM prod: Scanning VPC Instances...", "IBM prod: Checking Floating IPs...",
                                      "IBM prod: Checking Block Storage...", "IBM prod: Checking Load Balancers...",
                                      "IBM prod: Checking Snapshots...", "IBM prod: Checking COS Buckets..."}));
  // The pre-check, six steps, one refused; each check asked IAM for its own token.
  EXPECT_THAT(scan_meta(), HasSubstr(R"j("scan_checks_attempted":7,"scan_checks_failed":1,)j"));
  std::size_t tokens = 0;
  for (const auto& r : cloud.requests()) tokens += r.path == "/identity/token";
  EXPECT_EQ(tokens, 7u);
  EXPECT_TRUE(audit("TELEMETRY", "app_scan_error").empty());
}

TEST_F(IbmOracleCloudflareStepsTest, OnlyTheEnabledRuleRuns) {
  cloud.on("POST", "/identity/token", json_answer(R"({"access_token":"tok"})"));
  cloud.on("GET", "/cos/", FakeResponse::text(200, "<ListAllMyBucketsResult/>"));
  save_account("ibm-1", "ibm", "prod", R"({"api_key":"k","cos_endpoint":")" + cloud.base_url() + R"(/cos"})");
  set_all_rules("ibm-1", "ibm", false);
  set_rule("ibm-1", "ibm_cos_unused", true);
  EXPECT_TRUE(scan({}, endpoints_).empty());
  EXPECT_EQ(step_messages(), std::vector<std::string>{"IBM prod: Checking COS Buckets..."});
}

TEST_F(IbmOracleCloudflareStepsTest, AnOracleAccountCountsAFailingStepAndGoesOn) {
  auto key = testing::RsaTestKey::create();
  testing::FakeOracleUser user{"ten/usr/fp", key.public_pem};
  cloud.on("GET", "*", testing::oracle_signed(user, [](const FakeRequest& r) {
             if (r.path == "/20160918/instances")
               return json_answer(R"([{"id":"i1","displayName":"db","lifecycleState":"STOPPED"}])");
             if (r.path == "/20170115/loadBalancers") return json_answer(R"({"code":"InternalError"})", 500);
             if (r.path == "/n/") return json_answer(R"("ns")");
             return json_answer("[]");
           }));
  save_account("or-1", "oracle", "prod",
               json::dump(json::Value{{"tenancy_id", "ten"},
                                      {"user_id", "usr"},
                                      {"user_ocid", "ignored"},
                                      {"fingerprint", "fp"},
                                      {"private_key", key.pkcs8_pem}}));
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0],
            (WastedResource{"i1", "Oracle", "us-ashburn-1", "Compute Instance", "Stopped: db", 0.0, "DELETE"}));
  EXPECT_EQ(step_messages(), (std::vector<std::string>{
                                 "Oracle prod: Scanning Compute...", "Oracle prod: Checking Boot Volumes...",
                                 "Oracle prod: Checking Block Volumes...", "Oracle prod: Checking Load Balancers...",
                                 "Oracle prod: Checking Reserved IPs...", "Oracle prod: Scanning Object Storage..."}));
  EXPECT_THAT(scan_meta(), HasSubstr(R"j("scan_checks_attempted":7,"scan_checks_failed":1,)j"));
  EXPECT_THAT(log_text(), HasSubstr("OCI Error: {\"code\":\"InternalError\"}"));
  EXPECT_TRUE(audit("TELEMETRY", "app_scan_error").empty());
}

TEST_F(IbmOracleCloudflareStepsTest, ACloudflareAccountWhoseTunnelsAreRefusedFailsThatStep) {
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
TEST_F(IbmOracleCloudflareStepsTest, ACloudflareProjectWhoseDeploymentsAnswerAnErrorFailsItsStepAlone) {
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
