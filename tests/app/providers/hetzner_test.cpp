// Hetzner accounts scanned through the step seam into a real SQLite file, against the fake API.
// The fake follows the Hetzner Cloud API v1 as hcloud-go's schema describes it (errors as {"error": {"code",
// "message"}}).
#include <gmock/gmock.h>

#include "tests/app/scan/rest_api_fixture.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

TEST_F(RestApiStepsTest, HetznerStepsRunInOrderSkipDisabledRulesAndPassErrorsOn) {
  api.on("GET", "*", [](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok")
      return testing::json_answer(R"({"error":{"code":"unauthorized","message":"unable to authenticate"}})", 401);
    if (r.path == "/v1/volumes")
      return testing::json_answer(R"({"error":{"code":"server_error","message":"down"}})", 500);
    return testing::FakeResponse::text(
        200, R"({"floating_ips":[{"ip":"203.0.113.4","server":null,"protection":{"delete":false}}],)"
             R"("servers":[{"id":1,"status":"off"}]})");
  });
  save_account("acc-1", "hetzner", "prod", "tok");
  set_all_rules("acc-1", "hetzner", true);
  set_rule("acc-1", "hetzner_server_idle", false);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].resource_type, "Floating IP");
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"Hetzner prod: Scanning Volumes...", "Hetzner prod: Checking Floating IPs...",
                                      "Hetzner prod: Scanning Snapshots..."}));
  // The snapshots read the servers first, for the images they were built from.
  EXPECT_EQ(paths(), (std::vector<std::string>{"/v1/volumes?page=1&per_page=50", "/v1/floating_ips?page=1&per_page=50",
                                               "/v1/servers?page=1&per_page=50",
                                               "/v1/images?type=snapshot&page=1&per_page=50"}));
  EXPECT_THAT(log_text(),
              HasSubstr(R"(Hetzner API volumes failed (500): {"error":{"code":"server_error","message":"down"}})"));
}

}  // namespace
}  // namespace veydrin::scan
