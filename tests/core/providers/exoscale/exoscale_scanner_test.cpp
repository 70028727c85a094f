// The fake follows Exoscale's API v2 OpenAPI description (egoscale v3's source.yaml, 2.0.0; one
// address per zone, GET /zone, /instance, /instance/{id}, /instance-pool, /block-storage,
// /elastic-ip, /snapshot; errors as {"message": ...}) and checks each request's EXO2-HMAC-SHA256
// signature with the independent verifier.
#include "core/providers/exoscale/exoscale_scanner.h"

#include "tests/core/providers/shared/rest_fixture.h"
#include "tests/support/exoscale_v2_verifier.h"

namespace veydrin::exoscale {
namespace {

using testing::api_options;
using testing::failure_of;
using testing::FakeHttpServer;
using testing::json_answer;
using testing::targets;
using Findings = std::vector<WastedResource>;

constexpr std::int64_t kNow = 1'709'251'200;  // 2024-03-01T00:00:00Z

// Answers `body` at `path` to requests signed by "key"/"sec", the API's 403 otherwise.
void serve_signed(FakeHttpServer& server, const std::string& path, std::string body) {
  server.on("GET", path, [body = std::move(body)](const testing::FakeRequest& r) {
    if (!testing::exoscale_v2_signed_by(r, "key", "sec", kNow)) return testing::exoscale_v2_refusal();
    return json_answer(body);
  });
}

// A scanner for one zone at the fake: the account names an endpoint, the fake stands in for it.
ExoscaleScanner one_zone(const FakeHttpServer& server, std::string secret = "sec") {
  auto options = api_options(server);
  options.base_url += "/v2";
  ExoscaleScanner scanner("key", secret, "api-ch-gva-2.exoscale.com", options);
  scanner.now_seconds = [] { return kNow; };
  return scanner;
}

TEST(ExoscaleSigning, SignsMethodPathBodyQueryAndExpiry) {
  // Each signature computed with `printf '%s' "$text" | openssl dgst -sha256 -hmac sec -binary | base64`
  // over the five lines the description lays down.
  struct Case {
    const char* method;
    const char* path;
    const char* body;
    Params query;
    std::string expected;
  } cases[] = {
      // "GET /v2/instance\n\n\n\n1709251800"
      {"GET",
       "/v2/instance",
       "",
       {},
       "EXO2-HMAC-SHA256 credential=key,expires=1709251800,signature=9Z9YWa+Lw8yRWACUKt8SCI8E1+ld3UJRxNz4TegvKGU="},
      // "GET /v2/instance\n\n1.2.3.4instance-pool\n\n1709251800": arguments sorted by name
      {"GET",
       "/v2/instance",
       "",
       {{"manager-type", "instance-pool"}, {"ip-address", "1.2.3.4"}},
       "EXO2-HMAC-SHA256 credential=key,signed-query-args=ip-address;manager-type,expires=1709251800,"
       "signature=antFZYZu2wXy9E7av2gbrxGRXJpO6HG+WELenDegmaw="},
      // "POST /v2/elastic-ip\n{\"description\":\"x\"}\n\n\n1709251800"; a repeated argument is not signed
      {"POST",
       "/v2/elastic-ip",
       R"({"description":"x"})",
       {{"a", "1"}, {"a", "2"}},
       "EXO2-HMAC-SHA256 credential=key,expires=1709251800,signature=pleMplnuiStSi+oBzwcEdDaYsyO9udX1XfFwRBdaKb8="},
  };
  for (const auto& c : cases)
    EXPECT_EQ(authorization("key", "sec", c.method, c.path, c.body, c.query, 1'709'251'800), c.expected) << c.path;
}

TEST(ExoscaleScanner, EndpointTextsGiveTheZoneAddress) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  ", kApiBaseUrl},
      {"api-de-fra-1.exoscale.com", "https://api-de-fra-1.exoscale.com/v2"},
      {"https://api-at-vie-1.exoscale.com/v2/", "https://api-at-vie-1.exoscale.com/v2"},
      {"https://api.example.test/compute", "https://api.example.test/compute/v2"},
  };
  for (const auto& [endpoint, base] : cases) EXPECT_EQ(base_url_for(endpoint), base) << endpoint;
  EXPECT_EQ(zone_base_url("ch-dk-2"), "https://api-ch-dk-2.exoscale.com/v2");
}

// Each check, fed one resource per member and state that shows use or a passing moment, beside
// the resources that are unused: only those are found, and what gives no state is unjudged.
TEST(ExoscaleScanner, EachCheckFindsOnlyWhatNothingUses) {
  FakeHttpServer server;
  const std::string type = R"("instance-type":{"id":"t1","family":"standard","size":"small"})";
  // Instance states: expunging, starting, destroying, running, stopping, stopped, migrating,
  // error, destroyed; a pool member names its manager.
  serve_signed(server, "/v2/instance",
               R"({"instances":[
            {"id":"m1","name":"web","state":"stopped",)" +
                   type + R"(},
            {"id":"m2","name":"api","state":"running",)" +
                   type + R"(},
            {"id":"m3","state":"stopping",)" +
                   type + R"(},{"id":"m4","state":"starting"},
            {"id":"m5","state":"stopped","manager":{"id":"pool-1","type":"instance-pool"}},
            {"id":"m6","state":"migrating"},{"id":"m7","name":"nostate"}]})");
  serve_signed(server, "/v2/instance/m1", R"({"id":"m1","name":"web","state":"stopped"})");
  serve_signed(server, "/v2/instance/m2", R"({"id":"m2","name":"api","state":"running","elastic-ips":[{"id":"e1"}]})");
  for (const char* id : {"m3", "m4", "m5", "m6", "m7"})
    serve_signed(server, std::string("/v2/instance/") + id, std::string(R"({"id":")") + id + R"("})");
  // Volume states: snapshotting, deleted, creating, detached, deleting, attaching, error, attached, detaching.
  serve_signed(server, "/v2/block-storage",
               R"({"block-storage-volumes":[
            {"id":"v1","name":"data","size":20,"blocksize":4096,"state":"detached","created-at":"2024-01-01T00:00:00Z"},
            {"id":"v2","name":"boot","size":50,"state":"attached","instance":{"id":"m2"}},
            {"id":"v3","size":10,"state":"detaching","instance":{"id":"m1"}},
            {"id":"v4","size":10,"state":"creating"},{"id":"v5","size":10,"state":"snapshotting"},
            {"id":"v6","size":10,"state":"attaching"},{"id":"v7","size":10}]})");
  // An Elastic IP is held by the instances and the instance pools that list it; a pool holds its
  // addresses for the members it starts, also while it has none.
  serve_signed(server, "/v2/instance-pool",
               R"({"instance-pools":[{"id":"pool-1","name":"workers","size":0,"state":"running",
                                      "elastic-ips":[{"id":"e3"}]},
                                     {"id":"pool-2","name":"plain","size":2,"state":"running"}]})");
  serve_signed(server, "/v2/elastic-ip",
               R"({"elastic-ips":[{"id":"e1","ip":"194.182.160.1","addressfamily":"inet4"},
                           {"id":"e2","ip":"194.182.160.2","addressfamily":"inet4","description":"spare"},
                           {"id":"e3","ip":"194.182.160.3","addressfamily":"inet4"}]})");
  // Snapshot states: snapshotting, deleted, exporting, ready, deleting, error, exported.
  serve_signed(
      server, "/v2/snapshot",
      R"({"snapshots":[{"id":"s1","name":"nightly","created-at":"2024-01-01T00:00:00Z","size":15,"state":"exported","instance":{"id":"m1"}},
                         {"id":"s2","created-at":"2024-02-20T00:00:00Z","size":15,"state":"ready"},
                         {"id":"s3","created-at":"2024-01-01T00:00:00Z","size":15,"state":"deleting"},
                         {"id":"s4","created-at":"2024-01-01T00:00:00Z","size":15,"state":"snapshotting"},
                         {"id":"s5","created-at":"2024-01-01T00:00:00Z","size":15,"state":"exporting"},
                         {"id":"s6","created-at":"2024-01-01T00:00:00Z","size":15,"state":"ready"},
                         {"id":"s7","created-at":"2024-01-01T00:00:00Z","size":15}]})");
  auto scanner = one_zone(server);
  auto instances = scanner.judge_instances();
  EXPECT_EQ(instances.found, (Findings{{"m1", "Exoscale", "ch-gva-2", "Instance",
                                        "Stopped Exoscale instance: web (standard.small)", 10.0, "DELETE"}}));
  EXPECT_EQ(unjudged_text(instances.unjudged), "1 resource(s) could not be checked: m7 state: not given");
  auto volumes = scanner.judge_volumes();
  EXPECT_EQ(volumes.found, (Findings{{"v1", "Exoscale", "ch-gva-2", "Volume",
                                      "Unattached Exoscale volume: data (20 GB)", 20 * 0.08, "DELETE"}}));
  EXPECT_EQ(unjudged_text(volumes.unjudged), "1 resource(s) could not be checked: v7 state: not given");
  EXPECT_EQ(scanner.judge_public_ips().found, (Findings{{"194.182.160.2", "Exoscale", "ch-gva-2", "Public IP",
                                                         "Unassigned Exoscale Elastic IP", 2.0, "DELETE"}}));
  auto snapshots = scanner.judge_snapshots();
  EXPECT_EQ(
      snapshots.found,
      (Findings{
          {"s1", "Exoscale", "ch-gva-2", "Snapshot", "Old Exoscale snapshot: nightly (15 GB)", 15 * 0.02, "DELETE"},
          {"s6", "Exoscale", "ch-gva-2", "Snapshot", "Old Exoscale snapshot: s6 (15 GB)", 15 * 0.02, "DELETE"}}));
  EXPECT_EQ(unjudged_text(snapshots.unjudged), "1 resource(s) could not be checked: s7 state: not given");
  for (const auto& r : server.requests()) EXPECT_TRUE(testing::exoscale_v2_signed_by(r, "key", "sec", kNow)) << r.path;
}

