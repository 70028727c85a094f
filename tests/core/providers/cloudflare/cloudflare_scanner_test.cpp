// The Cloudflare scanner against a fake version 4 API on 127.0.0.1, on a fixed clock.
// Follows Cloudflare's API as cloudflare-go v6 describes it: zones, dns_records, r2/buckets, tunnels,
// workers scripts, settings, subdomain, domains and schedules, pages projects.
#include "core/providers/cloudflare/cloudflare_scanner.h"

#include <gtest/gtest.h>

#include "tests/core/providers/shared/signed_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/proof_table.h"

namespace veydrin::cloudflare {
namespace {

using testing::FakeHttpServer;
using testing::FakeRequest;
using testing::FakeResponse;

// 2026-01-01T00:00:00.5Z
const Instant kNow{1'767'225'600, 500'000'000};

FakeResponse json(std::string body, int status = 200) { return testing::json_answer(std::move(body), status); }
FakeResponse page(std::string result, int total_pages = 1) {
  return json(R"({"success":true,"errors":[],"result":)" + result + R"(,"result_info":{"page":1,"total_pages":)" +
              std::to_string(total_pages) + "}}");
}

struct CloudflareFake {
  FakeHttpServer server;
  CloudflareScanner scanner() const {
    net::ApiOptions options;
    options.base_url = server.base_url();
    CloudflareScanner s("cf-token", "acc/1", options);
    s.clock = [] { return kNow; };
    return s;
  }
};

TEST(CloudflareAddresses, PrivateOrLocalTruthTable) {
  for (std::string_view yes :
       {"10.1.2.3", "100.64.0.1", "100.127.255.255", "169.254.10.10", "172.16.0.1", "172.31.255.255", "192.168.1.1",
        "127.0.0.1", "0.0.0.0", "::", "::1", "fc00::1", "fd00::5"})
    EXPECT_TRUE(is_private_or_local_ip(yes)) << yes;
  for (std::string_view no :
       {"100.128.0.1", "172.32.0.1", "0.0.0.1", "203.0.113.7", "fe80::1", "::2", "::ffff:10.0.0.1", " 10.0.0.1",
        "10.0.0.0/8", "example.test", "", "[::1]", "fe80::1%eth0", "010.0.0.1", "10.0.0.1 "})
    EXPECT_FALSE(is_private_or_local_ip(no)) << no;
}

TEST(CloudflareTime, AgesAndLatestTimestamps) {
  EXPECT_EQ(age_days("2025-12-02T00:00:00.5Z", kNow), 30);
  EXPECT_EQ(age_days("2025-12-02T00:00:00.6Z", kNow), 29);  // 29 days, 23:59:59.9
  EXPECT_EQ(age_days("2026-01-03T00:00:00Z", kNow), -1);
  EXPECT_EQ(age_days("2025-12-01", kNow), std::nullopt);
  EXPECT_EQ(age_days("2025-12-01T00:00:00", kNow), std::nullopt);
  EXPECT_FALSE(is_older_than(std::nullopt, 0, kNow));
  EXPECT_TRUE(is_older_than(std::string("2025-10-03T00:00:00Z"), 90, kNow));
  auto latest = latest_timestamp_in_value(
      json::parse(R"({"a":"2026-01-01T00:00:00Z","b":[5,"soon","2026-02-01T00:00:00+02:00"]})"));
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->seconds, 1'769'896'800);  // 2026-01-31T22:00:00Z
  EXPECT_EQ(latest_timestamp_in_value(json::parse(R"({"a":1,"b":[2]})")), std::nullopt);
}

TEST(CloudflarePaging, FollowsTotalPagesAndFailsOnAnyBadPage) {
  CloudflareFake fake;
  fake.server.on("GET", "*", page("[]"));  // first: later scripts win
  fake.server.on("GET", "/client/v4/zones", [](const FakeRequest& r) {
    // zones-get: per_page from 5 to 50; more is refused in the v4 envelope.
    if (r.query.find("per_page=50") == std::string::npos)
      return json(R"({"success":false,"errors":[{"code":1004,"message":"per_page must be between 5 and 50"}],)"
                  R"("messages":[],"result":null})",
                  400);
    if (r.query == "page=1&per_page=50") return page(R"([{"id":"z1","name":"a.example"}])", 3);
    if (r.query == "page=2&per_page=50") return page(R"([{"id":"z2","name":"b.example"}])", 3);
    return page(R"([{"id":"z3","name":"c.example"}])", 3);
  });
  auto scanner = fake.scanner();
  EXPECT_TRUE(scanner.scan_dns().found.empty());
  std::vector<std::string> zone_queries;
  for (const auto& r : fake.server.requests()) {
    if (r.path == "/client/v4/zones") zone_queries.push_back(r.query);
    EXPECT_EQ(r.header("Authorization"), "Bearer cf-token");
  }
  EXPECT_EQ(zone_queries, (std::vector<std::string>{"page=1&per_page=50", "page=2&per_page=50", "page=3&per_page=50"}));

  // A failing second page, an unreadable one, a refusal in the body or an endless total: no list.
  const FakeResponse bad_pages[] = {json(R"({"success":false})", 500), FakeResponse::text(200, "<html>"),
                                    json(R"({"success":false,"errors":[{"code":10000}],"result":[]})")};
  for (const auto& bad : bad_pages) {
    fake.server.on("GET", "/client/v4/zones", [bad](const FakeRequest& r) {
      return r.query.starts_with("page=1&") ? page(R"([{"id":"z1","name":"a"}])", 2) : bad;
    });
    EXPECT_THROW(scanner.scan_dns(), std::exception) << bad.body;
  }
  fake.server.on("GET", "/client/v4/zones", page("[]", 100000));
  EXPECT_THROW(scanner.scan_dns(), std::exception);
  fake.server.on("GET", "/client/v4/zones", json(R"({"success":false,"errors":[{"code":9109}]})", 403));
  EXPECT_THROW(scanner.scan_dns(), std::exception);
}

TEST(CloudflareDns, FlagsUnproxiedPrivateAddresses) {
  CloudflareFake fake;
  fake.server.on("GET", "/client/v4/zones", json(R"({"result":[{"id":"z/1","name":"a.example"}]})"));
  fake.server.on("GET", "/client/v4/zones/z%2F1/dns_records", page(R"([
      {"id":"r1","name":"db.a.example","type":"A","content":"10.1.2.3","proxied":false},
      {"id":"r2","type":"A","content":"10.1.2.3"},
      {"id":"r3","name":"x","type":"A","content":"10.1.2.3","proxied":true},
      {"id":"r4","name":"x","type":"a","content":"10.1.2.3"},
      {"id":"r5","name":"x","type":"CNAME","content":"10.1.2.3"},
      {"id":"r6","name":"v6","type":"AAAA","content":"fd00::5","proxied":null},
      {"id":"r7","name":"pub","type":"A","content":"203.0.113.7"},
      {"id":"r8","name":"untyped","content":"10.1.2.3"},
      {"id":"r9","name":"empty","type":"A","proxied":false}])"));
  auto result = fake.scanner().scan_dns();
  // dns-records-for-a-zone-list-dns-records: `type` is required, an A record's `content` is not;
  // either left out is a record, where it used to pass as no address.
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "r8 type");
  EXPECT_EQ(result.unjudged[1].request, "r9 content");
  const auto& findings = result.found;
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0],
            (WastedResource{"r1", "Cloudflare", "Global", "DNS Record",
                            "Exposed private/local IP (10.1.2.3) - db.a.example (zone: a.example)", 0.0, "REVIEW"}));
  EXPECT_EQ(findings[1].details, "Exposed private/local IP (10.1.2.3) -  (zone: a.example)");
  EXPECT_EQ(findings[2].id, "r6");
}

