// Akamai accounts scanned through the step seam into a real SQLite file, against the fake API.
// The fake answers as linodego (v2.5) describes the Linode API v4 (errors as {"errors":[{"reason"}]}).
#include <gmock/gmock.h>

#include "tests/app/scan/rest_api_fixture.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

TEST_F(RestApiStepsTest, AkamaiStepsRunInOrderRenameFindingsAndPassErrorsOn) {
  api.on("GET", "/v4/linode/instances", [](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok")
      return testing::json_answer(R"({"errors":[{"reason":"Invalid Token"}]})", 401);
    return testing::json_answer(
        R"({"data":[{"id":3,"label":"x","status":"offline","region":"r","specs":{"disk":1,"memory":1024},)"
        R"("lke_cluster_id":null}],"page":1,"pages":1,"results":1})");
  });
  // The v4beta listing adds the instances' locks.
  api.on("GET", "/v4beta/linode/instances",
         testing::json_answer(
             R"({"data":[{"id":3,"label":"x","status":"offline","region":"r","specs":{"disk":1,"memory":1024},)"
             R"("lke_cluster_id":null,"locks":[]}],"page":1,"pages":1,"results":1})"));
  api.on("GET", "/v4/nodebalancers", testing::json_answer(R"({"errors":[{"reason":"Internal error"}]})", 500));
  save_account("acc-1", "akamai", "prod", R"({"token":"  tok\n"})");
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].provider, "Akamai");
  EXPECT_EQ(findings[0].resource_type, "Akamai Instance");
  EXPECT_EQ(step_messages(), (std::vector<std::string>{
                                 "Akamai prod: Scanning Instances...", "Akamai prod: Checking Volumes...",
                                 "Akamai prod: Checking Reserved IPs...", "Akamai prod: Checking NodeBalancers...",
                                 "Akamai prod: Checking Snapshots...", "Akamai prod: Finding Oversized Instances...",
                                 "Akamai prod: Checking Object Storage..."}));
  EXPECT_EQ(paths(), (std::vector<std::string>{"/v4/linode/instances", "/v4beta/linode/instances", "/v4/volumes",
                                               "/v4/networking/ips", "/v4/nodebalancers", "/v4/linode/instances",
                                               "/v4/images?is_public=false", "/v4/linode/instances",
                                               "/v4/object-storage/buckets"}));
  EXPECT_THAT(log_text(),
              HasSubstr(R"(Linode API /v4/nodebalancers failed (500): {"errors":[{"reason":"Internal error"}]})"));
}

// A balancer whose configs are refused is unjudged, not idle: its check fails with a record,
// and the balancer it could judge is still reported.
TEST_F(RestApiStepsTest, AnAkamaiBalancerWithRefusedConfigsFailsItsCheckAndKeepsTheJudgedOne) {
  api.on("GET", "/v4/nodebalancers",
         testing::FakeResponse::text(200, R"({"data":[{"id":1,"label":"a","region":"r"},)"
                                          R"({"id":2,"label":"b","region":"r"}],"page":1,"pages":1})"));
  api.on("GET", "/v4beta/nodebalancers",
         testing::FakeResponse::text(200, R"({"data":[{"id":1,"label":"a","region":"r","locks":[]},)"
                                          R"({"id":2,"label":"b","region":"r","locks":[]}],"page":1,"pages":1})"));
  api.on("GET", "/v4/nodebalancers/1/configs", testing::FakeResponse::text(200, R"({"data":[]})"));
  api.on("GET", "/v4/nodebalancers/2/configs", testing::FakeResponse::text(403, R"({"errors":[{"reason":"no"}]})"));
  save_account("acc-1", "akamai", "prod", R"({"token":"tok"})");
  set_all_rules("acc-1", "akamai", false);
  set_rule("acc-1", "akamai_lb_idle", true);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "1");
  EXPECT_THAT(scan_meta(),
              HasSubstr(R"j("scan_checks_attempted":2,"scan_checks_failed":1,"scan_checks_succeeded":1,)j"));
  EXPECT_THAT(
      scan_meta(),
      HasSubstr(R"j("scan_check_failures":[{"account":"prod","check":"akamai_lb_idle","count":1,"provider":"akamai",)j"
                R"j("text":"1 resource(s) could not be checked: 2 configs: Linode API /v4/nodebalancers/2/)j"
                R"j(configs failed (403): {\"errors\":[{\"reason\":\"no\"}]}"}],)j"));
}

}  // namespace
}  // namespace veydrin::scan
