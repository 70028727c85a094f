// The fake follows the Vultr API v2 OpenAPI description (instances with status and power_status,
// cursor paging by meta.links.next, errors as {"error": ..., "status": ...}).
#include "core/providers/vultr/vultr_scanner.h"

#include "tests/core/providers/shared/rest_fixture.h"

namespace veydrin::vultr {
namespace {

using testing::api_options;
using testing::days_ago;
using testing::failure_of;
using testing::FakeHttpServer;
using testing::json_answer;
using testing::serve;
using testing::targets;
using Findings = std::vector<WastedResource>;

// Each check, fed one resource per member and state that shows use or a passing moment, beside
// the resources that are unused: only those are found.
TEST(VultrScanner, EachCheckFindsOnlyWhatNothingUses) {
  const std::vector<testing::CheckCase<VultrScanner>> cases = {
      {"instances",
       &VultrScanner::scan_instances,
       "/v2/instances",
       // `status` is the subscription's (active, pending, suspended, resizing); a powered-off
       // instance is "active" with power_status "stopped"; server_status: none, locked (an action
       // under way), installingbooting, ok.
       R"({"instances":[{"id":"a","label":"web","status":"active","power_status":"stopped","server_status":"ok","region":"ewr"},
                        {"id":"b","label":"x","status":"active","power_status":"Stopped","region":"ewr"},
                        {"id":"c","label":"x","status":"pending","power_status":"stopped","server_status":"none","region":"ewr"},
                        {"id":"d","label":"x","status":"active","power_status":"running","region":"ewr"},
                        {"id":"e","label":"x","status":"stopped","region":"ewr"},
                        {"id":"f","label":"x","status":"active","power_status":"stopped","server_status":"locked","region":"ewr"},
                        {"id":"g","label":"x","status":"active","power_status":"stopped","server_status":"installingbooting","region":"ewr"}],
                        "meta":{"total":7,"links":{"next":"","prev":""}}})",
       {{"a", "Vultr", "ewr", "VPS Instance", "Stopped: web", 5.0, "DELETE"}}},
      {"blocks",
       &VultrScanner::scan_blocks,
       "/v2/blocks",
       // Block statuses: active, pending.
       R"({"blocks":[{"id":"b1","label":"data","size_gb":40,"attached_to_instance":"","status":"active","region":"ewr","mount_id":"ewr-1"},
                     {"id":"b2","label":"zero","size_gb":0,"attached_to_instance":"","status":"active"},
                     {"id":"b3","label":"used","size_gb":40,"attached_to_instance":" ","status":"active"},
                     {"id":"b4","label":"new","size_gb":40,"attached_to_instance":"","status":"pending"}]})",
       {{"b1", "Vultr", "Global", "Block Storage", "Unattached: data (40GB)", 40 * 0.1, "DELETE"},
        {"b2", "Vultr", "Global", "Block Storage", "Unattached: zero (0GB)", 0.0, "DELETE"}}},
      {"reserved ips",
       &VultrScanner::scan_reserved_ips,
       "/v2/reserved-ips",
       R"({"reserved_ips":[{"id":"r1","ip_type":"v4","instance_id":""},{"id":"r2","ip_type":"v4","instance_id":"i"}]})",
       {{"r1", "Vultr", "Global", "Reserved IP", "Unassigned IP", 3.0, "DELETE"}}},
      {"load balancers",
       &VultrScanner::scan_load_balancers,
       "/v2/load-balancers",
       // Statuses: pending while it is built, then active.
       R"({"load_balancers":[{"id":"l1","label":"lb","region":"ams","instances":[],"status":"active"},
                             {"id":"l2","label":"lb","region":"ams","instances":["i"],"status":"active"},
                             {"id":"l3","label":"lb","region":"ams","instances":[],"status":"pending"}]})",
       {{"l1", "Vultr", "ams", "Load Balancer", "No attached instances: lb", 10.0, "DELETE"}}},
      {"object storage",
       &VultrScanner::scan_object_storage,
       "/v2/object-storage",
       R"({"object_storages":[{"id":"o1","label":"bucket","s3_hostname":"ewr1.vultrobjects.com","extra":{}}]})",
       {{"o1", "Vultr", "Global", "Object Storage", "Subscription: bucket", 5.0, "REVIEW"}}},
  };
  testing::expect_findings(cases);
}

