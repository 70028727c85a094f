#include "core/providers/ovh/ovh_scanner.h"

#include <gmock/gmock.h>

#include "tests/core/providers/shared/rest_fixture.h"
#include "tests/support/cloud_signature_verifiers.h"

namespace veydrin::ovh {
namespace {

using testing::failure_of;
using testing::FakeHttpServer;
using testing::FakeRequest;
using ::testing::HasSubstr;
using testing::json_answer;
using testing::targets;
using Findings = std::vector<WastedResource>;

constexpr std::int64_t kNow = 1'709'251'200;  // 2024-03-01T00:00:00Z, the checks' clock

OvhSettings at(const FakeHttpServer& server) {
  OvhSettings settings;
  settings.europe_host = server.base_url();
  settings.limits.total = std::chrono::seconds(10);
  settings.clock = [] { return kNow; };
  return settings;
}

OvhScanner scanner_at(const FakeHttpServer& server, std::string project = "", std::string secret = "sec") {
  return OvhScanner("app", std::move(secret), "con", "", std::move(project), at(server));
}

// A signed OVH API whose paths (below "/1.0") answer scripted bodies; others 404.
void serve(FakeHttpServer& server, std::map<std::string, std::string> bodies) {
  testing::serve_ovh_api(server, {}, [bodies = std::move(bodies)](const FakeRequest& r) {
    auto it = bodies.find(r.target.substr(4));
    return it == bodies.end() ? json_answer(R"({"message":"not found"})", 404) : json_answer(it->second);
  });
}

std::string created(std::int64_t seconds_before_now) { return net::format_iso8601(kNow - seconds_before_now); }

TEST(OvhScanner, EndpointTextsPickARegionOrAnAddressOfTheirOwn) {
  OvhSettings settings;
  settings.europe_host = "https://eu.test";
  settings.canada_host = "https://ca.test";
  settings.united_states_host = "https://us.test";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "https://eu.test/1.0"},
      {"  ", "https://eu.test/1.0"},
      {"EU", "https://eu.test/1.0"},
      {" OVH-CA\n", "https://ca.test/1.0"},
      {"us", "https://us.test/1.0"},
      {"ovh-us", "https://us.test/1.0"},
      {"api.example.test", "https://api.example.test/1.0"},
      {"http://h.test/1.0", "http://h.test/1.0"},
      {"https://h.test///", "https://h.test/1.0"},
      {"HTTPS://h.test", "https://HTTPS://h.test/1.0"},
      {" https://H.test/v2 ", "https://H.test/v2/1.0"},
  };
  for (const auto& [endpoint, base] : cases) EXPECT_EQ(base_url_for(endpoint, settings), base) << endpoint;
  EXPECT_EQ(base_url_for("ca"), std::string(kCanadaHost) + "/1.0");
  net::EndpointOverrides overrides;
  overrides.set("ovh", kUnitedStatesService, "http://127.0.0.1:9");
  EXPECT_EQ(base_url_for("us", OvhSettings::with_endpoints(overrides)), "http://127.0.0.1:9/1.0");
  EXPECT_EQ(base_url_for("eu", OvhSettings::with_endpoints(overrides)), std::string(kEuropeHost) + "/1.0");
}

