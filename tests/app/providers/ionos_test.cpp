// IONOS accounts scanned through the step seam into a real SQLite file, against the fake API.
// The fake answers as the IONOS SDK models (sdk-go v6.3) describe the Cloud API v6: collections of
// {id, type, href, items}, refusals as {httpStatus, messages[{errorCode, message}]}.
#include <gmock/gmock.h>

#include "tests/app/scan/rest_api_fixture.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

TEST_F(RestApiStepsTest, IonosStepsRunInOrderSkipDisabledRulesAndPassErrorsOn) {
  const std::string base = "https://api.ionos.com/cloudapi/v6";
  const std::string down = R"({"httpStatus":500,"messages":[{"errorCode":"300","message":"Internal server error"}]})";
  api.on("GET", "*", [base, down](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok")
      return testing::json_answer(R"({"httpStatus":401,"messages":[{"errorCode":"315","message":"Unauthorized"}]})",
                                  401);
    if (r.path.ends_with("/volumes")) return testing::json_answer(down, 500);
    std::string items;
    if (r.path.ends_with("/datacenters"))
      items =
          R"({"id":"dc1","type":"datacenter","href":")" + base +
          R"(/datacenters/dc1","metadata":{"state":"AVAILABLE"},"properties":{"name":"prod","location":"de/fra","secAuthProtection":false}})";
    return testing::json_answer(R"({"id":"collection","type":"collection","href":")" + base + r.path +
                                R"(","items":[)" + items + "]}");
  });
  save_account("acc-1", "ionos", "prod", R"({"token":"tok"})");
  set_all_rules("acc-1", "ionos", true);
  set_rule("acc-1", "ionos_ipblock_unused", false);
  EXPECT_TRUE(scan({}, endpoints_).empty());
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"IONOS prod: Scanning Instances...", "IONOS prod: Scanning Volumes...",
                                      "IONOS prod: Scanning Snapshots..."}));
  // The volume step reads the servers' volumes before the data centre's own; the snapshot step
  // reads the volumes, for the snapshots they were made from, before the snapshots.
  const std::string page = "?depth=1&offset=0&limit=1000";
  EXPECT_EQ(paths(),
            (std::vector<std::string>{"/datacenters" + page, "/datacenters/dc1/servers" + page, "/datacenters" + page,
                                      "/datacenters/dc1/servers" + page, "/datacenters/dc1/volumes" + page,
                                      "/datacenters" + page, "/datacenters/dc1/volumes" + page, "/snapshots?depth=1"}));
  EXPECT_THAT(log_text(), HasSubstr("IONOS API /datacenters/dc1/volumes" + page + " failed (500): " + down));
}

}  // namespace
}  // namespace veydrin::scan
