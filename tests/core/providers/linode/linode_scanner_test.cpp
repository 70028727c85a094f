#include "core/providers/linode/linode_scanner.h"

#include "tests/core/providers/shared/rest_fixture.h"

namespace veydrin::linode {
namespace {

using testing::api_options;
using testing::days_ago;
using testing::failure_of;
using testing::FakeHttpServer;
using testing::json_answer;
using testing::serve;
using testing::targets;
using Findings = std::vector<WastedResource>;

std::string instance(int id, const std::string& status, int memory) {
  return R"({"id":)" + std::to_string(id) + R"(,"label":"i)" + std::to_string(id) + R"(","status":")" + status +
         R"(","region":"us-east","specs":{"disk":81920,"memory":)" + std::to_string(memory) + "}}";
}

TEST(LinodeScanner, EachSingleListingCheckReportsExactlyItsWaste) {
  const std::string old = days_ago(31), recent = days_ago(29);
  auto image = [&](const char* id, int size, const std::string& created, bool is_public) {
    return std::string(R"({"id":")") + id + R"(","label":"img-)" + id + R"(","size":)" + std::to_string(size) +
           R"(,"created":")" + created + R"(","is_public":)" + (is_public ? "true" : "false") + "}";
  };
  const std::vector<testing::CheckCase<LinodeScanner>> cases = {
      {"instances",
       &LinodeScanner::scan_instances,
       "/v4/linode/instances",
       R"({"data":[)" + instance(1, "offline", 2048) + "," + instance(2, "Offline", 2048) + "," +
           instance(3, "running", 2048) + "," + instance(4, "offline", 0) + R"(],"page":1,"pages":1,"results":4})",
       {{"1", "Linode", "us-east", "Linode Instance", "Stopped: i1", 2048 / 1024.0 * 5.0, "DELETE"},
        {"4", "Linode", "us-east", "Linode Instance", "Stopped: i4", 0.0, "DELETE"}}},
      {"volumes",
       &LinodeScanner::scan_volumes,
       "/v4/volumes",
       R"({"data":[{"id":5,"label":"data","size":20,"region":"eu-west","linode_id":null},
                   {"id":6,"label":"zero","size":0,"region":"eu-west"},
                   {"id":7,"label":"used","size":9,"region":"eu-west","linode_id":12}]})",
       {{"5", "Linode", "eu-west", "Volume", "Unattached: data (20GB)", 20 * 0.1, "DELETE"},
        {"6", "Linode", "eu-west", "Volume", "Unattached: zero (0GB)", 0.0, "DELETE"}}},
      {"ips",
       &LinodeScanner::scan_ips,
       "/v4/networking/ips",
       R"({"data":[{"address":"192.0.2.1","region":"ap-south","type":"ipv4","public":false},
                   {"address":"2001:db8::1","region":"ap-south","type":"ipv6"},
                   {"address":"192.0.2.2","region":"ap-south","type":"ipv4","linode_id":3}]})",
       {{"192.0.2.1", "Linode", "ap-south", "Reserved IP", "Unassigned Public IP", 2.0, "DELETE"}}},
      {"snapshots",
       &LinodeScanner::scan_snapshots,
       "/v4/images",
       R"({"data":[)" + image("a", 2560, old, false) + "," + image("b", 512, old, false) + "," +
           image("c", 10240, old, false) + "," + image("d", 2560, recent, false) + "," +
           image("e", 2560, "2020-01-01T00:00:00", false) + "," + image("f", 2560, "2020-01-01T00:00:00Z", true) + "]}",
       {{"a", "Linode", "global", "Snapshot", "Old private image: img-a", 2560 / 1024.0 * 0.1, "DELETE"},
        {"b", "Linode", "global", "Snapshot", "Old private image: img-b", 1.0 * 0.1, "DELETE"},
        {"c", "Linode", "global", "Snapshot", "Old private image: img-c", 10240 / 1024.0 * 0.1, "DELETE"}}},
      {"buckets",
       &LinodeScanner::scan_buckets,
       "/v4/object-storage/buckets",
       R"({"data":[{"label":"empty","region":"us-east","created":"2020-01-01T00:00:00","size":0},
                   {"label":"full","region":"us-east","created":"2020-01-01T00:00:00","size":1}]})",
       {{"empty", "Linode", "us-east", "Object Storage", "Empty Bucket", 5.0, "DELETE"}}},
  };
  testing::expect_findings(cases);
}

