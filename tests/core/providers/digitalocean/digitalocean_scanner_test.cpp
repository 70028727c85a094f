// The fake follows DigitalOcean's public OpenAPI description of API v2 (page/per_page paging up to
// 200 with links.pages.next, errors as {"id", "message", "request_id"}).
#include "core/providers/digitalocean/digitalocean_scanner.h"

#include "tests/core/providers/shared/rest_fixture.h"

namespace veydrin::digitalocean {
namespace {

using testing::api_options;
using testing::days_ago;
using testing::failure_of;
using testing::FakeHttpServer;
using testing::serve;
using testing::targets;
using Findings = std::vector<WastedResource>;

// Each check, fed one resource per member and state that shows use or a passing moment, beside
// the resources that are unused: only those are found.
TEST(DigitalOceanScanner, EachCheckFindsOnlyWhatNothingUses) {
  const std::string old = days_ago(31), recent = days_ago(29);
  auto snapshot = [](const char* id, const char* regions, const char* size, int min_disk, const std::string& created) {
    return std::string(R"({"id":")") + id + R"(","name":"n","regions":)" + regions + R"(,"size_gigabytes":)" + size +
           R"(,"min_disk_size":)" + std::to_string(min_disk) + R"(,"created_at":")" + created +
           R"(","resource_id":"200776916","resource_type":"droplet","tags":null})";
  };
  auto balancer = [](const char* id, const char* name, const char* status, const char* droplets, const char* tag = "") {
    return std::string(R"({"id":")") + id + R"(","name":")" + name + R"(","ip":"104.131.186.241","status":")" + status +
           R"(","type":"REGIONAL","region":{"slug":"sfo2","name":"San Francisco 2"},"droplet_ids":)" + droplets +
           R"(,"tag":")" + tag + R"(","forwarding_rules":[],"created_at":"2017-02-01T22:22:58Z"})";
  };
  const std::vector<testing::CheckCase<DigitalOceanScanner>> cases = {
      // Droplet statuses: new, active, off, archive; a locked droplet has an action under way.
      {"droplets",
       &DigitalOceanScanner::scan_droplets,
       "/v2/droplets",
       R"({"droplets":[
         {"id":101,"name":"web","status":"off","size_slug":"s-1vcpu-1gb","region":{"slug":"nyc1"},"extra":[1]},
         {"id":102,"name":"api","status":"OFF","size_slug":"s","region":{"slug":"nyc1"}},
         {"id":103,"name":"db","status":"active","size_slug":"s","region":{"slug":"nyc1"}},
         {"id":104,"name":"new","status":"new","size_slug":"s","region":{"slug":"nyc1"}},
         {"id":105,"name":"old","status":"archive","size_slug":"s","region":{"slug":"nyc1"}},
         {"id":106,"name":"busy","status":"off","size_slug":"s","region":{"slug":"nyc1"},"locked":true}],"meta":{"total":6}})",
       {{"101", "DigitalOcean", "nyc1", "Droplet", "Stopped Droplet: web (s-1vcpu-1gb)", 5.0, "DELETE"}}},
      {"volumes",
       &DigitalOceanScanner::scan_volumes,
       "/v2/volumes",
       R"({"volumes":[
         {"id":"v1","name":"a","region":{"slug":"fra1"},"droplet_ids":[],"size_gigabytes":100},
         {"id":"v2","name":"b","region":{"slug":"fra1"},"droplet_ids":[],"size_gigabytes":0},
         {"id":"v3","name":"c","region":{"slug":"fra1"},"droplet_ids":[7],"size_gigabytes":5}]})",
       {{"v1", "DigitalOcean", "fra1", "Volume", "Unattached Volume (100 GB)", 100 * 0.1, "DELETE"},
        {"v2", "DigitalOcean", "fra1", "Volume", "Unattached Volume (0 GB)", 0.0, "DELETE"}}},
      // An assigned address names its droplet; a locked one has an action under way.
      {"floating ips",
       &DigitalOceanScanner::scan_ips,
       "/v2/floating_ips",
       R"({"floating_ips":[
         {"ip":"203.0.113.1","droplet":null,"region":{"slug":"ams3"},"locked":false,"project_id":"p"},
         {"ip":"203.0.113.2","region":{"slug":"ams3"}},
         {"ip":"203.0.113.3","droplet":{"id":1},"region":{"slug":"ams3"},"locked":false},
         {"ip":"203.0.113.4","droplet":null,"region":{"slug":"ams3"},"locked":true}]})",
       // 203.0.113.2 leaves `droplet` out: unjudged.
       {{"203.0.113.1", "DigitalOcean", "ams3", "Floating IP", "Unassigned Floating IP", 4.0, "DELETE"}}},
      // Statuses: new (no droplets yet), active, errored; one that takes its droplets by tag
      // gains them as tagged droplets come.
      {"load balancers",
       &DigitalOceanScanner::scan_load_balancers,
       "/v2/load_balancers",
       R"({"load_balancers":[)" + balancer("lb1", "edge", "active", "[]") + "," +
           balancer("lb2", "busy", "active", "[1,2]") + "," + balancer("lb3", "fresh", "new", "[]") + "," +
           balancer("lb4", "broken", "errored", "[]") + "," + balancer("lb5", "tagged", "active", "[]", "web") +
           R"(],"links":{},"meta":{"total":5}})",
       {{"lb1", "DigitalOcean", "sfo2", "Load Balancer", "No attached droplets: edge", 12.0, "DELETE"},
        {"lb5", "DigitalOcean", "sfo2", "Load Balancer", "No attached droplets: tagged", 12.0, "REVIEW"}}},
      {"cdn endpoints",
       &DigitalOceanScanner::scan_cdn_endpoints,
       "/v2/cdn/endpoints",
       R"({"endpoints":[
         {"id":"c1","origin":"assets.nyc3.digitaloceanspaces.com"},
         {"id":"c2","origin":"example.com"}]})",
       {{"c1", "DigitalOcean", "global", "Space (CDN)",
         "Active CDN Endpoint for Space: assets.nyc3.digitaloceanspaces.com", 5.0, "REVIEW"}}},
  };
  testing::expect_findings(cases);

  // The billed size is size_gigabytes; min_disk_size is the disk a restore needs. A creation
  // time that does not read leaves the snapshot unjudged.
  FakeHttpServer server;
  serve(server, "/v2/droplets", R"({"droplets":[]})");
  serve(server, "/v2/snapshots",
        R"({"snapshots":[)" + snapshot("s1", R"(["nyc3","sfo3"])", "2.34", 25, old) + "," +
            snapshot("s2", "[]", "10", 10, old) + "," + snapshot("s3", R"(["nyc3"])", "1", 10, recent) + "," +
            snapshot("s4", R"(["nyc3"])", "1", 10, "2020-01-01") + "," +
            snapshot("s5", R"(["lon1"])", "0.1008", 1, "2020-01-01T00:00:00+02:00") + "]}");
  auto result = DigitalOceanScanner("tok", api_options(server)).scan_snapshots();
  EXPECT_EQ(
      result.found,
      (Findings{{"s1", "DigitalOcean", "nyc3", "Snapshot", "Old Snapshot (2.34 GB)", 2.34 * 0.05, "DELETE"},
                {"s2", "DigitalOcean", "global", "Snapshot", "Old Snapshot (10 GB)", 10 * 0.05, "DELETE"},
                {"s5", "DigitalOcean", "lon1", "Snapshot", "Old Snapshot (0.1008 GB)", 0.1008 * 0.05, "DELETE"}}));
  EXPECT_EQ(unjudged_text(result.unjudged), "1 resource(s) could not be checked: s4 created_at: not a time");
}