TEST(CloudflareR2, BucketsAreReadAcrossCursorPages) {
  // r2-list-buckets: per_page up to 1,000; result_info.cursor names the next page until the last.
  CloudflareFake fake;
  fake.server.on("GET", "/client/v4/accounts/acc%2F1/r2/buckets", [](const FakeRequest& r) {
    auto bucket = [](const std::string& name) {
      return R"({"name":")" + name +
             R"(","creation_date":"2025-01-01T00:00:00.000Z","location":"ENAM",)"
             R"("storage_class":"Standard"})";
    };
    if (r.query == "per_page=1000")
      return json(R"({"success":true,"errors":[],"messages":[],"result":{"buckets":[)" + bucket("first") +
                  R"(]},"result_info":{"cursor":"c/2+","per_page":1000}})");
    if (r.query == "per_page=1000&cursor=c%2F2%2B")
      return json(R"({"success":true,"errors":[],"messages":[],"result":{"buckets":[)" + bucket("second") +
                  R"(]},"result_info":{"per_page":1000}})");
    return json(R"({"success":false,"errors":[{"code":10040,"message":"bad cursor"}],"messages":[],"result":null})",
                400);
  });
  std::vector<std::string> names;
  for (const auto& f : fake.scanner().scan_r2().found) names.push_back(f.id);
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
}