TEST(LinodeScanner, NodeBalancersAreReportedOnlyWhenTheirConfigsShowNoBackendUp) {
  FakeHttpServer server;
  serve(server, "/v4/nodebalancers",
        R"({"data":[{"id":1,"label":"one-up","region":"r"},{"id":2,"label":"all-down","region":"r"},
                    {"id":3,"label":"no-configs","region":"r"},{"id":4,"label":"no-status","region":"r"},
                    {"id":5,"label":"unreadable","region":"r"},{"id":6,"label":"undecodable","region":"r"},
                    {"id":7,"label":"up-on-page-2","region":"r"}]})");
  serve(server, "/v4/nodebalancers/1/configs",
        R"({"data":[{"nodes_status":{"up":0,"down":1}},{"nodes_status":{"up":3}}]})");
  serve(server, "/v4/nodebalancers/2/configs", R"({"data":[{"nodes_status":{"up":0}},{"nodes_status":{"up":0}}]})");
  serve(server, "/v4/nodebalancers/3/configs", R"({"data":[]})");
  serve(server, "/v4/nodebalancers/4/configs", R"({"data":[{"nodes_status":null},{"port":80}]})");
  server.on("GET", "/v4/nodebalancers/5/configs", json_answer("{}", 500));
  serve(server, "/v4/nodebalancers/6/configs", R"({"data":[{"nodes_status":{"up":-1}}]})");
  server.on("GET", "/v4/nodebalancers/7/configs", [](const testing::FakeRequest& r) {
    if (r.query == "page=2") return json_answer(R"({"data":[{"nodes_status":{"up":1}}],"page":2,"pages":2})");
    return json_answer(R"({"data":[{"nodes_status":{"up":0}}],"page":1,"pages":2})");
  });
  auto result = LinodeScanner("tok", api_options(server)).scan_nodebalancers();
  const auto& findings = result.found;
  // The balancer whose configs were refused or unreadable is unknown, never idle.
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "5 configs");
  EXPECT_EQ(result.unjudged[0].count, 1u);
  EXPECT_EQ(result.unjudged[1].request, "6 configs");
  Findings expected = {{"2", "Linode", "r", "NodeBalancer", "No active backends: all-down", 20.0, "DELETE"},
                       {"3", "Linode", "r", "NodeBalancer", "No active backends: no-configs", 20.0, "DELETE"},
                       {"4", "Linode", "r", "NodeBalancer", "No active backends: no-status", 20.0, "DELETE"}};
  EXPECT_EQ(findings, expected);
  EXPECT_EQ(targets(server).back(), "/v4/nodebalancers/7/configs?page=2");

  FakeHttpServer refused;
  refused.on("GET", "/v4/nodebalancers", json_answer("{}", 403));
  EXPECT_EQ(failure_of([&] { return LinodeScanner("tok", api_options(refused)).scan_nodebalancers().found; }),
            "Linode API /v4/nodebalancers failed (403): {}");
  EXPECT_EQ(refused.request_count(), 1u);
}

