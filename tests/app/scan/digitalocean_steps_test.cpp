// DigitalOcean accounts scanned through the step seam into a real SQLite file, against the fake API.
// The fake follows DigitalOcean's public OpenAPI description of API v2 (errors as {"id", "message"}).
#include <gmock/gmock.h>

#include "tests/app/scan/rest_api_fixture.h"

namespace veydrin::scan {
namespace {

TEST_F(RestApiStepsTest, OneEnabledRuleRunsOneAnnouncedStep) {
  api.on("GET", "/v2/cdn/endpoints", [](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok")
      return testing::json_answer(R"({"id":"unauthorized","message":"Unable to authenticate you."})", 401);
    return testing::FakeResponse::text(200, R"({"endpoints":[{"id":"c1","origin":"b.digitaloceanspaces.com"}]})");
  });
  save_account("acc-1", "digitalocean", "prod", "tok");
  set_all_rules("acc-1", "digitalocean", false);
  set_rule("acc-1", "dig_spaces_unused", true);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].resource_type, "Space (CDN)");
  EXPECT_EQ(step_messages(), std::vector<std::string>{"DigitalOcean prod: Analyzing Spaces (CDN)..."});
  EXPECT_EQ(paths(), std::vector<std::string>{"/v2/cdn/endpoints?page=1&per_page=200"});
}

// With every rule on, the steps run in their own order, each announced as its row says.
TEST_F(RestApiStepsTest, TheStepsRunInTheirOrder) {
  save_account("acc-1", "digitalocean", "prod", "tok");
  set_all_rules("acc-1", "digitalocean", true);
  scan({}, endpoints_);
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{
                "DigitalOcean prod: Scanning Droplets...", "DigitalOcean prod: Checking Volumes...",
                "DigitalOcean prod: Checking Floating IPs...", "DigitalOcean prod: Checking Load Balancers...",
                "DigitalOcean prod: Checking Snapshots...", "DigitalOcean prod: Analyzing Spaces (CDN)..."}));
}

}  // namespace
}  // namespace veydrin::scan