TEST(CloudflareR2, OldBucketsOnAFixedClock) {
  CloudflareFake fake;
  fake.server.on("GET", "/client/v4/accounts/acc%2F1/r2/buckets", json(R"({"success":true,"result":{"buckets":[
      {"name":"ninety","creation_date":"2025-10-03T00:00:00.5Z"},
      {"name":"almost","creation_date":"2025-10-03T01:00:00Z"},
      {"name":"date-only","creation_date":"2025-01-01"},{"name":"none"}]}})"));
  auto result = fake.scanner().scan_r2();
  // Without a readable creation_date (optional in r2-list-buckets) the age is unknown: a record,
  // where it used to pass as a young bucket.
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "date-only creation_date");
  EXPECT_EQ(result.unjudged[1].request, "none creation_date");
  const auto& findings = result.found;
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0], (WastedResource{"ninety", "Cloudflare", "Global", "R2 Bucket",
                                         "Old R2 bucket without lifecycle usage signal (90 days)", 1.0, "REVIEW"}));
  fake.server.on("GET", "/client/v4/accounts/acc%2F1/r2/buckets", json(R"({"result":null})"));
  EXPECT_TRUE(fake.scanner().scan_r2().found.empty());
  fake.server.on("GET", "/client/v4/accounts/acc%2F1/r2/buckets", json(R"({"result":{}})"));
  EXPECT_THROW(fake.scanner().scan_r2(), std::exception);
  fake.server.on("GET", "/client/v4/accounts/acc%2F1/r2/buckets", json(R"({"success":false})", 403));
  EXPECT_THROW(fake.scanner().scan_r2(), std::exception);
}

std::vector<std::string> ids_of(const std::vector<WastedResource>& findings) {
  std::vector<std::string> ids;
  for (const auto& f : findings) ids.push_back(f.id);
  return ids;
}

std::vector<std::string> requests_of(const std::vector<Unjudged>& unjudged) {
  std::vector<std::string> out;
  for (const auto& u : unjudged) out.push_back(u.request);
  return out;
}

