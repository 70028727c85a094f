#include "core/providers/ionos/ionos_scanner.h"

#include "tests/core/providers/shared/rest_fixture.h"

namespace veydrin::ionos {
namespace {

using testing::api_options;
using testing::days_ago;
using testing::failure_of;
using testing::FakeHttpServer;
using testing::json_answer;
using testing::targets;
using Findings = std::vector<WastedResource>;

// Answers `body` at `path` (query ignored) to the bearer token "tok", 401 to any other.
void serve_bearer(FakeHttpServer& server, const std::string& path, std::string body, int status = 200) {
  server.on("GET", path, [body = std::move(body), status](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok" || r.header("Accept") != "application/json")
      return json_answer("denied", 401);
    return json_answer(body, status);
  });
}

TEST(IonosScanner, EndpointTextsGiveTheBaseAddress) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", kApiBaseUrl},
      {" \t", kApiBaseUrl},
      {"api.example.test", "https://api.example.test/cloudapi/v6"},
      {"https://api.example.test///", "https://api.example.test/cloudapi/v6"},
      {"  http://127.0.0.1:8080  ", "http://127.0.0.1:8080/cloudapi/v6"},
      {"https://h.test/cloudapi/v5/", "https://h.test/cloudapi/v5"},
      {"https://h.test/cloudapi/v6/extra", "https://h.test/cloudapi/v6/extra"},
      {"HTTPS://h.test", "https://HTTPS://h.test/cloudapi/v6"},
  };
  for (const auto& [endpoint, base] : cases) EXPECT_EQ(base_url_for(endpoint), base) << endpoint;
}

