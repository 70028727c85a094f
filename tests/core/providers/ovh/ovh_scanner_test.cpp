// The fake answers as tests/core/providers/ovh/ovh_fake.h says.
#include "core/providers/ovh/ovh_scanner.h"

#include <gmock/gmock.h>

#include "core/json/number_format.h"
#include "tests/core/providers/ovh/ovh_fake.h"

namespace veydrin::ovh {
namespace {

using testing::failure_of;
using testing::FakeHttpServer;
using testing::FakeRequest;
using ::testing::HasSubstr;
using testing::json_answer;
using testing::targets;
using Findings = std::vector<WastedResource>;

using fake::created;
using fake::scanner_at;
using fake::serve;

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
      {"none visible", "[]", "", {}, "Authenticated, but no OVH Public Cloud project is visible"},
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
  // An answer without a list is no empty account.
  {
    FakeHttpServer server;
    serve(server, {{"/cloud/project", R"({"projects":["a"]})"}});
    EXPECT_EQ(failure_of([&] {
                scanner_at(server).list_projects();
                return Findings{};
              }),
              "OVH API GET /cloud/project answered no list");
  }
  // A configured project is used as given without asking; none listed and none configured fails.
  FakeHttpServer server;
  serve(server, {{"/cloud/project", "[]"}});
  EXPECT_EQ(scanner_at(server, " zz ").resolve_project_id(), " zz ");
  EXPECT_EQ(server.request_count(), 0u);
  EXPECT_EQ(failure_of([&] { return scanner_at(server).judge_volumes(); }),
            "No OVH Public Cloud project found. Please set project_id.");
}

TEST(OvhScanner, TheProjectIdIsOneTrimmedSegmentOfTheSignedPath) {
  FakeHttpServer server;
  serve(server, {{"/cloud/project/a%2Fb%3F/ip/failover", R"([{"ip":"203.0.113.9","routedTo":null,"status":"ok"}])"}});
  Findings expected = {{"203.0.113.9", "OVHcloud", "global", "Public IP", "Unrouted OVH Public IP", 2.0, "DELETE"}};
  EXPECT_EQ(scanner_at(server, " a/b? ").judge_ips().found, expected);
  EXPECT_EQ(targets(server), (std::vector<std::string>{"/1.0/auth/time", "/1.0/cloud/project/a%2Fb%3F/ip/failover"}));
}

// The project's IP listing (cloud.ip.CloudIp: id, ip, status, type) has no `routedTo`: those are
// the instances' own addresses, in use. Only the additional IPs can stand unrouted.
TEST(OvhScanner, OnlyAdditionalIpsWithoutARouteAreUnrouted) {
  FakeHttpServer server;
  serve(server, {{"/cloud/project/p1/ip", R"([{"id":"a1","ip":"198.51.100.4","status":"ok","type":"public"}])"},
                 {"/cloud/project/p1/ip/failover",
                  R"([{"block":"203.0.113.7/32","continentCode":"EU","geoloc":"FR","id":"f1","ip":"203.0.113.7",
                       "progress":0,"routedTo":"c0ffee00-0000-4000-8000-000000000001","status":"ok","subType":"cloud"},
                      {"block":"203.0.113.8/32","id":"f2","ip":"203.0.113.8","progress":0,"routedTo":null,
                       "status":"ok","subType":"cloud"}])"}});
  Findings expected = {{"203.0.113.8", "OVHcloud", "global", "Public IP", "Unrouted OVH Public IP", 2.0, "DELETE"}};
  EXPECT_EQ(scanner_at(server, "p1").judge_ips().found, expected);
}

// Each check, fed one resource per member and state that shows use or a passing moment, beside
// the resources that are unused: only those are found, and what gives no status is unjudged.
TEST(OvhScanner, EachCheckFindsOnlyWhatNothingUses) {
  auto instance = [](const char* id, const char* status, const char* operations = "[]") {
    return std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","status":")" + status +
           R"(","flavorId":"b2-7","imageId":"img","region":"GRA11","created":"2024-01-01T00:00:00Z","ipAddresses":[],"operationIds":)" +
           operations + R"(,"monthlyBilling":null,"planCode":"b2-7.consumption","sshKeyId":null})";
  };
  auto volume = [](const char* id, const char* status, const char* attached, int size = 100) {
    return std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","description":"","size":)" +
           std::to_string(size) + R"(,"status":")" + status + R"(","attachedTo":)" + attached +
           R"(,"bootable":false,"creationDate":"2024-01-01T00:00:00Z","region":"GRA11","type":"classic","planCode":null})";
  };
  auto failover = [](const char* ip, const char* status, const char* routed) {
    return std::string(R"({"block":")") + ip + R"(/32","continentCode":"EU","geoloc":"FR","id":"f-)" + ip +
           R"(","ip":")" + ip + R"(","progress":0,"routedTo":)" + routed + R"(,"status":")" + status +
           R"(","subType":"cloud"})";
  };
  auto image = [](const char* id, const char* status, const std::string& when, double size = 40) {
    return std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","creationDate":")" + when +
           R"(","minDisk":25,"minRam":0,"region":"BHS5","size":)" + json::format_number(size) + R"(,"status":")" +
           status +
           R"(","type":"linux","user":"debian","visibility":"private","planCode":null,"flavorType":null,"tags":null})";
  };
  const std::string old = created(31 * 86'400);
  struct Case {
    const char* name;
    CheckResult (OvhScanner::*check)() const;
    std::string collection;
    std::string body;
    std::vector<std::string> found;
    std::string unjudged;
  };
  // Instance statuses (cloud.instance.InstanceStatusEnum): the settled idle ones are judged; the
  // others are running or on their way.
  const std::vector<Case> cases = {
      {"instances",
       &OvhScanner::judge_instances,
       "instance",
       "[" + instance("i1", "STOPPED") + "," + instance("i2", "SHELVED_OFFLOADED") + "," + instance("i3", "ACTIVE") +
           "," + instance("i4", "SHUTOFF") + "," + instance("i5", "PAUSED") + "," + instance("i6", "ERROR") + "," +
           instance("i7", "SUSPENDED") + "," + instance("i8", "SHELVING") + "," + instance("i9", "UNSHELVING") + "," +
           instance("i10", "SHUTOFF", R"(["op-1"])") + "," + instance("i11", "REBOOT") + "," +
           instance("i12", "RESIZE") + R"(,{"id":"i13","name":"x"}])",
       {"i1", "i2", "i4", "i5", "i6", "i7"},
       "1 resource(s) could not be checked: i13 status: not given"},
      // Volume statuses (cloud.volume.VolumeStatusEnum): attaching, available, awaiting-transfer,
      // backing-up, creating, deleting, detaching, downloading, error, ..., in-use, maintenance,
      // reserved, restoring-backup, retyping, uploading.
      {"volumes",
       &OvhScanner::judge_volumes,
       "volume",
       "[" + volume("v1", "available", "[]") + "," + volume("v2", "in-use", R"(["i1"])") + "," +
           volume("v3", "available", R"(["i1"])") + "," + volume("v4", "attaching", "[]") + "," +
           volume("v5", "detaching", "[]") + "," + volume("v6", "creating", "[]") + "," +
           volume("v7", "reserved", "[]") + "," + volume("v8", "restoring-backup", "[]") + "," +
           volume("v9", "extending", "[]") + "," + volume("v10", "backing-up", "[]") + "," +
           volume("v11", "uploading", "[]") + "," + volume("v12", "available", "[]", 2048) +
           R"(,{"id":"v13","attachedTo":[]}])",
       {"v1", "v12"},
       "1 resource(s) could not be checked: v13 status: not given"},
      // Failover IPs: routedTo names the instance; status ok, or operationPending while it moves.
      {"public ips",
       &OvhScanner::judge_ips,
       "ip/failover",
       "[" + failover("203.0.113.1", "ok", "null") + "," + failover("203.0.113.2", "ok", R"("i1")") + "," +
           failover("203.0.113.3", "operationPending", "null") + "," + failover("203.0.113.4", "ok", R"("")") +
           R"(,{"ip":"203.0.113.5","routedTo":null}])",
       {"203.0.113.1", "203.0.113.4"},
       "1 resource(s) could not be checked: 203.0.113.5 status: not given"},
      // Instance snapshots are images (cloud.image.Image): active is settled.
      {"snapshots",
       &OvhScanner::judge_snapshots,
       "snapshot",
       "[" + image("s1", "active", old) + "," + image("s2", "active", created(30 * 86'400 - 1)) + "," +
           image("s3", "active", created(30 * 86'400 + 1), 0.5) + "," + image("s4", "queued", old) + "," +
           image("s5", "saving", old) + "," + image("s6", "active", "2020-01-01") + R"(,{"id":"s7","creationDate":")" +
           old + R"("}])",
       {"s1", "s3"},
       "2 resource(s) could not be checked: s6 creationDate: not a date and time; s7 status: not given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpServer server;
    // The snapshots read the instances too, for the images they were built from.
    // The volumes read the volume snapshots too, for the volumes they were taken from, and the
    // instances the Kubernetes clusters, for the nodes they run.
    std::map<std::string, std::string> bodies = {{"/cloud/project/p1/instance", "[]"},
                                                 {"/cloud/project/p1/kube", "[]"},
                                                 {"/cloud/project/p1/volume/snapshot", "[]"}};
    bodies["/cloud/project/p1/" + c.collection] = c.body;
    serve(server, bodies);
    const CheckResult result = (scanner_at(server, "p1").*c.check)();
    std::vector<std::string> ids;
    for (const auto& f : result.found) {
      ids.push_back(f.id);
      // An instance in error failed, which proves it neither idle nor empty of data.
      EXPECT_EQ(f.action_type, f.id == "i6" ? "REVIEW" : "DELETE") << f.id;
      EXPECT_EQ(f.provider, "OVHcloud");
    }
    EXPECT_EQ(ids, c.found);
    EXPECT_EQ(unjudged_text(result.unjudged), c.unjudged);
  }
}

// The texts, regions and prices of what is found, and an answer that holds no list.
TEST(OvhScanner, FindingsAndAnswersWithoutAList) {
  FakeHttpServer server;
  serve(
      server,
      {{"/cloud/project/p1/instance",
        R"([{"id":"i1","name":"web","status":"STOPPED","flavorId":"b2-7","region":"GRA11","operationIds":[],"monthlyBilling":null}])"},
       {"/cloud/project/p1/kube", "[]"},
       {"/cloud/project/p1/volume/snapshot", "[]"},
       {"/cloud/project/p1/volume",
        R"([{"id":"v1","name":"data","size":100,"status":"available","attachedTo":[],"region":"GRA11"},
                      {"id":"v2","size":2147483648,"status":"available","attachedTo":[]}])"},
       {"/cloud/project/p1/snapshot",
        R"([{"id":"s1","creationDate":"2020-01-01T00:00:00Z","size":40,"region":"BHS5","status":"active","visibility":"private"}])"},
       {"/cloud/project/p1/ip/failover", R"({"ips":[]})"}});
  auto scanner = scanner_at(server, "p1");
  EXPECT_EQ(scanner.judge_instances().found,
            (Findings{{"i1", "OVHcloud", "GRA11", "Instance", "Idle OVH instance: web (stopped, flavor b2-7)", 10.0,
                       "DELETE"}}));
  EXPECT_EQ(scanner.judge_volumes().found,
            (Findings{{"v1", "OVHcloud", "GRA11", "Volume", "Unattached OVH volume: data (100 GB)", 8.0, "DELETE"},
                      {"v2", "OVHcloud", "global", "Volume", "Unattached OVH volume: v2 (2 GB)", 0.16, "DELETE"}}));
  EXPECT_EQ(scanner.judge_snapshots().found,
            (Findings{{"s1", "OVHcloud", "BHS5", "Snapshot", "Old OVH snapshot (40 GB)", 40 * 0.03, "DELETE"}}));
  EXPECT_EQ(failure_of([&] { return scanner.judge_ips().found; }),
            "OVH API GET /cloud/project/p1/ip/failover answered no list");
}