TEST(CloudflareTunnels, DeletedTunnelsAreGoneAndEveryPageIsRead) {
  // cloudflare-tunnel-list-all-tunnels: page/per_page, is_deleted filter; a deleted tunnel carries
  // deleted_at (null while it exists).
  CloudflareFake fake;
  fake.server.on("GET", "/client/v4/accounts/acc%2F1/tunnels", [](const FakeRequest& r) {
    if (r.query == "is_deleted=false&page=1&per_page=50")
      return page(R"([{"id":"t1","name":"a","status":"down","conns_inactive_at":"2025-10-01T00:00:00Z",
                       "deleted_at":null,"tun_type":"cfd_tunnel","connections":[]},
                      {"id":"t2","name":"b","status":"inactive","conns_inactive_at":"2025-10-01T00:00:00Z",
                       "deleted_at":"2025-12-01T00:00:00Z"}])",
                  2);
    if (r.query == "is_deleted=false&page=2&per_page=50")
      return page(R"([{"id":"t3","name":"c","status":"inactive","created_at":"2025-01-01T00:00:00Z",
                       "conns_active_at":null,"conns_inactive_at":null}])",
                  2);
    return json(R"({"success":false,"errors":[{"code":1001,"message":"bad query"}],"messages":[],"result":null})", 400);
  });
  EXPECT_EQ(ids_of(fake.scanner().scan_tunnels().found), (std::vector<std::string>{"t1", "t3"}));
}

// status: inactive (never run), degraded, healthy or down (no connection to the edge);
// conns_inactive_at: when it lost its connections, null while connected.
TEST(CloudflareTunnels, OnlyTunnelsWithoutAConnectionForThirtyDays) {
  CloudflareFake fake;
  fake.server.on("GET", "/client/v4/accounts/acc%2F1/tunnels", page(R"([
      {"id":"healthy","status":"healthy","conns_inactive_at":null,"connections":[{"colo_name":"DFW"}]},
      {"id":"degraded","status":"degraded","conns_inactive_at":"2025-01-01T00:00:00Z"},
      {"id":"restarting","status":"down","conns_inactive_at":"2025-12-31T00:00:00Z"},
      {"id":"connected","status":"down","conns_inactive_at":"2025-01-01T00:00:00Z","connections":[{"colo_name":"DFW"}]},
      {"id":"new","status":"inactive","created_at":"2025-12-29T00:00:00Z","conns_inactive_at":null},
      {"id":"undated","status":"down","conns_inactive_at":null},
      {"id":"gone","name":"edge","status":"DOWN","conns_inactive_at":"2025-12-02T00:00:00Z"},
      {"id":"never-run","status":"inactive","created_at":"2025-06-01T00:00:00Z"},
      {"id":"other","status":"inactive ","conns_inactive_at":"2025-01-01T00:00:00Z"}])"));
  auto result = fake.scanner().scan_tunnels();
  EXPECT_EQ(ids_of(result.found), (std::vector<std::string>{"gone", "never-run"}));
  EXPECT_EQ(result.found[0],
            (WastedResource{"gone", "Cloudflare", "Global", "Argo Tunnel", "Inactive Tunnel: edge", 0.0, "DELETE"}));
  EXPECT_EQ(result.found[1].details, "Inactive Tunnel: ");
  EXPECT_EQ(requests_of(result.unjudged), (std::vector<std::string>{"undated conns_inactive_at"}));

  fake.server.on("GET", "/client/v4/accounts/acc%2F1/tunnels", json(R"({"success":false})", 403));
  EXPECT_THROW(fake.scanner().scan_tunnels(), std::exception);
  fake.server.on("GET", "/client/v4/accounts/acc%2F1/tunnels", FakeResponse::text(200, "nope"));
  EXPECT_THROW(fake.scanner().scan_tunnels(), std::exception);
}