// An account that names no endpoint is read in every zone the API lists, each at its own address.
TEST(ExoscaleScanner, WithoutAnEndpointEveryListedZoneIsRead) {
  FakeHttpServer server;
  serve_signed(server, "/v2/zone",
               R"({"zones":[{"name":"ch-gva-2","api-endpoint":"https://api-ch-gva-2.exoscale.com/v2"},
                     {"name":"de-fra-1","api-endpoint":"https://api-de-fra-1.exoscale.com/v2"},
                     {"name":"../evil"}]})");
  serve_signed(server, "/ch-gva-2/v2/instance", R"({"instances":[{"id":"a","state":"stopped"}]})");
  serve_signed(server, "/de-fra-1/v2/instance", R"({"instances":[{"id":"b","state":"stopped"}]})");
  for (const char* zone : {"/ch-gva-2", "/de-fra-1"})
    serve_signed(server, std::string(zone) + "/v2/instance-pool", R"({"instance-pools":[]})");
  auto options = api_options(server);
  options.base_url += "/v2";
  ExoscaleScanner scanner("key", "sec", "", options);
  scanner.now_seconds = [] { return kNow; };
  EXPECT_FALSE(scanner.all_zones);  // a stand-in address is one zone unless the test says otherwise
  scanner.all_zones = true;
  const std::string base = server.base_url();
  scanner.zone_url = [base](std::string_view zone) { return base + "/" + std::string(zone) + "/v2"; };
  auto findings = scanner.judge_instances().found;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].region, "ch-gva-2");
  EXPECT_EQ(findings[1].region, "de-fra-1");
  EXPECT_EQ(targets(server),
            (std::vector<std::string>{"/v2/zone", "/ch-gva-2/v2/instance", "/ch-gva-2/v2/instance-pool",
                                      "/de-fra-1/v2/instance", "/de-fra-1/v2/instance-pool"}));
}