// The description sends a resource's droplets only to a token with the `droplet:read` scope and
// does not say what another gets: a member left out is unjudged, null or an empty list is none.
TEST(DigitalOceanScanner, DropletsLeftOutLeaveTheResourceUnjudged) {
  FakeHttpServer server;
  serve(server, "/v2/volumes",
        R"({"volumes":[{"id":"v1","name":"a","droplet_ids":null,"size_gigabytes":1},
                       {"id":"v2","name":"b","size_gigabytes":1}]})");
  serve(server, "/v2/load_balancers",
        R"({"load_balancers":[{"id":"lb1","name":"a","status":"active","type":"REGIONAL"},
                              {"id":"lb2","name":"b","status":"active","type":"REGIONAL","droplet_ids":[]}]})");
  serve(server, "/v2/floating_ips", R"({"floating_ips":[{"ip":"203.0.113.2"},{"ip":"203.0.113.3","droplet":null}]})");
  DigitalOceanScanner scanner("tok", api_options(server));
  auto volumes = scanner.scan_volumes();
  ASSERT_EQ(volumes.found.size(), 1u);
  EXPECT_EQ(volumes.found[0].id, "v1");
  EXPECT_EQ(unjudged_text(volumes.unjudged), "1 resource(s) could not be checked: v2 droplet_ids: not given");
  auto balancers = scanner.scan_load_balancers();
  ASSERT_EQ(balancers.found.size(), 1u);
  EXPECT_EQ(balancers.found[0].id, "lb2");
  EXPECT_EQ(unjudged_text(balancers.unjudged), "1 resource(s) could not be checked: lb1 droplet_ids: not given");
  auto addresses = scanner.scan_ips();
  ASSERT_EQ(addresses.found.size(), 1u);
  EXPECT_EQ(addresses.found[0].id, "203.0.113.3");
  EXPECT_EQ(unjudged_text(addresses.unjudged), "1 resource(s) could not be checked: 203.0.113.2 droplet: not given");
}