TEST(OvhSigning, MatchesTheFormulaComputedOutsideOurCode) {
  struct Case {
    std::string secret, consumer, method, url, body;
    std::int64_t timestamp;
    std::string signature;  // "$1$" + `printf '%s' '<signed text>' | sha1sum`
  };
  const std::vector<Case> cases = {
      {"sec", "con", "GET", "https://eu.api.ovh.com/1.0/cloud/project", "", 1'700'000'000,
       "$1$4f4c6311fe381fd0913ced61cf4f9106316c6ca7"},
      {"AS", "CK", "POST", "https://ca.api.ovh.com/1.0/cloud/project/p%2F1/volume", R"({"size":10})", -5,
       "$1$1b820362049529fb61d4781977d3e104df63b5bf"},
      {"", "", "GET", "", "", 0, "$1$c3606b4998e53b0f1fc633665946b7cc8cd74292"},
      {"s\xC3\xA9", "c", "GET", "https://h.test/1.0/x?a=1&b=2", "", 1'366'560'945,
       "$1$2488d90961604bbc9c65abb60a5ebd9b894c41e7"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(build_signature(c.secret, c.consumer, c.method, c.url, c.body, c.timestamp), c.signature) << c.url;
}

TEST(OvhScanner, EverySignedCallAsksTheProvidersClockFirstAndIsAccepted) {
  FakeHttpServer server;
  serve(server, {{"/cloud/project", R"(["p1"])"}});
  auto scanner = scanner_at(server);
  EXPECT_EQ(scanner.list_projects(), std::vector<std::string>{"p1"});
  EXPECT_EQ(scanner.check_connection(), "p1");
  EXPECT_EQ(targets(server),
            (std::vector<std::string>{"/1.0/auth/time", "/1.0/cloud/project", "/1.0/auth/time", "/1.0/cloud/project"}));
  const auto requests = server.requests();
  EXPECT_EQ(requests[0].header("X-Ovh-Application"), std::nullopt);  // the time request is unsigned
  const auto& sent = requests[1];
  std::vector<std::string> names;
  for (const auto& [name, value] : sent.headers)
    if (name.starts_with("X-Ovh-") || name == "Content-Type") names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"X-Ovh-Application", "X-Ovh-Consumer", "X-Ovh-Timestamp",
                                             "X-Ovh-Signature", "Content-Type"}));
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(sent.header("X-Ovh-Timestamp"), "1700000000");
  EXPECT_EQ(sent.body, "");
  // A wrong secret is refused by the provider's own rule and reads as our failure text.
  EXPECT_EQ(
      failure_of([&] {
        scanner_at(server, "", "wrong").list_projects();
        return Findings{};
      }),
      R"(OVH API GET /cloud/project failed (403): {"errorCode":"INVALID_SIGNATURE","message":"Invalid signature"})");
}

