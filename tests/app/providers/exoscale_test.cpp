// Exoscale accounts scanned through the step seam into a real SQLite file, against the fake API.
// The fake follows Exoscale's API v2 OpenAPI description (errors as {"message": ...}).
#include <gmock/gmock.h>

#include "tests/app/scan/rest_api_fixture.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

TEST_F(RestApiStepsTest, ExoscaleStepsSignEachRequestAndRunInOrder) {
  api.on("GET", "*", [](const testing::FakeRequest& r) {
    if (!testing::exoscale_v2_signed_by(r, "key", "sec", std::time(nullptr))) return testing::exoscale_v2_refusal();
    if (r.path == "/block-storage") return testing::json_answer(R"({"message":"down"})", 500);
    if (r.path == "/instance") return testing::json_answer(R"({"instances":[]})");
    if (r.path == "/elastic-ip") return testing::json_answer(R"({"elastic-ips":[]})");
    if (r.path == "/instance-pool") return testing::json_answer(R"({"instance-pools":[]})");
    return testing::json_answer(R"({"snapshots":[]})");
  });
  save_account("acc-1", "exoscale", "prod", R"({"api_key":"key","secret_key":"sec"})");
  EXPECT_TRUE(scan({}, endpoints_).empty());
  EXPECT_EQ(step_messages(), (std::vector<std::string>{
                                 "Exoscale prod: Scanning Instances...", "Exoscale prod: Scanning Volumes...",
                                 "Exoscale prod: Checking Public IPs...", "Exoscale prod: Scanning Snapshots..."}));
  EXPECT_EQ(paths(), (std::vector<std::string>{"/instance", "/instance-pool", "/block-storage", "/instance",
                                               "/instance-pool", "/elastic-ip", "/snapshot"}));
  // The failure names the path, never the signature or the secret.
  EXPECT_THAT(log_text(), HasSubstr(R"(Exoscale API /block-storage failed (500): {"message":"down"})"));
  EXPECT_THAT(log_text(), ::testing::Not(HasSubstr("signature=")));
}

}  // namespace
}  // namespace veydrin::scan
