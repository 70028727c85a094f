#include "core/providers/scaleway/scaleway_scanner.h"

#include "tests/core/providers/shared/rest_fixture.h"

namespace veydrin::scaleway {
namespace {

using testing::api_options;
using testing::days_ago;
using testing::failure_of;
using testing::FakeHttpServer;
using testing::json_answer;
using testing::targets;
using Findings = std::vector<WastedResource>;
using Check = Findings (ScalewayScanner::*)() const;

// Answers `body` at every listing of zone `zone` to the token "tok", 401 to any other.
void serve_zone(FakeHttpServer& server, const std::string& zone, const std::string& resource, std::string body,
                int status = 200) {
  server.on("GET", "/instance/v1/zones/" + zone + "/" + resource,
            [body = std::move(body), status](const testing::FakeRequest& r) {
              if (r.header("X-Auth-Token") != "tok") return json_answer(R"({"message":"denied"})", 401);
              return json_answer(body, status);
            });
}

TEST(ScalewayScanner, ZoneTextsSplitAtCommasAndFallBackToTheDefaults) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {"fr-par-1", "nl-ams-1", "pl-waw-1"}},
      {" , ,", {"fr-par-1", "nl-ams-1", "pl-waw-1"}},
      {" nl-ams-1 , fr-par-1,,", {"nl-ams-1", "fr-par-1"}},
      {"X,x,x", {"X", "x", "x"}},
  };
  for (const auto& [text, zones] : cases) EXPECT_EQ(ScalewayScanner("tok", text).zones(), zones) << text;
}

TEST(ScalewayScanner, EachCheckReportsExactlyItsWaste) {
  const std::uint64_t gib = 1ull << 30;
  struct Case {
    const char* name;
    Check check;
    std::string resource;
    std::string body;
    Findings expected;
  };
  const std::vector<Case> cases = {
      {"servers",
       &ScalewayScanner::scan_servers,
       "servers",
       R"({"servers":[{"id":"s1","name":"web","state":"Stopped","commercial_type":"DEV1-S"},
                      {"id":"s2","name":"","status":"stopping"},
                      {"id":"s3","state":"running"},{"id":"s4","state":"stopped in place"},{"state":"stopped"}]})",
       {{"s1", "Scaleway", "par-2", "Instance", "Stopped Scaleway instance: web (DEV1-S)", 8.0, "DELETE"},
        {"s2", "Scaleway", "par-2", "Instance", "Stopped Scaleway instance: s2 (unknown)", 8.0, "DELETE"}}},
      {"volumes",
       &ScalewayScanner::scan_volumes,
       "volumes",
       R"({"volumes":[{"id":"v1","name":"data","size":53687091200,"server":null},
                      {"id":"v2","server":{"id":""},"size":"5"},
                      {"id":"v3","server":{"id":"s1"}},{"name":"noid"}]})",
       {{"v1", "Scaleway", "par-2", "Volume", "Unattached Scaleway volume: data (50 GB)", 50 * 0.08, "DELETE"},
        {"v2", "Scaleway", "par-2", "Volume", "Unattached Scaleway volume: v2 (10 GB)", 10 * 0.08, "DELETE"}}},
      {"ips",
       &ScalewayScanner::scan_ips,
       "ips",
       R"({"ips":[{"id":"i1","address":"203.0.113.8"},{"id":"i2"},{"id":"i3","address":"203.0.113.9","server":{"id":"s"}},{}]})",
       {{"203.0.113.8", "Scaleway", "par-2", "Public IP", "Unassigned Scaleway Public IP", 1.5, "DELETE"},
        {"i2", "Scaleway", "par-2", "Public IP", "Unassigned Scaleway Public IP", 1.5, "DELETE"}}},
      {"snapshots",
       &ScalewayScanner::scan_snapshots,
       "snapshots",
       R"({"snapshots":[{"id":"n1","name":"old","creation_date":")" + days_ago(31) + R"(","size":)" +
           std::to_string(3 * gib / 2) + R"(},
           {"id":"n2","created_at":")" +
           days_ago(40) + R"("},
           {"id":"n3","creation_date":")" +
           days_ago(29) + R"("},{"id":"n4","creation_date":"2020-01-01"}]})",
       {{"n1", "Scaleway", "par-2", "Snapshot", "Old Scaleway snapshot: old (1.5 GB)", 1.5 * 0.02, "DELETE"},
        {"n2", "Scaleway", "par-2", "Snapshot", "Old Scaleway snapshot: n2 (20.0 GB)", 20 * 0.02, "DELETE"}}},
      {"no list member", &ScalewayScanner::scan_ips, "ips", R"({"ips":{"id":"i1"}})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpServer server;
    serve_zone(server, "par-2", c.resource, c.body);
    EXPECT_EQ((ScalewayScanner("tok", "par-2", api_options(server)).*c.check)(), c.expected);
    EXPECT_EQ(targets(server),
              std::vector<std::string>{"/instance/v1/zones/par-2/" + c.resource + "?page=1&per_page=100"});
  }
}