TEST(DigitalOceanScanner, AnswersThatDoNotDecodeOrRefuseFailTheWholeCheck) {
  const std::string volume = R"("id":"v","name":"n","region":{"slug":"r"},"droplet_ids":[])";
  const std::vector<testing::FailureCase> cases = {
      {R"({"volumes":[{)" + volume + R"(,"size_gigabytes":1},{)" + volume + "}]}", 200,
       "missing field `size_gigabytes`"},
      {R"({"volumes":[{)" + volume + R"(,"size_gigabytes":-1}]})", 200, "invalid value: integer `-1`, expected u64"},
      {R"({"volumes":[{)" + volume + R"(,"size_gigabytes":1.5}]})", 200,
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"volumes":[{)" + volume + R"(,"size_gigabytes":1,"size_gigabytes":2}]})", 200,
       "duplicate field `size_gigabytes`"},
      {R"({"volumes":[{)" + volume + R"(,"size_gigabytes":"1"}]})", 200, "invalid type: string \"1\", expected u64"},
      {R"({"meta":{}})", 200, "missing field `volumes`"},
      {"not json", 200, "expected ident at line 1 column 2"},
      {R"({"id":"unauthorized","message":"Unable to authenticate you."})", 401,
       R"(DigitalOcean API /v2/volumes failed (401): {"id":"unauthorized","message":"Unable to authenticate you."})"},
      {std::string(400, 'x'), 500, "DigitalOcean API /v2/volumes failed (500): " + std::string(300, 'x')},
  };
  testing::expect_failures("/v2/volumes", &DigitalOceanScanner::scan_volumes, cases);
}

TEST(DigitalOceanScanner, FollowsPagesByNumberOnItsOwnAddress) {
  FakeHttpServer server;
  server.on("GET", "/v2/snapshots", [](const testing::FakeRequest& r) {
    std::string item =
        R"({"id":")" + r.query + R"(","name":"n","regions":[],"size_gigabytes":1,"created_at":"2020-01-01T00:00:00Z"})";
    // The next link points elsewhere: only its presence counts.
    std::string links = r.query.starts_with("page=3") ? "{}" : R"({"pages":{"next":"http://elsewhere.invalid/x"}})";
    return testing::json_answer(R"({"snapshots":[)" + item + R"(],"links":)" + links + "}");
  });
  serve(server, "/v2/droplets", R"({"droplets":[]})");
  auto findings = DigitalOceanScanner("tok", api_options(server)).scan_snapshots().found;
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(targets(server),
            (std::vector<std::string>{"/v2/droplets?page=1&per_page=200", "/v2/snapshots?page=1&per_page=200",
                                      "/v2/snapshots?page=2&per_page=200", "/v2/snapshots?page=3&per_page=200"}));

  FakeHttpServer endless;
  endless.on("GET", "/v2/droplets", testing::json_answer(R"({"droplets":[],"links":{"pages":{"next":"x"}}})"));
  EXPECT_EQ(failure_of([&] { return DigitalOceanScanner("tok", api_options(endless)).scan_droplets(); }),
            "DigitalOcean API /v2/droplets lists more than 100 pages");
  EXPECT_EQ(endless.request_count(), 100u);
  EXPECT_EQ(endless.requests()[1].target, "/v2/droplets?page=2&per_page=200");
}