TEST(OvhScanner, RequestFailuresAndBlankReplies) {
  struct Case {
    const char* name;
    testing::FakeResponse time;
    testing::FakeResponse reply;
    std::string outcome;  // the error, or the reply as JSON text
    std::size_t requests;
  };
  const auto ok_time = testing::FakeResponse::text(200, " 1700000000\n");
  const std::vector<Case> cases = {
      {"time refused", testing::FakeResponse::text(503, "maintenance"), json_answer("[]"),
       "OVH time API failed (503): maintenance", 1},
      {"time not a number", testing::FakeResponse::text(200, "17000x\n"), json_answer("[]"),
       "Invalid OVH time response: 17000x\n (not a decimal 64-bit integer)", 1},
      {"time beyond 64 bits", testing::FakeResponse::text(200, "99999999999999999999"), json_answer("[]"),
       "Invalid OVH time response: 99999999999999999999 (not a decimal 64-bit integer)", 1},
      {"no content", ok_time, testing::FakeResponse::text(204, ""), "null", 2},
      {"blank", ok_time, json_answer(" \n"), "null", 2},
      {"refused, long body", ok_time, json_answer(std::string(500, 'x'), 403),
       "OVH API GET /cloud/project failed (403): " + std::string(300, 'x'), 2},
      {"not JSON", ok_time, json_answer("{"), "Invalid OVH JSON response: ", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpServer server;
    server.on("GET", "/1.0/auth/time", c.time);
    server.on("GET", "/1.0/cloud/project", c.reply);
    std::string outcome;
    try {
      outcome = scanner_at(server).signed_json_request("GET", "/cloud/project").dump();
    } catch (const std::exception& e) {
      outcome = e.what();
    }
    EXPECT_TRUE(outcome.starts_with(c.outcome)) << outcome;
    EXPECT_EQ(server.request_count(), c.requests);  // no signed request without the provider's time
  }
}

TEST(OvhScanner, ProjectListsAndTheChosenProject) {
  struct Case {
    const char* name;
    std::string reply;
    std::string configured;
    std::vector<std::string> listed;
    std::string connection;  // the project the test shows, or its error
  };
  const std::vector<Case> cases = {
      {"mixed array",
       R"(["p1"," ",{"serviceName":"p2"},{"name":"x"},7,{"project_id":"","id":"p3"}])",
       "",
       {"p1", "p2", "p3"},
       "p1"},
      {"items object", R"({"items":[{"id":"a"},{"id":"b"}]})", "b", {"a", "b"}, "b"},
      {"configured with blanks", R"(["a","p 1"])", " p 1 ", {"a", "p 1"}, " p 1 "},
      {"configured elsewhere", R"(["a"])", "zz", {"a"}, "Configured project_id 'zz' not found in account"},
      {"case counts", R"(["abc"])", "ABC", {"abc"}, "Configured project_id 'ABC' not found in account"},
      {"none visible", R"({"projects":["a"]})", "", {}, "Authenticated, but no OVH Public Cloud project is visible"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpServer server;
    serve(server, {{"/cloud/project", c.reply}});
    auto scanner = scanner_at(server, c.configured);
    EXPECT_EQ(scanner.list_projects(), c.listed);
    std::string connection;
    try {
      connection = scanner.check_connection();
    } catch (const std::exception& e) {
      connection = e.what();
    }
    EXPECT_EQ(connection, c.connection);
  }
  // A configured project is used as given without asking; none listed and none configured fails.
  FakeHttpServer server;
  serve(server, {{"/cloud/project", "[]"}});
  EXPECT_EQ(scanner_at(server, " zz ").resolve_project_id(), " zz ");
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_EQ(failure_of([&] { return scanner_at(server).scan_volumes(); }),
            "No OVH Public Cloud project found. Please set project_id.");
}

TEST(OvhScanner, TheProjectIdIsOneTrimmedSegmentOfTheSignedPath) {
  FakeHttpServer server;
  serve(server, {{"/cloud/project/a%2Fb%3F/ip", R"([{"ip":"203.0.113.9"}])"}});
  Findings expected = {{"203.0.113.9", "OVHcloud", "global", "Public IP", "Unrouted OVH Public IP", 2.0, "DELETE"}};
  EXPECT_EQ(scanner_at(server, " a/b? ").scan_ips(), expected);
  EXPECT_EQ(targets(server), (std::vector<std::string>{"/1.0/auth/time", "/1.0/cloud/project/a%2Fb%3F/ip"}));
}

TEST(OvhScanner, EachCheckReportsExactlyItsWaste) {
  struct Case {
    const char* name;
    Findings (OvhScanner::*check)() const;
    std::string collection;
    std::string body;
    Findings expected;
  };
  const std::vector<Case> cases = {
      {"instances",
       &OvhScanner::scan_instances,
       "instance",
       R"([{"id":"i1","name":"web","status":"STOPPED","flavorId":"b2-7","region":"GRA11"},
           {"id":"i2","state":"SHELVED_OFFLOADED"},{"id":"i3","status":"ACTIVE"},{"id":"i4","status":"shutoff"},
           {"instanceId":"i5","status":"Paused","flavor":"d2"},{"status":"ERROR"},{"id":"i6","status":"error"}])",
       {{"i1", "OVHcloud", "GRA11", "Instance", "Idle OVH instance: web (stopped, flavor b2-7)", 10.0, "DELETE"},
        {"i2", "OVHcloud", "global", "Instance", "Idle OVH instance: i2 (shelved_offloaded, flavor n/a)", 10.0,
         "DELETE"},
        {"i5", "OVHcloud", "global", "Instance", "Idle OVH instance: i5 (paused, flavor d2)", 10.0, "DELETE"},
        {"i6", "OVHcloud", "global", "Instance", "Idle OVH instance: i6 (error, flavor n/a)", 10.0, "DELETE"}}},
      {"volumes and their sizes",
       &OvhScanner::scan_volumes,
       "volume",
       R"([{"id":"v1","name":"data","size":100,"attachedTo":[]},{"id":"v2","attachedTo":["i1"]},
           {"id":"v3","attachedTo":null},{"id":"v4","size":2147483648,"attachedTo":"i1"},{"id":"v5","size":1024},
           {"volumeId":"v6","sizeGb":"30"},{"id":"v7","size":2199023255552},{"id":"v8","size":1025},
           {"id":"v9","size":1073741823},{"id":"v10","size":-3}])",
       {{"v1", "OVHcloud", "global", "Volume", "Unattached OVH volume: data (100 GB)", 8.0, "DELETE"},
        {"v3", "OVHcloud", "global", "Volume", "Unattached OVH volume: v3 (50 GB)", 4.0, "DELETE"},
        {"v4", "OVHcloud", "global", "Volume", "Unattached OVH volume: v4 (2 GB)", 0.16, "DELETE"},
        {"v5", "OVHcloud", "global", "Volume", "Unattached OVH volume: v5 (1024 GB)", 81.92, "DELETE"},
        {"v6", "OVHcloud", "global", "Volume", "Unattached OVH volume: v6 (30 GB)", 2.4, "DELETE"},
        {"v7", "OVHcloud", "global", "Volume", "Unattached OVH volume: v7 (2048 GB)", 163.84, "DELETE"},
        {"v8", "OVHcloud", "global", "Volume", "Unattached OVH volume: v8 (1025 GB)", 82.0, "DELETE"},
        {"v9", "OVHcloud", "global", "Volume", "Unattached OVH volume: v9 (1073741823 GB)", 1073741823 * 0.08,
         "DELETE"},
        {"v10", "OVHcloud", "global", "Volume", "Unattached OVH volume: v10 (50 GB)", 4.0, "DELETE"}}},
      {"public ips",
       &OvhScanner::scan_ips,
       "ip",
       R"({"items":[{"ip":"203.0.113.1","id":"x","routedTo":null},{"id":"ip2","routedTo":["i1"]},
           {"id":"ip3","routedTo":"i1"},{"id":"ip4","routedTo":""},{"id":"ip5","routedTo":{"id":"i1"}},{}]})",
       {{"203.0.113.1", "OVHcloud", "global", "Public IP", "Unrouted OVH Public IP", 2.0, "DELETE"},
        {"ip4", "OVHcloud", "global", "Public IP", "Unrouted OVH Public IP", 2.0, "DELETE"},
        {"ip5", "OVHcloud", "global", "Public IP", "Unrouted OVH Public IP", 2.0, "DELETE"}}},
      {"snapshots at the 30-day boundary",
       &OvhScanner::scan_snapshots,
       "snapshot",
       R"([{"id":"s1","creationDate":")" + created(31 * 86'400) + R"(","size":40,"region":"BHS5"},
           {"id":"s2","createdAt":")" +
           created(30 * 86'400 - 1) + R"("},
           {"id":"s3","created_at":")" +
           created(30 * 86'400 + 1) + R"("},
           {"id":"s4","creation_date":"2020-01-01"},{"snapshotId":"s5","creationDate":"2020-01-01T00:00:00+01:00"}])",
       {{"s1", "OVHcloud", "BHS5", "Snapshot", "Old OVH snapshot (40 GB)", 40 * 0.03, "DELETE"},
        {"s3", "OVHcloud", "global", "Snapshot", "Old OVH snapshot (10 GB)", 10 * 0.03, "DELETE"},
        {"s5", "OVHcloud", "global", "Snapshot", "Old OVH snapshot (10 GB)", 10 * 0.03, "DELETE"}}},
      {"object without items", &OvhScanner::scan_volumes, "volume", R"({"volumes":[{"id":"v"}]})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpServer server;
    serve(server, {{"/cloud/project/p1/" + c.collection, c.body}});
    const Findings found = (scanner_at(server, "p1").*c.check)();
    ASSERT_EQ(found.size(), c.expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].id, c.expected[i].id);
      EXPECT_EQ(found[i].region, c.expected[i].region);
      EXPECT_EQ(found[i].details, c.expected[i].details);
      EXPECT_DOUBLE_EQ(found[i].estimated_monthly_cost, c.expected[i].estimated_monthly_cost);
      EXPECT_EQ(found[i].resource_type, c.expected[i].resource_type);
      EXPECT_EQ(found[i].provider, "OVHcloud");
      EXPECT_EQ(found[i].action_type, "DELETE");
    }
  }
}

TEST(OvhScanner, ScanKeepsTheChecksThatSucceedInOrder) {
  FakeHttpServer server;
  serve(server, {{"/cloud/project", R"(["p1"])"},
                 {"/cloud/project/p1/instance", R"([{"id":"i","status":"stopped"}])"},
                 {"/cloud/project/p1/ip", R"([{"ip":"203.0.113.5"}])"},
                 {"/cloud/project/p1/snapshot", R"([{"id":"s","creationDate":"2001-01-01T00:00:00Z"}])"}});
  std::vector<std::string> ids;
  for (const auto& finding : scanner_at(server).scan()) ids.push_back(finding.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"i", "203.0.113.5", "s"}));  // the volumes answer 404
  EXPECT_THAT(targets(server), ::testing::Contains("/1.0/cloud/project/p1/volume"));
}

}  // namespace
}  // namespace veydrin::ovh