TEST(ScalewayScanner, AFailingZoneDiscardsEarlierZonesInItsCheckOnly) {
  FakeHttpServer server;
  const std::string stopped = R"({"servers":[{"id":"s","state":"stopped"}]})";
  serve_zone(server, "a", "servers", stopped);
  serve_zone(server, "b", "servers", std::string(400, 'x'), 500);
  serve_zone(server, "c", "servers", stopped);
  for (const char* zone : {"a", "b", "c"}) {
    serve_zone(server, zone, "volumes", R"({"volumes":[{"id":"v"}]})");
    serve_zone(server, zone, "ips", "{}");
    serve_zone(server, zone, "snapshots", "{}");
  }
  ScalewayScanner scanner("tok", "a,b,c", api_options(server));
  EXPECT_EQ(failure_of([&] { return scanner.scan_servers(); }), "Scaleway API failed (500): " + std::string(300, 'x'));
  EXPECT_EQ(targets(server), (std::vector<std::string>{"/instance/v1/zones/a/servers?page=1&per_page=100",
                                                       "/instance/v1/zones/b/servers?page=1&per_page=100"}));
  auto findings = scanner.scan();
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].region, "a");
  EXPECT_EQ(findings[2].region, "c");
  EXPECT_EQ(findings[2].resource_type, "Volume");
}

// A zone with more than one page of volumes: every page is read, up to the announced total;
// a failing later page fails the listing instead of reporting the first page alone.
TEST(ScalewayScanner, ListingsFollowThePagesOfAZone) {
  auto page_of = [](int first, int count, const std::string& total) {
    std::string body = R"({"total_count":)" + total + R"(,"volumes":[)";
    for (int i = 0; i < count; ++i) body += (i ? ",{\"id\":\"v" : "{\"id\":\"v") + std::to_string(first + i) + "\"}";
    return body + "]}";
  };
  for (int failing_status : {200, 503}) {
    SCOPED_TRACE(failing_status);
    FakeHttpServer server;
    server.on("GET", "/instance/v1/zones/par-2/volumes", [&](const testing::FakeRequest& r) {
      if (r.query == "page=1&per_page=100") return json_answer(page_of(0, 100, "102"));
      if (r.query == "page=2&per_page=100") return json_answer(page_of(100, 2, "102"), failing_status);
      return json_answer(R"({"volumes":[]})", 404);
    });
    ScalewayScanner scanner("tok", "par-2", api_options(server));
    if (failing_status == 200) {
      auto findings = scanner.scan_volumes();
      ASSERT_EQ(findings.size(), 102u);
      EXPECT_EQ(findings.back().id, "v101");
    } else {
      EXPECT_TRUE(failure_of([&] { return scanner.scan_volumes(); }).starts_with("Scaleway API failed (503)"));
    }
    EXPECT_EQ(targets(server), (std::vector<std::string>{"/instance/v1/zones/par-2/volumes?page=1&per_page=100",
                                                         "/instance/v1/zones/par-2/volumes?page=2&per_page=100"}));
  }
}

TEST(ScalewayScanner, CheckAuthTriesZonesUntilOneAccepts) {
  FakeHttpServer server;
  serve_zone(server, "b", "servers", "{}");
  server.on("GET", "/instance/v1/zones/c/servers", json_answer("not json"));
  EXPECT_NO_THROW(ScalewayScanner("tok", "a,b,c", api_options(server)).check_auth());
  EXPECT_EQ(targets(server), (std::vector<std::string>{"/instance/v1/zones/a/servers?page=1&per_page=1",
                                                       "/instance/v1/zones/b/servers?page=1&per_page=1"}));
  EXPECT_EQ(failure_of([&] {
              ScalewayScanner("bad", "a,b,c", api_options(server)).check_auth();
              return Findings{};
            }),
            "Scaleway token validation failed for configured zones");
  EXPECT_TRUE(failure_of([&] {
                return ScalewayScanner("tok", "c", api_options(server)).scan_servers();
              }).starts_with("Invalid Scaleway JSON: "));
}

TEST(ScalewayScanner, SnapshotsAreOldOnlyStrictlyBeforeThirtyDaysUnderAPinnedClock) {
  FakeHttpServer server;
  serve_zone(server, "par-2", "snapshots",
             R"({"snapshots":[{"id":"at","creation_date":"2024-01-31T00:00:00Z"},
                              {"id":"before","creation_date":"2024-01-30T23:59:59Z"},
                              {"id":"offset","created_at":"2024-01-31T01:59:59+02:00"}]})");
  ScalewayScanner scanner("tok", "par-2", api_options(server));
  // 2024-03-01T00:00:00Z: thirty days earlier is 2024-01-31T00:00:00Z, which is not yet old.
  scanner.now_seconds = [] { return std::int64_t{1'709'251'200}; };
  auto findings = scanner.scan_snapshots();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "before");
  EXPECT_EQ(findings[1].id, "offset");
}

}  // namespace
}  // namespace veydrin::scaleway