TEST(LinodeScanner, OversizedInstancesAreRunningLargeAndIdleByTheirStats) {
  FakeHttpServer server;
  serve(server, "/v4/linode/instances",
        R"({"data":[)" + instance(1, "running", 4096) + "," + instance(2, "running", 16384) + "," +
            instance(3, "running", 4096) + "," + instance(4, "running", 4095) + "," + instance(5, "Running", 8192) +
            "," + instance(6, "offline", 8192) + "," + instance(7, "running", 4096) + "," +
            instance(8, "running", 4096) + "," + instance(9, "running", 4096) + "," + instance(10, "running", 4096) +
            "]}");
  auto stats = [&](int id, const std::string& cpu) {
    serve(server, "/v4/linode/instances/" + std::to_string(id) + "/stats", R"({"data":{"cpu":)" + cpu + "}}");
  };
  stats(1, "[[1,0.5],[2,1.5]]");
  stats(2, "[[1,0.5],[2],[3,1.5,9]]");  // a short point counts for neither sum nor count
  stats(3, "[[1,1.0],[2,3]]");          // exactly 2.0 is not low
  stats(7, "[]");
  stats(8, "[[1]]");
  stats(9, "[[1,null]]");
  server.on("GET", "/v4/linode/instances/10/stats", json_answer("{}", 403));
  auto result = LinodeScanner("tok", api_options(server)).scan_oversized_instances();
  const auto& findings = result.found;
  // Stats that cannot be decoded or were refused leave the instance unjudged, never idle; no
  // points at all leave it unknown as before.
  ASSERT_EQ(result.unjudged.size(), 2u) << unjudged_text(result.unjudged);
  EXPECT_EQ(result.unjudged[0].request, "9 stats");
  EXPECT_EQ(result.unjudged[1].request, "10 stats");
  EXPECT_EQ(result.unjudged[1].reason, "Linode API /v4/linode/instances/10/stats failed (403): {}");
  Findings expected = {
      {"1", "Linode", "us-east", "Linode Instance", "Likely oversized: i1 (avg CPU 1.00%)", 16.0, "RIGHTSIZE"},
      {"2", "Linode", "us-east", "Linode Instance", "Likely oversized: i2 (avg CPU 1.00%)", 64.0, "RIGHTSIZE"}};
  EXPECT_EQ(findings, expected);
  EXPECT_EQ(targets(server),
            (std::vector<std::string>{"/v4/linode/instances", "/v4/linode/instances/1/stats",
                                      "/v4/linode/instances/2/stats", "/v4/linode/instances/3/stats",
                                      "/v4/linode/instances/7/stats", "/v4/linode/instances/8/stats",
                                      "/v4/linode/instances/9/stats", "/v4/linode/instances/10/stats"}));
}

TEST(LinodeScanner, ListingsFailOnBadAnswersAndFollowTheirPages) {
  const std::vector<testing::FailureCase> cases = {
      {R"({"page":1})", 200, "missing field `data`"},
      {R"({"data":[{"label":"b","region":"r","size":0}]})", 200, "missing field `created`"},
      {R"({"data":[{"label":"b","region":"r","created":"x","size":0,"size":1}]})", 200, "duplicate field `size`"},
      {R"({"errors":[{"reason":"Invalid Token"}]})", 401,
       R"(Linode API /v4/object-storage/buckets failed (401): {"errors":[{"reason":"Invalid Token"}]})"},
  };
  testing::expect_failures("/v4/object-storage/buckets", &LinodeScanner::scan_buckets, cases);

  FakeHttpServer server;
  server.on("GET", "/v4/images", [](const testing::FakeRequest& r) {
    std::string page = r.query.ends_with("page=2") ? "2" : r.query.ends_with("page=3") ? "3" : "1";
    return json_answer(R"({"data":[{"id":"p)" + page +
                       R"(","label":"l","size":0,"created":"2020-01-01T00:00:00Z","is_public":false}],"page":)" + page +
                       R"(,"pages":3})");
  });
  EXPECT_EQ(LinodeScanner("tok", api_options(server)).scan_snapshots().size(), 3u);
  EXPECT_EQ(targets(server),
            (std::vector<std::string>{"/v4/images?is_public=false", "/v4/images?is_public=false&page=2",
                                      "/v4/images?is_public=false&page=3"}));
}

TEST(LinodeScanner, ScanRunsEveryCheckAndDropsFailures) {
  FakeHttpServer server;
  serve(server, "/v4/linode/instances", R"({"data":[)" + instance(1, "offline", 1024) + "]}");
  serve(server, "/v4/object-storage/buckets",
        R"({"data":[{"label":"e","region":"r","created":"2020-01-01T00:00:00","size":0}]})");
  auto findings = LinodeScanner("tok", api_options(server)).scan();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "1");
  EXPECT_EQ(findings[1].id, "e");
  EXPECT_EQ(targets(server), (std::vector<std::string>{"/v4/linode/instances", "/v4/linode/instances", "/v4/volumes",
                                                       "/v4/networking/ips", "/v4/nodebalancers",
                                                       "/v4/images?is_public=false", "/v4/object-storage/buckets"}));
}

}  // namespace
}  // namespace veydrin::linode