// One script per way a Worker serves or is kept, beside the one that is unused ("old"):
// zone routes, its own routes, a Custom Domain, workers.dev, a cron schedule, another Worker's
// service or Durable Object binding, a Pages project's service binding (production or preview),
// a tail consumer, a queue or e-mail handler, Durable Object storage, a change or a deployment
// within 30 days.
void serve_workers(FakeHttpServer& server) {
  const std::string account = "/client/v4/accounts/acc%2F1/workers";
  const std::string old = R"("modified_on":"2025-11-01T00:00:00Z")";
  server.on("GET", "*", [](const FakeRequest& r) {
    if (r.path.ends_with("/subdomain"))
      return json(R"({"success":true,"result":{"enabled":false,"previews_enabled":false}})");
    if (r.path.ends_with("/settings")) return json(R"({"success":true,"result":{"bindings":[],"logpush":false}})");
    return json(R"({"success":true,"errors":[],"messages":[],"result":[]})");
  });
  server.on("GET", "/client/v4/zones", page(R"([{"id":"z1","name":"a.example"}])"));
  server.on("GET", "/client/v4/zones/z1/workers/routes",
            page(R"([{"id":"r1","pattern":"a.example/*","script":"zone-routed"},{"id":"r2","pattern":"x","script":"  "},
                     {"id":"r3","pattern":"y","script":"old "},{"id":"r4","pattern":"z"}])"));
  server.on(
      "GET", account + "/domains",
      json(
          R"({"success":true,"result":[{"id":"d1","hostname":"app.a.example","service":"domain","zone_id":"z1","zone_name":"a.example"}]})"));
  server.on("GET", "/client/v4/accounts/acc%2F1/pages/projects",
            page(R"([{"name":"site","subdomain":"site.pages.dev","domains":["site.pages.dev"],
                      "deployment_configs":{"production":{"services":{"API":{"service":"paged","environment":"production"}},
                                                          "env_vars":{}},
                                            "preview":{"services":{"API":{"service":"previewed","entrypoint":"Api"}}}}},
                     {"name":"static","subdomain":"static.pages.dev","deployment_configs":{"production":{},"preview":{}}}])"));
  server.on("GET", account + "/scripts",
            page(R"([{"id":"old",)" + old + R"(,"handlers":["fetch"]},
      {"id":"paged",)" +
                 old + R"(},{"id":"previewed",)" + old + R"(},
      {"id":"zone-routed",)" +
                 old + R"(},
      {"id":"own-route",)" +
                 old + R"(,"routes":[{"id":"r9","pattern":"b.example/*"}]},
      {"id":"domain",)" +
                 old + R"(},{"id":"dev",)" + old + R"(},{"id":"scheduled",)" + old + R"(},
      {"id":"called",)" +
                 old + R"(},{"id":"object-host",)" + old + R"(},{"id":"tail",)" + old + R"(},
      {"id":"listed-tail",)" +
                 old + R"(},
      {"id":"consumer",)" +
                 old + R"(,"handlers":["queue"]},{"id":"mail",)" + old + R"(,"handlers":["email"]},
      {"id":"stateful",)" +
                 old + R"(,"migration_tag":"v2"},
      {"id":"caller","modified_on":"2025-12-20T00:00:00Z","tail_consumers":[{"service":"listed-tail"}]},
      {"id":"recent","modified_on":"2025-12-03T00:00:00Z"},{"id":"deployed",)" +
                 old + R"(},
      {"id":"unknown",)" +
                 old + R"(},{"id":"workflow-host",)" + old + R"(},{"id":"undated"}])"));
  // workflows-list: each Workflow names the Worker that holds its class.
  server.on("GET", "/client/v4/accounts/acc%2F1/workflows",
            page(R"([{"id":"6f4c0b7e-0d7a-4c3e-9d1a-2b6a1c1f2e3d","name":"orders","class_name":"OrderFlow",
                      "script_name":"workflow-host","created_on":"2025-10-01T00:00:00Z",
                      "modified_on":"2025-10-01T00:00:00Z","triggered_on":null,"instances":{}}])"));
  server.on("GET", account + "/scripts/caller/settings", json(R"({"success":true,"result":{"bindings":[
      {"name":"API","type":"service","service":"called","environment":"production"},
      {"name":"OBJ","type":"durable_object_namespace","class_name":"Room","script_name":"object-host"},
      {"name":"OWN","type":"durable_object_namespace","class_name":"Own"},
      {"name":"KV","type":"kv_namespace","namespace_id":"k1"}],
      "tail_consumers":[{"service":"tail"}]}})"));
  server.on("GET", account + "/scripts/dev/subdomain",
            json(R"({"success":true,"result":{"enabled":true,"previews_enabled":true}})"));
  server.on("GET", account + "/scripts/scheduled/schedules",
            json(R"({"success":true,"result":{"schedules":[{"cron":"*/30 * * * *"}]}})"));
  server.on("GET", account + "/scripts/unknown/subdomain", json(R"({"success":false,"errors":[{"code":10000}]})", 500));
  server.on("GET", account + "/scripts/deployed/deployments",
            json(R"({"success":true,"result":{"deployments":[{"created_on":"2025-12-22T00:00:00Z"}]}})"));
  server.on("GET", account + "/scripts/old/deployments",
            json(R"({"success":true,"result":[{"created_on":"2025-11-01T00:00:00Z","id":"dep-1"}]})"));
}