TEST(ExoscaleScanner, FailureTexts) {
  FakeHttpServer server;
  serve_signed(server, "/v2/block-storage", "not json");
  serve_signed(server, "/v2/instance", R"({"instances":[{"id":"m1","state":"running"}]})");
  server.on("GET", "/v2/instance/m1", json_answer(R"({"message":"Internal error"})", 500));
  EXPECT_EQ(failure_of([&] { return one_zone(server, "nope").judge_instances(); }),
            R"(Exoscale API /instance failed (403): {"message":"Invalid request signature"})");
  EXPECT_EQ(failure_of([&] { return ExoscaleScanner("key", " ", "x", api_options(server)).judge_instances(); }),
            "Exoscale API key and secret key are required");
  EXPECT_TRUE(failure_of([&] { return one_zone(server).judge_volumes(); }).starts_with("Invalid Exoscale JSON: "));
  // An instance whose details cannot be read leaves its addresses unknown: the check fails.
  EXPECT_EQ(failure_of([&] { return one_zone(server).judge_public_ips(); }),
            R"(Exoscale API /instance/m1 failed (500): {"message":"Internal error"})");
  // Without the instance pools, which addresses they hold is unknown: the check fails.
  serve_signed(server, "/v2/instance/m1", R"({"id":"m1","state":"running"})");
  server.on("GET", "/v2/instance-pool", json_answer(R"({"message":"Internal error"})", 500));
  EXPECT_EQ(failure_of([&] { return one_zone(server).judge_public_ips(); }),
            R"(Exoscale API /instance-pool failed (500): {"message":"Internal error"})");
  // A success without its list is no empty zone.
  serve_signed(server, "/v2/instance-pool", R"({"instance-pools":[]})");
  serve_signed(server, "/v2/elastic-ip", R"({"message":"ok"})");
  EXPECT_EQ(failure_of([&] { return one_zone(server).judge_public_ips(); }),
            "Exoscale API /elastic-ip answered no elastic-ips list");
  std::string refused = failure_of([&] { return one_zone(server, "nope").judge_snapshots(); });
  EXPECT_EQ(refused.find("sec"), std::string::npos) << refused;
  EXPECT_EQ(refused.find("signature="), std::string::npos) << refused;
}

TEST(ExoscaleScanner, SnapshotsAreOldOnlyStrictlyBeforeThirtyDaysUnderAPinnedClock) {
  FakeHttpServer server;
  serve_signed(server, "/v2/snapshot",
               R"({"snapshots":[{"id":"at","created-at":"2024-01-31T00:00:00Z","state":"ready"},
                         {"id":"before","created-at":"2024-01-30T23:59:59Z","state":"ready"},
                         {"id":"offset","created-at":"2024-01-31T01:59:59+02:00","state":"ready"}]})");
  // 2024-03-01T00:00:00Z: thirty days earlier is 2024-01-31T00:00:00Z, which is not yet old.
  auto findings = one_zone(server).judge_snapshots().found;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "before");
  EXPECT_EQ(findings[1].id, "offset");
}

}  // namespace
}  // namespace veydrin::exoscale
