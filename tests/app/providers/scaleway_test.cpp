// Scaleway accounts scanned through the step seam into a real SQLite file, against the fake API.
// The fake follows the Instance API v1 as scaleway-sdk-go describes it (errors as {"message", "type"}).
#include <gmock/gmock.h>

#include "tests/app/scan/rest_api_fixture.h"

namespace veydrin::scan {
namespace {

TEST_F(RestApiStepsTest, ScalewayBareTokenScansTheDefaultZonesInOrder) {
  api.on("GET", "*", [](const testing::FakeRequest& r) {
    if (r.header("X-Auth-Token") != "tok")
      return testing::json_answer(
          R"({"message":"authentication is denied","method":"api_key","reason":"invalid_argument","type":"denied_authentication"})",
          401);
    return testing::FakeResponse::text(
        200, R"({"ips":[{"id":"i-1","address":"203.0.113.3","server":null,"state":"detached"}],"total_count":1})");
  });
  save_account("acc-1", "scaleway", "prod", "tok");
  set_all_rules("acc-1", "scaleway", false);
  set_rule("acc-1", "scw_ip_unused", true);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[2].region, "pl-waw-1");
  EXPECT_EQ(step_messages(), std::vector<std::string>{"Scaleway prod: Checking Public IPs..."});
  EXPECT_EQ(paths(), (std::vector<std::string>{"/instance/v1/zones/fr-par-1/ips?page=1&per_page=100",
                                               "/instance/v1/zones/nl-ams-1/ips?page=1&per_page=100",
                                               "/instance/v1/zones/pl-waw-1/ips?page=1&per_page=100"}));
}

}  // namespace
}  // namespace veydrin::scan
