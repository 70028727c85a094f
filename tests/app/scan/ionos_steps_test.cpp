// IONOS accounts scanned through the step seam into a real SQLite file, against the fake API.
#include <gmock/gmock.h>

#include "tests/app/scan/rest_api_fixture.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

TEST_F(RestApiStepsTest, IonosStepsRunInOrderSkipDisabledRulesAndPassErrorsOn) {
  api.on("GET", "*", [](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok") return testing::FakeResponse::text(401, "denied");
    if (r.path.ends_with("/datacenters")) return testing::FakeResponse::text(200, R"({"items":[{"id":"dc1"}]})");
    if (r.path.ends_with("/volumes")) return testing::FakeResponse::text(500, "down");
    return testing::FakeResponse::text(200, R"({"items":[]})");
  });
  save_account("acc-1", "ionos", "prod", R"({"token":"tok"})");
  set_all_rules("acc-1", "ionos", true);
  set_rule("acc-1", "ionos_ipblock_unused", false);
  EXPECT_TRUE(scan({}, endpoints_).empty());
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"IONOS prod: Scanning Instances...", "IONOS prod: Scanning Volumes...",
                                      "IONOS prod: Scanning Snapshots..."}));
  // The volume step reads the servers' volumes before the data centre's own.
  const std::string page = "?depth=1&offset=0&limit=1000";
  EXPECT_EQ(paths(), (std::vector<std::string>{"/datacenters" + page, "/datacenters/dc1/servers" + page,
                                               "/datacenters" + page, "/datacenters/dc1/servers" + page,
                                               "/datacenters/dc1/volumes" + page, "/snapshots?depth=1"}));
  EXPECT_THAT(log_text(), HasSubstr("IONOS API /datacenters/dc1/volumes" + page + " failed (500): down"));
}

}  // namespace
}  // namespace veydrin::scan