TEST(CloudflareWorkers, OnlyAWorkerNothingServesOrKeeps) {
  CloudflareFake fake;
  serve_workers(fake.server);
  auto result = fake.scanner().scan_workers();
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(
      result.found[0],
      (WastedResource{"old", "Cloudflare", "Global", "Worker Script",
                      "No routes/schedules; stale worker (modified 61 days, latest deploy 61 days)", 0.5, "DELETE"}));
  // A script whose subdomain is refused, or whose last change is not given, is unknown, never unused.
  EXPECT_EQ(requests_of(result.unjudged), (std::vector<std::string>{"unknown subdomain", "undated modified_on"}));
  EXPECT_EQ(fake.scanner().list_worker_route_usage(),
            (std::map<std::string, std::uint32_t>{{"old ", 1}, {"zone-routed", 1}}));

  // Without every route, domain and binding nothing is judged.
  for (std::string path :
       {"/client/v4/zones/z1/workers/routes", "/client/v4/zones", "/client/v4/accounts/acc%2F1/workers/domains",
        "/client/v4/accounts/acc%2F1/workers/scripts/caller/settings", "/client/v4/accounts/acc%2F1/pages/projects",
        "/client/v4/accounts/acc%2F1/workflows"}) {
    CloudflareFake refused;
    serve_workers(refused.server);
    refused.server.on("GET", path,
                      json(R"({"success":false,"errors":[{"code":10000,"message":"Authentication error"}]})", 403));
    EXPECT_THROW(refused.scanner().scan_workers(), std::exception) << path;
  }
}

TEST(CloudflareProof, EveryMemberThatShowsAWorkerInUseKeepsDeleteAway) {
  CloudflareFake fake;
  serve_workers(fake.server);
  testing::ProofRun proof("tests/core/providers/cloudflare/proof/cloudflare_worker_unused.proof.md");
  proof.judge(
      fake.scanner().scan_workers(),
      {"old", "recent", "consumer", "mail", "stateful", "own-route", "listed-tail", "tail", "called", "object-host",
       "dev", "scheduled", "deployed", "zone-routed", "domain", "paged", "previewed", "workflow-host"});
}