TEST(IonosScanner, EachCheckReportsExactlyItsWaste) {
  FakeHttpServer server;
  serve_bearer(server, "/datacenters",
               R"({"items":[{"id":"dc-1"},{"id":""},{"properties":{"name":"x"}},{"id":5},{"id":"dc 2"}]})");
  serve_bearer(server, "/datacenters/dc-1/servers",
               R"({"items":[{"id":"s1","properties":{"name":"web","vmState":"SHUTOFF","cores":2,"ram":4096}},
                     {"id":"s2","properties":{"vmState":"RUNNING"}},
                     {"id":"s3","properties":{"vmState":"","status":"STOPPED","cores":2.7,"ram":2047.6}},
                     {"id":"s4","properties":{"state":"OFFLINE","cores":"4"}},
                     {"properties":{"vmState":"SHUTOFF"}}]})");
  serve_bearer(server, "/datacenters/dc%202/servers", R"({"items":[{"id":"s5","properties":{"vmState":"INACTIVE"}}]})");
  serve_bearer(server, "/datacenters/dc-1/servers/s1/volumes", R"({"items":[{"id":"v-used"}]})");
  serve_bearer(server, "/datacenters/dc-1/servers/s2/volumes", R"({"items":[]})");
  serve_bearer(server, "/datacenters/dc-1/servers/s3/volumes", "{}");
  serve_bearer(server, "/datacenters/dc-1/servers/s4/volumes", R"({"items":[{"id":"v-elsewhere"}]})");
  serve_bearer(server, "/datacenters/dc%202/servers/s5/volumes", "{}");
  serve(
      server, "/datacenters/dc-1/volumes",
      R"({"items":[{"id":"v-used"},{"id":"v1","properties":{"name":"data","size":50}},{"id":"v2","properties":{"size":-5}}]})");
  serve_bearer(server, "/datacenters/dc%202/volumes", R"({"items":[{"id":"v-elsewhere","properties":{"size":"0"}}]})");
  serve_bearer(server, "/ipblocks",
               R"({"items":[{"id":"b1","properties":{"name":"reserved-a","location":"de/fra","ips":[]}},{"id":"b2"},
                     {"id":"b3","properties":{"ips":["203.0.113.1"]}}]})");
  serve_bearer(server, "/snapshots",
               R"({"items":[{"id":"n1","properties":{"name":"nightly","size":7},"metadata":{"createdDate":")" +
                   days_ago(31) + R"("}},{"id":"n2","metadata":{"createdDate":")" + days_ago(40) + R"("}},
                     {"id":"n3","metadata":{"createdDate":")" +
                   days_ago(29) + R"("}},
                     {"id":"n4","metadata":{"createdDate":"not a date"}},{"id":"n5"}]})");
  IonosScanner scanner("tok", "", api_options(server));
  struct Case {
    const char* name;
    Findings (IonosScanner::*check)() const;
    Findings expected;
  };
  const std::vector<Case> cases = {
      {"servers",
       &IonosScanner::scan_servers,
       {{"s1", "IONOS", "dc-1", "Instance", "Stopped IONOS instance: web (2 cores / 4096 MB RAM)", 12.0, "DELETE"},
        {"s3", "IONOS", "dc-1", "Instance", "Stopped IONOS instance: s3 (2 cores / 2048 MB RAM)", 12.0, "DELETE"},
        {"s4", "IONOS", "dc-1", "Instance", "Stopped IONOS instance: s4 (4 cores / 0 MB RAM)", 12.0, "DELETE"},
        {"s5", "IONOS", "dc 2", "Instance", "Stopped IONOS instance: s5 (0 cores / 0 MB RAM)", 12.0, "DELETE"}}},
      {"volumes",
       &IonosScanner::scan_volumes,
       {{"v1", "IONOS", "dc-1", "Volume", "Unattached IONOS volume: data (50 GB)", 50 * 0.06, "DELETE"},
        {"v2", "IONOS", "dc-1", "Volume", "Unattached IONOS volume: v2 (10 GB)", 10 * 0.06, "DELETE"},
        {"v-elsewhere", "IONOS", "dc 2", "Volume", "Unattached IONOS volume: v-elsewhere (10 GB)", 10 * 0.06,
         "DELETE"}}},
      {"ip blocks",
       &IonosScanner::scan_ipblocks,
       {{"b1", "IONOS", "de/fra", "IP Block", "Unused IONOS IP block: reserved-a", 2.0, "DELETE"},
        {"b2", "IONOS", "global", "IP Block", "Unused IONOS IP block", 2.0, "DELETE"}}},
      {"snapshots",
       &IonosScanner::scan_snapshots,
       {{"n1", "IONOS", "global", "Snapshot", "Old IONOS snapshot: nightly (7 GB)", 7 * 0.02, "DELETE"},
        {"n2", "IONOS", "global", "Snapshot", "Old IONOS snapshot: n2 (20 GB)", 20 * 0.02, "DELETE"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ((scanner.*c.check)(), c.expected);
  }
  EXPECT_EQ(targets(server).front(), "/datacenters?depth=1");
}

TEST(IonosScanner, AnUnreadableServerVolumeListFailsTheVolumeCheck) {
  FakeHttpServer server;
  serve_bearer(server, "/datacenters", R"({"items":[{"id":"dc-1"}]})");
  serve_bearer(server, "/datacenters/dc-1/servers", R"({"items":[{"id":"s1"}]})");
  serve_bearer(server, "/datacenters/dc-1/servers/s1/volumes", "down", 500);
  serve_bearer(server, "/datacenters/dc-1/volumes", R"({"items":[{"id":"v-maybe-used"}]})");
  IonosScanner scanner("tok", "", api_options(server));
  EXPECT_EQ(failure_of([&] { return scanner.scan_volumes(); }),
            "IONOS API /datacenters/dc-1/servers/s1/volumes?depth=1 failed (500): down");
}

TEST(IonosScanner, FailuresAndCheckAuth) {
  FakeHttpServer server;
  serve_bearer(server, "/datacenters", R"({"items":[]})");
  serve_bearer(server, "/ipblocks", std::string(500, 'e'), 403);
  serve_bearer(server, "/snapshots", "");
  IonosScanner scanner("tok", "", api_options(server));
  EXPECT_EQ(failure_of([&] { return scanner.scan_ipblocks(); }),
            "IONOS API /ipblocks?depth=1 failed (403): " + std::string(300, 'e'));
  EXPECT_TRUE(failure_of([&] { return scanner.scan_snapshots(); }).starts_with("Invalid IONOS JSON: "));
  EXPECT_EQ(failure_of([&] {
              scanner.check_auth();
              return Findings{};
            }),
            "Authenticated, but no IONOS datacenter is visible");
  EXPECT_EQ(failure_of([&] {
              IonosScanner(" tok", "", api_options(server)).check_auth();
              return Findings{};
            }),
            "IONOS API /datacenters?depth=1 failed (401): denied");
  EXPECT_EQ(scanner.scan(), Findings{});
}

TEST(IonosScanner, SnapshotsAreOldOnlyStrictlyBeforeThirtyDaysUnderAPinnedClock) {
  FakeHttpServer server;
  serve_bearer(server, "/snapshots",
               R"({"items":[{"id":"at","metadata":{"createdDate":"2024-01-31T00:00:00Z"}},
                            {"id":"before","metadata":{"createdDate":"2024-01-30T23:59:59Z"}},
                            {"id":"offset","metadata":{"createdDate":"2024-01-31T01:59:59+02:00"}}]})");
  IonosScanner scanner("tok", "", api_options(server));
  // 2024-03-01T00:00:00Z: thirty days earlier is 2024-01-31T00:00:00Z, which is not yet old.
  scanner.now_seconds = [] { return std::int64_t{1'709'251'200}; };
  auto findings = scanner.scan_snapshots();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "before");
  EXPECT_EQ(findings[1].id, "offset");
}

}  // namespace
}  // namespace veydrin::ionos