TEST(OvhScanner, ScanKeepsTheChecksThatSucceedInOrder) {
  FakeHttpServer server;
  serve(server, {{"/cloud/project", R"(["p1"])"},
                 {"/cloud/project/p1/instance", R"([{"id":"i","status":"stopped","monthlyBilling":null}])"},
                 {"/cloud/project/p1/kube", "[]"},
                 {"/cloud/project/p1/ip/failover", R"([{"ip":"203.0.113.5","routedTo":null,"status":"ok"}])"},
                 {"/cloud/project/p1/snapshot",
                  R"([{"id":"s","creationDate":"2001-01-01T00:00:00Z","status":"active","visibility":"private"}])"}});
  std::vector<std::string> ids;
  for (const auto& finding : scanner_at(server).scan()) ids.push_back(finding.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"i", "203.0.113.5", "s"}));  // the volumes answer 404
  EXPECT_THAT(targets(server), ::testing::Contains("/1.0/cloud/project/p1/volume"));
}

// An image an instance was built from (`imageId`) is in use, however old.
TEST(OvhScanner, AnImageAnInstanceWasBuiltFromIsInUse) {
  FakeHttpServer server;
  serve(
      server,
      {{"/cloud/project/p1/instance",
        R"([{"id":"i1","name":"web","status":"ACTIVE","imageId":"s2","region":"GRA11","operationIds":[]}])"},
       {"/cloud/project/p1/snapshot",
        R"([{"id":"s1","creationDate":"2020-01-01T00:00:00Z","size":40,"region":"BHS5","status":"active","visibility":"private"},
              {"id":"s2","creationDate":"2020-01-01T00:00:00Z","size":40,"region":"BHS5","status":"active","visibility":"private"}])"}});
  auto result = scanner_at(server, "p1").judge_snapshots();
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0].id, "s1");
}

}  // namespace
}  // namespace veydrin::ovh