// Members the description marks optional or nullable: a volume's `droplet_ids` may be null and
// its `region` absent; a load balancer of type GLOBAL has no region and forwards to other load
// balancers, so its empty `droplet_ids` say nothing. Every listing asks 200 a page.
TEST(DigitalOceanScanner, ReadsOptionalMembersAndLeavesGlobalLoadBalancersAlone) {
  FakeHttpServer server;
  server.on("GET", "/v2/volumes", [](const testing::FakeRequest& r) {
    if (r.query == "page=1&per_page=200")
      return testing::json_answer(
          R"({"volumes":[{"id":"v1","name":"a","region":{"slug":"fra1","name":"Frankfurt 1"},"droplet_ids":null,
                           "size_gigabytes":10,"filesystem_type":"ext4"}],
              "links":{"pages":{"last":"https://api.digitalocean.com/v2/volumes?page=2&per_page=200",
                                "next":"https://api.digitalocean.com/v2/volumes?page=2&per_page=200"}},"meta":{"total":2}})");
    return testing::json_answer(
        R"({"volumes":[{"id":"v2","name":"b","droplet_ids":[42],"size_gigabytes":20},
                        {"id":"v3","name":"c","size_gigabytes":30}],
            "links":{"pages":{"first":"https://api.digitalocean.com/v2/volumes?page=1&per_page=200",
                              "prev":"https://api.digitalocean.com/v2/volumes?page=1&per_page=200"}},"meta":{"total":2}})");
  });
  serve(server, "/v2/load_balancers",
        R"({"load_balancers":[
             {"id":"g1","name":"world","status":"active","type":"GLOBAL","droplet_ids":[],"target_load_balancer_ids":["r1"]},
             {"id":"r1","name":"edge","status":"active","type":"REGIONAL","region":{"slug":"sfo2"},"droplet_ids":null},
             {"id":"r2","name":"busy","status":"active","type":"REGIONAL_NETWORK","region":{"slug":"sfo2"},"droplet_ids":[3]}],
            "links":{},"meta":{"total":3}})");
  DigitalOceanScanner scanner("tok", api_options(server));
  // v3 leaves `droplet_ids` out: unjudged.
  EXPECT_EQ(scanner.scan_volumes().found,
            (Findings{{"v1", "DigitalOcean", "fra1", "Volume", "Unattached Volume (10 GB)", 10 * 0.1, "DELETE"}}));
  // r1 is the target of the global g1: in use, whatever its droplets.
  EXPECT_EQ(scanner.scan_load_balancers().found, Findings{});
  EXPECT_EQ(targets(server),
            (std::vector<std::string>{"/v2/volumes?page=1&per_page=200", "/v2/volumes?page=2&per_page=200",
                                      "/v2/load_balancers?page=1&per_page=200"}));
}

TEST(DigitalOceanScanner, CheckAuthAndTheTokenThatCannotBeSent) {
  FakeHttpServer server;
  serve(server, "/v2/account", R"({"account":{}})");
  EXPECT_TRUE(check_auth("tok", api_options(server)));
  EXPECT_FALSE(check_auth("other", api_options(server)));
  EXPECT_FALSE(check_auth("tok\n", api_options(server)));
  EXPECT_EQ(server.request_count(), 2u);  // the token with a line break sent nothing

  std::string error = failure_of([&] { return DigitalOceanScanner("tok\n", api_options(server)).scan_droplets(); });
  EXPECT_NE(error.find("line break"), std::string::npos) << error;
  EXPECT_EQ(error.find("tok"), std::string::npos) << error;
  EXPECT_EQ(server.request_count(), 2u);

  net::ApiOptions closed = api_options(server);
  server.stop();
  EXPECT_FALSE(check_auth("tok", closed));
  EXPECT_NE(failure_of([&] { return DigitalOceanScanner("tok", closed).scan_droplets(); }).find("connection refused"),
            std::string::npos);
}

TEST(DigitalOceanScanner, ScansOverTlsWithTheTestAuthority) {
  FakeHttpServer server({.tls = true});
  serve(server, "/v2/droplets",
        R"({"droplets":[{"id":1,"name":"w","status":"off","size_slug":"s","region":{"slug":"r"}}]})");
  EXPECT_EQ(DigitalOceanScanner("tok", api_options(server)).scan_droplets().found.size(), 1u);
}

TEST(DigitalOceanScanner, ScanKeepsWhatSucceedsInCheckOrder) {
  FakeHttpServer server;
  serve(server, "/v2/droplets",
        R"({"droplets":[{"id":1,"name":"w","status":"off","size_slug":"s","region":{"slug":"r"}}]})");
  serve(server, "/v2/volumes", R"({"volumes":[{"id":"v"}]})");  // fails to decode
  serve(server, "/v2/cdn/endpoints", R"({"endpoints":[{"id":"c","origin":"b.digitaloceanspaces.com"}]})");
  auto findings = DigitalOceanScanner("tok", api_options(server)).scan();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].resource_type, "Droplet");
  EXPECT_EQ(findings[1].resource_type, "Space (CDN)");
  EXPECT_EQ(server.request_count(), 7u);  // the snapshots read the droplets first
  server.stop();
  EXPECT_TRUE(DigitalOceanScanner("tok", api_options(server)).scan().empty());
}

// The whole scan asks for every listing in its table's order, each check once.
TEST(DigitalOceanScanner, TheWholeScanAsksInItsOwnOrder) {
  FakeHttpServer server;
  EXPECT_TRUE(DigitalOceanScanner("tok", api_options(server)).scan().empty());
  std::vector<std::string> paths;
  for (const auto& request : server.requests()) paths.push_back(request.path);
  // The snapshots read the droplets first, for the images they were built from; refused, the
  // check ends there.
  EXPECT_EQ(paths, (std::vector<std::string>{"/v2/droplets", "/v2/volumes", "/v2/floating_ips", "/v2/load_balancers",
                                             "/v2/droplets", "/v2/cdn/endpoints"}));
}

}  // namespace
}  // namespace veydrin::digitalocean
