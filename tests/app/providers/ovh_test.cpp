// OVHcloud accounts scanned through the step seam into a real SQLite file, against the fake API.
// The fake follows the OVHcloud API 1.0 cloud schema (errors as {"message": ...}).
#include <gmock/gmock.h>

#include "tests/app/scan/rest_api_fixture.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

// Without a stored endpoint the European API is read; a failing check counts once and the next
// step still runs.
TEST_F(RestApiStepsTest, OvhStepsRunInOrderOnTheEuropeanApi) {
  testing::serve_ovh_api(api, {}, [](const testing::FakeRequest& r) {
    if (r.path == "/1.0/cloud/project/p1/instance" || r.path == "/1.0/cloud/project/p1/kube" ||
        r.path == "/1.0/cloud/project/p1/volume/snapshot")
      return testing::FakeResponse::text(200, "[]");
    if (r.path == "/1.0/cloud/project/p1/volume")
      return testing::json_answer(
          R"([{"id":"v1","name":"v1","size":20,"status":"available","attachedTo":[],"region":"GRA11","type":"classic",)"
          R"("creationDate":"2024-01-01T00:00:00Z","bootable":false,"planCode":null}])");
    return testing::json_answer(R"({"message":"Internal server error"})", 500);
  });
  save_account("acc-1", "ovh", "prod",
               R"({"application_key":"app","application_secret":"sec","consumer_key":"con","project_id":"p1"})");
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].details, "Unattached OVH volume: v1 (20 GB)");
  EXPECT_EQ(step_messages(), (std::vector<std::string>{
                                 "OVHcloud prod: Scanning Instances...", "OVHcloud prod: Scanning Volumes...",
                                 "OVHcloud prod: Checking Public IPs...", "OVHcloud prod: Scanning Snapshots..."}));
  EXPECT_THAT(
      log_text(),
      HasSubstr(R"(OVH API GET /cloud/project/p1/ip/failover failed (500): {"message":"Internal server error"})"));
  EXPECT_THAT(log_text(),
              HasSubstr(R"(OVH API GET /cloud/project/p1/snapshot failed (500): {"message":"Internal server error"})"));
}

}  // namespace
}  // namespace veydrin::scan