TEST(CloudflarePages, StaleProjectsWithoutCustomDomainsAreForReview) {
  // A project serves on its pages.dev subdomain whatever its domains: no traffic figure proves it unused.
  CloudflareFake fake;
  const std::string projects = "/client/v4/accounts/acc%2F1/pages/projects";
  fake.server.on("GET", "*", json(R"({"success":true,"result":[]})"));
  fake.server.on(
      "GET", projects,
      page(
          R"([{"name":"idle","subdomain":"idle.pages.dev","created_on":"2025-11-17T00:00:00Z","latest_deployment":null},
      {"name":"domain","subdomain":"domain.pages.dev","created_on":"2025-01-01T00:00:00Z","domains":["domain.pages.dev","www.example.com"]},
      {"name":"young","created_on":"2025-12-20T00:00:00Z"},{"name":"undated"},
      {"name":"deployed","created_on":"2025-01-01T00:00:00Z"},
      {"name":"broken","created_on":"2025-01-01T00:00:00Z"}])"));
  fake.server.on("GET", projects + "/deployed/deployments",
                 json(R"({"success":true,"result":[{"created_on":"2025-12-31T00:00:00Z"}]})"));
  fake.server.on("GET", projects + "/broken/deployments", json(R"({"success":false})", 502));
  auto result = fake.scanner().scan_pages();
  EXPECT_EQ(requests_of(result.unjudged), (std::vector<std::string>{"undated created_on", "broken deployments"}));
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0],
            (WastedResource{"idle", "Cloudflare", "Global", "Pages Project",
                            "No custom domains; stale project (created 45 days, latest deploy none)", 0.0, "REVIEW"}));
  fake.server.on("GET", projects, json(R"({"success":false})", 403));
  EXPECT_THROW(fake.scanner().scan_pages(), std::exception);
}

// What the code did before: a tunnel connected again since it lost its connections, and a Magic
// WAN tunnel its own service keeps, got DELETE.
TEST(CloudflareProof, EveryTunnelMemberThatShowsUseKeepsDeleteAway) {
  CloudflareFake fake;
  fake.server.on("GET", "/client/v4/accounts/acc%2F1/tunnels", page(R"([
      {"id":"t-unused","name":"a","status":"down","tun_type":"cfd_tunnel","conns_active_at":"2025-09-01T00:00:00Z",
       "conns_inactive_at":"2025-10-01T00:00:00Z","deleted_at":null,"connections":[]},
      {"id":"t-connected","status":"down","conns_inactive_at":"2025-10-01T00:00:00Z",
       "connections":[{"colo_name":"DFW","is_pending_reconnect":false}]},
      {"id":"t-reconnected","status":"down","conns_active_at":"2025-12-30T00:00:00Z",
       "conns_inactive_at":"2025-10-01T00:00:00Z"},
      {"id":"t-restarting","status":"down","conns_inactive_at":"2025-12-31T00:00:00Z"},
      {"id":"t-new","status":"inactive","created_at":"2025-12-29T00:00:00Z","conns_active_at":null,
       "conns_inactive_at":null},
      {"id":"t-deleted","status":"down","conns_inactive_at":"2025-10-01T00:00:00Z",
       "deleted_at":"2025-12-01T00:00:00Z"},
      {"id":"t-healthy","status":"healthy","conns_active_at":"2025-01-01T00:00:00Z","conns_inactive_at":null},
      {"id":"t-magic","status":"down","tun_type":"ip_sec","conns_inactive_at":"2025-10-01T00:00:00Z"}])"));
  testing::ProofRun proof("tests/core/providers/cloudflare/proof/cloudflare_tunnel_unused.proof.md");
  proof.judge(fake.scanner().scan_tunnels(), {"t-unused", "t-connected", "t-reconnected", "t-restarting", "t-new",
                                              "t-deleted", "t-healthy", "t-magic"});
}

TEST(CloudflareScan, AFailingCheckLeavesTheOthers) {
  CloudflareFake fake;
  serve_workers(fake.server);
  fake.server.on("GET", "/client/v4/accounts/acc%2F1/r2/buckets", json("{}", 500));
  fake.server.on("GET", "/client/v4/accounts/acc%2F1/tunnels",
                 json(R"({"result":[{"id":"t","status":"down","conns_inactive_at":"2025-01-01T00:00:00Z"}]})"));
  auto findings = fake.scanner().scan();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "t");
  EXPECT_EQ(findings[1].id, "old");
}

}  // namespace
}  // namespace veydrin::cloudflare
