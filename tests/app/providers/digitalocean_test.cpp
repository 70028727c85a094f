// DigitalOcean accounts scanned through the step seam into a real SQLite file, against the fake API.
// The fake follows DigitalOcean's public OpenAPI description of API v2 (errors as {"id", "message"}).
#include <gmock/gmock.h>

#include "app/scan/unread_scan.h"
#include "app/store/settings.h"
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

// The real connection test: DigitalOcean's failure text names no cause, so the refusal's status
// goes with the account's record. A scan that could read no account keeps its records for the
// window; the next scan that reads one stores the unread account in its summary and clears them.
TEST_F(RestApiStepsTest, ARefusedTokenIsRecordedWithItsStatusAndTheAccountAsUnread) {
  api.on("GET", "/v2/account", [](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok")
      return testing::json_answer(R"j({"id":"Unauthorized","message":"Unable to authenticate you"})j", 401);
    return testing::json_answer(R"j({"account":{"status":"active"}})j");
  });
  endpoints_.probes = nullptr;
  save_account("acc-1", "digitalocean", "refused", "wrong-token");
  const std::string error = scan_error({}, endpoints_);
  EXPECT_THAT(error, ::testing::HasSubstr("Credential validation failures: DigitalOcean (refused): DigitalOcean Auth "
                                          "Failed."));
  EXPECT_TRUE(store::get_scan_history(pool()).empty());
  const auto unread = json::parse(store::get_setting(pool(), kLastUnreadScanSetting));
  EXPECT_EQ(unread["error"], error);
  EXPECT_EQ(unread["scanned_accounts"], json::parse(R"j(["DIGITALOCEAN (refused)"])j"));
  EXPECT_EQ(unread["check_failures"],
            json::parse(R"j([{"account":"refused","check":"credentials","count":null,"provider":"digitalocean",)j"
                        R"j("status":401,"text":"could not be checked: DigitalOcean Auth Failed"}])j"));

  save_account("acc-2", "digitalocean", "prod", "tok");
  set_all_rules("acc-2", "digitalocean", false);
  scan({}, endpoints_);
  const auto meta = json::parse(scan_meta());
  EXPECT_EQ(meta["unread_accounts"], json::parse(R"j(["DIGITALOCEAN (refused)"])j"));
  EXPECT_EQ(meta["scan_check_failures"][0]["status"], 401);
  EXPECT_EQ(meta["scan_error_buckets"], json::parse(R"j({"auth":1})j"));
  EXPECT_EQ(jobs::scan_meta_check_failures(scan_meta())[0].status, 401);
  EXPECT_EQ(store::get_setting(pool(), kLastUnreadScanSetting), "");
}

}  // namespace
}  // namespace veydrin::scan
