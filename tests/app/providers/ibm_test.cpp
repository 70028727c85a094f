// IBM Cloud accounts scanned through the real pre-checks, steps and builders into a real SQLite
// file, against a fake cloud on 127.0.0.1.
// The fake answers as IBM's API docs describe (IAM token, VPC API, Resource Controller v2, COS S3 API).
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "app/store/scan_results.h"
#include "core/json/value.h"
#include "core/providers/ibm/ibm_scanner.h"
#include "tests/app/scan/fake_cloud_fixture.h"
#include "tests/support/fake_cloud_tokens.h"

namespace veydrin::scan {
namespace {

using testing::FakeResponse;
using ::testing::HasSubstr;
using testing::json_answer;

class IbmStepsTest : public FakeCloudStepsTest {
 protected:
  IbmStepsTest() { route("ibm", {"iam", "resource_controller", "vpc"}); }
};

TEST_F(IbmStepsTest, AnIbmAccountRunsItsSixStepsEachWithItsOwnToken) {
  cloud.on("*", "*", json_answer("{}", 404));
  cloud.on("POST", "/identity/token", json_answer(R"({"access_token":"tok"})"));
  cloud.on("GET", "/v2/resource_instances", json_answer(R"({"resources":[]})"));
  cloud.on("GET", "/v1/instances", json_answer(R"({"instances":[{"id":"i1","name":"web","status":"stopped",
      "lifecycle_state":"stable","status_reasons":[]}]})"));
  cloud.on("GET", "/v1/instance_groups", json_answer(R"({"instance_groups":[],"limit":50,"total_count":0})"));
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
  EXPECT_EQ(findings[0], (WastedResource{"i1", "IBM", "us-south", "VPC Instance", "Stopped Instance: web", 40.0,
                                         "DELETE", "ibm-1", "IBM Cloud (prod)"}));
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

TEST_F(IbmStepsTest, OnlyTheEnabledRuleRuns) {
  cloud.on("POST", "/identity/token", json_answer(R"({"access_token":"tok"})"));
  cloud.on("GET", "/cos/", FakeResponse::text(200, "<ListAllMyBucketsResult/>"));
  save_account("ibm-1", "ibm", "prod", R"({"api_key":"k","cos_endpoint":")" + cloud.base_url() + R"(/cos"})");
  set_all_rules("ibm-1", "ibm", false);
  set_rule("ibm-1", "ibm_cos_unused", true);
  EXPECT_TRUE(scan({}, endpoints_).empty());
  EXPECT_EQ(step_messages(), std::vector<std::string>{"IBM prod: Checking COS Buckets..."});
}

}  // namespace
}  // namespace veydrin::scan