TEST(VultrScanner, BadAnswersFailTheWholeCheck) {
  const std::vector<testing::FailureCase> cases = {
      {R"({"blocks":[{"id":"a","label":"l","size_gb":1,"attached_to_instance":"","status":"active"},{"id":"b","label":"l","size_gb":1}]})",
       200, "missing field `attached_to_instance`"},
      {R"({"blocks":[{"id":"a","label":"l","size_gb":1,"attached_to_instance":null,"status":"active"}]})", 200,
       "invalid type: null, expected a string"},
      {R"({"blocks":[{"id":"a","label":"l","size_gb":-4,"attached_to_instance":"","status":"active"}]})", 200,
       "invalid value: integer `-4`, expected u64"},
      {R"({"blocks":[{"id":"a","label":"l","size_gb":4,"attached_to_instance":""}]})", 200, "missing field `status`"},
      {R"({"error":"Invalid API token."})", 401,
       R"(Vultr API /v2/blocks failed (401): {"error":"Invalid API token."})"},
  };
  testing::expect_failures("/v2/blocks", &VultrScanner::scan_blocks, cases);
}

// A snapshot's age is proof only when its creation time reads: one without it is unjudged, and
// one an instance was deployed from is in use.
TEST(VultrScanner, SnapshotsAreOldByTheirCreationTimeAndUnusedByTheInstances) {
  const std::uint64_t gib = 1ull << 30;
  FakeHttpServer server;
  serve(server, "/v2/instances",
        R"({"instances":[{"id":"i1","label":"w","status":"active","power_status":"running","region":"ewr",
                          "snapshot_id":"s5"},
                         {"id":"i2","label":"x","status":"active","power_status":"running","region":"ewr",
                          "snapshot_id":""}]})");
  serve(server, "/v2/snapshots",
        R"({"snapshots":[{"id":"s1","description":"big","size":)" + std::to_string(gib + gib / 2) +
            R"(,"status":"complete","date_created":")" + days_ago(40) + R"("},
           {"id":"s2","description":"small","size":1000,"status":"complete","date_created":")" +
            days_ago(31) + R"("},
           {"id":"s3","description":"new","size":1000,"status":"complete","date_created":")" +
            days_ago(29) + R"("},
           {"id":"s4","description":"busy","size":1000,"status":"pending"},
           {"id":"s5","description":"base","size":1000,"status":"complete","date_created":")" +
            days_ago(90) + R"("},
           {"id":"s6","description":"undated","size":1000,"status":"complete"},
           {"id":"s7","description":"odd","size":1000,"status":"complete","date_created":"last week"}]})");
  auto result = VultrScanner("tok", api_options(server)).scan_snapshots();
  EXPECT_EQ(result.found,
            (Findings{{"s1", "Vultr", "Global", "Snapshot", "Old Snapshot: big (1GB)", 1.5 * 0.05, "DELETE"},
                      {"s2", "Vultr", "Global", "Snapshot", "Old Snapshot: small (0GB)",
                       1000.0 / 1024 / 1024 / 1024 * 0.05, "DELETE"}}));
  EXPECT_EQ(unjudged_text(result.unjudged),
            "2 resource(s) could not be checked: s6 date_created: not given; s7 date_created: not a time");
}

TEST(VultrScanner, FollowsCursorsAndSendsTheKeyAsGiven) {
  FakeHttpServer server;
  server.on("GET", "/v2/reserved-ips", [](const testing::FakeRequest& r) {
    std::string next = r.query.empty() ? "bmV4dA==" : "";
    return json_answer(R"({"reserved_ips":[{"id":")" + r.query + R"(","ip_type":"v4","instance_id":""}],)" +
                       R"("meta":{"total":2,"links":{"next":")" + next + R"(","prev":""}}})");
  });
  auto findings = VultrScanner("  tok", api_options(server)).scan_reserved_ips().found;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(targets(server), (std::vector<std::string>{"/v2/reserved-ips", "/v2/reserved-ips?cursor=bmV4dA%3D%3D"}));
  EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer   tok");
}

TEST(VultrScanner, ScanKeepsTheOtherChecksWhenOneFails) {
  FakeHttpServer server;
  serve(server, "/v2/instances",
        R"({"instances":[{"id":"a","label":"w","status":"active","power_status":"stopped","region":"ewr"}]})");
  serve(server, "/v2/blocks", R"({"blocks":[{"id":"b"}]})");
  serve(server, "/v2/object-storage", R"({"object_storages":[{"id":"o","label":"l","s3_hostname":"h"}]})");
  serve(server, "/v2/snapshots", R"({"snapshots":[]})");
  serve(server, "/v2/reserved-ips", R"({"reserved_ips":[]})");
  serve(server, "/v2/load-balancers", R"({"load_balancers":[]})");
  auto findings = VultrScanner("tok", api_options(server)).scan();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "a");
  EXPECT_EQ(findings[1].id, "o");
}

}  // namespace
}  // namespace veydrin::vultr
