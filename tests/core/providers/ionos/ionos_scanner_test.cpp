// The fake answers as tests/core/providers/ionos/ionos_fake.h says.
#include "core/providers/ionos/ionos_scanner.h"

#include <map>

#include "tests/core/providers/ionos/ionos_fake.h"

namespace veydrin::ionos {
namespace {

using fake::kBase;
using fake::refusal;
using fake::resource;
using fake::serve_items;
using testing::api_options;
using testing::days_ago;
using testing::failure_of;
using testing::FakeHttpServer;
using testing::json_answer;
using testing::targets;
using Findings = std::vector<WastedResource>;

std::string server_item(const std::string& id, const std::string& vm_state, const std::string& state = "AVAILABLE") {
  return resource("server", id,
                  R"("name":")" + id + R"(","cores":2,"ram":4096,"availabilityZone":"AUTO","type":"ENTERPRISE")" +
                      (vm_state.empty() ? "" : R"(,"vmState":")" + vm_state + R"(")"),
                  state);
}

std::string volume(const std::string& id, const std::string& extra = "", const std::string& state = "AVAILABLE") {
  return resource("volume", id, R"("name":")" + id + R"(","type":"HDD","size":50,"bus":"VIRTIO")" + extra, state);
}

std::string block(const std::string& id, const std::string& consumers, const std::string& state = "AVAILABLE") {
  return resource("ipblock", id,
                  R"("ips":["203.0.113.10"],"location":"de/fra","size":1,"name":")" + id + R"(")" + consumers, state);
}

std::string snapshot(const std::string& id, const std::string& created, const std::string& state = "AVAILABLE") {
  return resource("snapshot", id, R"("name":")" + id + R"(","location":"de/fra","size":7,"secAuthProtection":false)",
                  state, created);
}

// A paged collection as the Cloud API serves it: `offset` and `limit` from the query, at most
// `max_limit` items a page whatever was asked, and `_links.next` while items remain.
void serve_paged(FakeHttpServer& server, const std::string& path, std::vector<std::string> all, std::size_t max_limit) {
  server.on("GET", path, [path, all = std::move(all), max_limit](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok") return json_answer(refusal(401, "315", "Unauthorized"), 401);
    std::map<std::string, std::string> query;
    for (std::size_t at = 0; at <= r.query.size();) {
      auto end = std::min(r.query.find('&', at), r.query.size());
      auto pair = r.query.substr(at, end - at);
      auto eq = pair.find('=');
      if (eq != std::string::npos) query[pair.substr(0, eq)] = pair.substr(eq + 1);
      at = end + 1;
    }
    std::size_t offset = query.contains("offset") ? std::stoul(query["offset"]) : 0;
    std::size_t limit = std::min<std::size_t>(query.contains("limit") ? std::stoul(query["limit"]) : 1000, max_limit);
    std::string body = R"({"id":"x","type":"collection","href":")" + kBase + path + R"(","items":[)";
    for (std::size_t i = offset; i < std::min(all.size(), offset + limit); ++i)
      body += (i > offset ? "," : "") + all[i];
    body += R"(],"offset":)" + std::to_string(offset) + R"(,"limit":)" + std::to_string(limit) + R"(,"_links":{)";
    if (offset + limit < all.size())
      body += R"("next":")" + kBase + path + "?offset=" + std::to_string(offset + limit) +
              "&limit=" + std::to_string(limit) + R"(",)";
    body += R"("self":")" + kBase + path + R"("}})";
    return json_answer(body);
  });
}

// The datacenter's NAT gateways and network and application load balancers, and the account's
// Kubernetes clusters: none of them.
void serve_no_holders(FakeHttpServer& server, const std::string& datacenter) {
  for (const char* listing : {"/natgateways", "/networkloadbalancers", "/applicationloadbalancers"})
    serve_items(server, datacenter + listing, {});
  serve_items(server, "/k8s", {});
}

// A volume attached to a server on a later page of the server listing is in use; a volume on a
// later page of the volume listing is judged too. The fake answers two items a page, fewer
// than asked, so each next page starts where the last one ended.
TEST(IonosScanner, CollectionsAreReadAcrossAllTheirPages) {
  FakeHttpServer server;
  serve_paged(server, "/datacenters",
              {resource("datacenter", "dc-1", R"("name":"dc","location":"de/fra","secAuthProtection":false)")}, 2);
  serve_paged(server, "/datacenters/dc-1/servers",
              {server_item("s1", "RUNNING"), server_item("s2", "RUNNING"), server_item("s3", "SHUTOFF")}, 2);
  for (const char* s : {"s1", "s2"})
    serve_paged(server, std::string("/datacenters/dc-1/servers/") + s + "/volumes", {}, 2);
  serve_paged(server, "/datacenters/dc-1/servers/s3/volumes", {volume("v-boot"), volume("v-1"), volume("v-2")}, 2);
  serve_paged(server, "/datacenters/dc-1/volumes",
              {volume("v-boot"), volume("v-1"), volume("v-2"),
               resource("volume", "v-free", R"("name":"v-free","type":"HDD","size":5)")},
              2);
  serve_paged(server, "/ipblocks",
              {block("b1", R"(,"ipConsumers":[{"ip":"203.0.113.10","nicId":"n","serverId":"s1"}])"),
               block("b2", R"(,"ipConsumers":[{"ip":"203.0.113.10","k8sClusterUuid":"k"}])"),
               block("b3", R"(,"ipConsumers":[])")},
              2);
  serve_no_holders(server, "/datacenters/dc-1");
  IonosScanner scanner("tok", "", api_options(server));
  EXPECT_EQ(
      scanner.judge_volumes().found,
      (Findings{{"v-free", "IONOS", "dc-1", "Volume", "Unattached IONOS volume: v-free (5 GB)", 5 * 0.06, "DELETE"}}));
  auto stopped = scanner.judge_servers().found;
  ASSERT_EQ(stopped.size(), 1u);
  EXPECT_EQ(stopped[0].id, "s3");
  auto blocks = scanner.judge_ipblocks().found;
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].id, "b3");
  auto asked = targets(server);
  for (const char* target : {"/datacenters/dc-1/servers?depth=1&offset=0&limit=1000",
                             "/datacenters/dc-1/servers?depth=1&offset=2&limit=1000",
                             "/datacenters/dc-1/servers/s3/volumes?depth=1&offset=2&limit=1000",
                             "/datacenters/dc-1/volumes?depth=1&offset=2&limit=1000"})
    EXPECT_NE(std::find(asked.begin(), asked.end(), target), asked.end()) << target;
  EXPECT_EQ(std::find(asked.begin(), asked.end(), "/datacenters/dc-1/volumes?depth=1&offset=4&limit=1000"),
            asked.end());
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

// Each check, fed one resource per member and state that shows use or a passing moment, beside
// the resources that are unused: only those are found, and what is not given is unjudged.
TEST(IonosScanner, EachCheckFindsOnlyWhatNothingUses) {
  FakeHttpServer server;
  serve_items(server, "/datacenters",
              {resource("datacenter", "dc-1", R"("name":"one","location":"de/fra","secAuthProtection":false)"),
               resource("datacenter", "dc 2", R"("name":"two","location":"de/txl","secAuthProtection":false)")});
  // metadata.state: AVAILABLE, INACTIVE (deprovisioned), BUSY (a change queued), DEPLOYING,
  // UPDATING, DESTROYING, FAILED_*: only the first two are settled.
  // vmState: NOSTATE, RUNNING, BLOCKED, PAUSED, SHUTDOWN (being shut down), SHUTOFF, CRASHED, SUSPENDED.
  serve_items(server, "/datacenters/dc-1/servers",
              {resource("server", "s1", R"("name":"web","cores":2,"ram":4096,"vmState":"SHUTOFF","type":"ENTERPRISE")"),
               server_item("s2", "RUNNING"), server_item("s3", "SHUTDOWN"), server_item("s4", "SHUTOFF", "BUSY"),
               server_item("s5", "PAUSED"), server_item("s6", ""), server_item("s8", "SHUTOFF", "UPDATING")});
  serve_items(server, "/datacenters/dc%202/servers",
              {resource("server", "s7", R"("cores":4,"ram":2048,"vmState":"SHUTOFF","type":"VCPU")", "INACTIVE")});
  serve_items(server, "/datacenters/dc-1/servers/s1/volumes", {volume("v-used")});
  for (const char* s : {"s2", "s3", "s4", "s5", "s6", "s8"})
    serve_items(server, std::string("/datacenters/dc-1/servers/") + s + "/volumes", {});
  serve_items(server, "/datacenters/dc%202/servers/s7/volumes", {});
  // A volume on a server is listed by it, and names its device number and boot server.
  serve_items(
      server, "/datacenters/dc-1/volumes",
      {volume("v-used", R"(,"deviceNumber":1)"), volume("v1"), volume("v-device", R"(,"deviceNumber":2)"),
       volume("v-boot", R"(,"bootServer":"s9")"), volume("v-busy", "", "BUSY"), volume("v-deploying", "", "DEPLOYING"),
       volume("v-destroying", "", "DESTROYING"), volume("v-null", R"(,"deviceNumber":null)")});
  serve_items(server, "/datacenters/dc%202/volumes", {resource("volume", "v-elsewhere", R"("type":"SSD","size":0)")});
  serve_items(
      server, "/ipblocks",
      {block("b1", R"(,"ipConsumers":[])"),
       block(
           "b2",
           R"(,"ipConsumers":[{"ip":"203.0.113.10","mac":"02:01:ab:cd:ef:01","nicId":"n1","serverId":"s1","serverName":"web","datacenterId":"dc-1","datacenterName":"one"}])"),
       block("b3", R"(,"ipConsumers":[{"ip":"203.0.113.10","k8sNodePoolUuid":"np","k8sClusterUuid":"k"}])"),
       block("b4", R"(,"ipConsumers":[])", "BUSY"), block("b5", ""), block("b6", R"(,"ipConsumers":[])", "DESTROYING"),
       block("b7", "", "BUSY")});
  serve_no_holders(server, "/datacenters/dc-1");
  serve_no_holders(server, "/datacenters/dc%202");
  serve_items(server, "/snapshots",
              {snapshot("n1", days_ago(31)), snapshot("n2", days_ago(40), "BUSY"), snapshot("n3", days_ago(29)),
               snapshot("n5", days_ago(40), "UPDATING"),
               resource("snapshot", "n4", R"("location":"de/fra")", "AVAILABLE", "not a date")});
  IonosScanner scanner("tok", "", api_options(server));

  auto servers = scanner.judge_servers();
  EXPECT_EQ(
      servers.found,
      (Findings{
          {"s1", "IONOS", "dc-1", "Instance", "Stopped IONOS instance: web (2 cores / 4096 MB RAM)", 12.0, "DELETE"},
          {"s7", "IONOS", "dc 2", "Instance", "Stopped IONOS instance: s7 (4 cores / 2048 MB RAM)", 12.0, "DELETE"}}));
  EXPECT_EQ(unjudged_text(servers.unjudged), "1 resource(s) could not be checked: s6 vmState: not given");
  EXPECT_EQ(
      scanner.judge_volumes().found,
      (Findings{{"v1", "IONOS", "dc-1", "Volume", "Unattached IONOS volume: v1 (50 GB)", 50 * 0.06, "DELETE"},
                {"v-null", "IONOS", "dc-1", "Volume", "Unattached IONOS volume: v-null (50 GB)", 50 * 0.06, "DELETE"},
                {"v-elsewhere", "IONOS", "dc 2", "Volume", "Unattached IONOS volume: v-elsewhere (10 GB)", 10 * 0.06,
                 "DELETE"}}));
  auto blocks = scanner.judge_ipblocks();
  EXPECT_EQ(blocks.found,
            (Findings{{"b1", "IONOS", "de/fra", "IP Block", "Unused IONOS IP block: b1", 2.0, "DELETE"}}));
  EXPECT_EQ(unjudged_text(blocks.unjudged), "1 resource(s) could not be checked: b5 ipConsumers: not given");
  auto snapshots = scanner.judge_snapshots();
  EXPECT_EQ(snapshots.found,
            (Findings{{"n1", "IONOS", "global", "Snapshot", "Old IONOS snapshot: n1 (7 GB)", 7 * 0.02, "DELETE"}}));
  EXPECT_EQ(unjudged_text(snapshots.unjudged),
            "1 resource(s) could not be checked: n4 metadata.createdDate: not a date and time");
  EXPECT_EQ(targets(server).front(), "/datacenters?depth=1&offset=0&limit=1000");
}

// NAT gateways and network and application load balancers take reserved addresses without
// naming them under ipConsumers; a datacenter whose holders cannot be read leaves the blocks
// that would be found unjudged.
TEST(IonosScanner, AddressesOfGatewaysAndLoadBalancersAreInUse) {
  auto holder = [](const char* type, const char* id, const char* member, const char* ip) {
    return resource(type, id, std::string(R"("name":"h",")") + member + R"(":[")" + ip + R"("])");
  };
  auto block_of = [](const char* id, const char* ip) {
    return resource("ipblock", id,
                    std::string(R"("ips":[")") + ip + R"("],"location":"de/fra","size":1,"name":"b","ipConsumers":[])");
  };
  FakeHttpServer server;
  serve_items(server, "/datacenters",
              {resource("datacenter", "dc-1", R"("name":"one","location":"de/fra","secAuthProtection":false)")});
  serve_items(server, "/datacenters/dc-1/natgateways", {holder("natgateway", "g", "publicIps", "203.0.113.1")});
  serve_items(server, "/datacenters/dc-1/networkloadbalancers",
              {holder("networkloadbalancer", "n", "ips", "203.0.113.2")});
  serve_items(server, "/datacenters/dc-1/applicationloadbalancers",
              {holder("applicationloadbalancer", "a", "ips", "203.0.113.3")});
  serve_items(server, "/k8s", {});
  serve_items(server, "/ipblocks",
              {block_of("b-nat", "203.0.113.1"), block_of("b-nlb", "203.0.113.2"), block_of("b-alb", "203.0.113.3"),
               block_of("b-free", "203.0.113.4")});
  IonosScanner scanner("tok", "", api_options(server));
  auto blocks = scanner.judge_ipblocks();
  ASSERT_EQ(blocks.found.size(), 1u);
  EXPECT_EQ(blocks.found[0].id, "b-free");
  EXPECT_TRUE(blocks.unjudged.empty());

  server.on("GET", "/datacenters/dc-1/networkloadbalancers", json_answer(refusal(403, "317", "Access denied"), 403));
  blocks = scanner.judge_ipblocks();
  EXPECT_TRUE(blocks.found.empty());
  // The block whose balancer went unread is unknown, as is the one nothing was seen to take.
  const std::string refused =
      "gateways, load balancers and node pools: IONOS API "
      "/datacenters/dc-1/networkloadbalancers?depth=1&offset=0&limit=1000 failed (403): " +
      refusal(403, "317", "Access denied");
  EXPECT_EQ(unjudged_text(blocks.unjudged),
            "2 resource(s) could not be checked: b-nlb " + refused + "; b-free " + refused);
}

// A server whose volume list cannot be read may hold any volume of its datacenter: those are
// unjudged, never unattached.
TEST(IonosScanner, AnUnreadableServerVolumeListLeavesTheVolumesUnjudged) {
  FakeHttpServer server;
  serve_items(server, "/datacenters", {resource("datacenter", "dc-1", R"("name":"one","secAuthProtection":false)")});
  serve_items(server, "/datacenters/dc-1/servers", {server_item("s1", "RUNNING")});
  server.on("GET", "/datacenters/dc-1/servers/s1/volumes", json_answer(refusal(500, "100", "Internal error"), 500));
  serve_items(server, "/datacenters/dc-1/volumes", {volume("v-maybe-used")});
  IonosScanner scanner("tok", "", api_options(server));
  auto volumes = scanner.judge_volumes();
  EXPECT_TRUE(volumes.found.empty());
  EXPECT_EQ(unjudged_text(volumes.unjudged),
            "1 resource(s) could not be checked: v-maybe-used server volumes: IONOS API "
            "/datacenters/dc-1/servers/s1/volumes?depth=1&offset=0&limit=1000 failed (500): " +
                refusal(500, "100", "Internal error"));
  // The datacenter's own volume listing is the check's ground: its failure fails the check.
  server.on("GET", "/datacenters/dc-1/volumes", json_answer(refusal(500, "100", "Internal error"), 500));
  EXPECT_EQ(failure_of([&] { return scanner.judge_volumes(); }),
            "IONOS API /datacenters/dc-1/volumes?depth=1&offset=0&limit=1000 failed (500): " +
                refusal(500, "100", "Internal error"));
}

TEST(IonosScanner, FailuresAnswersWithoutItemsAndCheckAuth) {
  FakeHttpServer server;
  serve_items(server, "/datacenters", {});
  server.on("GET", "/ipblocks", json_answer(refusal(403, "317", "Access denied"), 403));
  server.on("GET", "/snapshots", json_answer(""));
  IonosScanner scanner("tok", "", api_options(server));
  EXPECT_EQ(failure_of([&] { return scanner.judge_ipblocks(); }),
            "IONOS API /ipblocks?depth=1&offset=0&limit=1000 failed (403): " + refusal(403, "317", "Access denied"));
  EXPECT_TRUE(failure_of([&] { return scanner.judge_snapshots().found; }).starts_with("Invalid IONOS JSON: "));
  // A success without its items is no empty collection.
  server.on("GET", "/snapshots",
            json_answer(R"({"id":"snapshots","type":"collection","href":")" + kBase + R"(/snapshots"})"));
  EXPECT_EQ(failure_of([&] { return scanner.judge_snapshots().found; }), "IONOS API /snapshots answered no items list");
  server.on("GET", "/ipblocks", json_answer(R"({"id":"ipblocks","type":"collection"})"));
  EXPECT_EQ(failure_of([&] { return scanner.judge_ipblocks(); }), "IONOS API /ipblocks answered no items list");
  EXPECT_EQ(failure_of([&] {
              scanner.check_auth();
              return Findings{};
            }),
            "Authenticated, but no IONOS datacenter is visible");
  EXPECT_EQ(failure_of([&] {
              IonosScanner(" tok", "", api_options(server)).check_auth();
              return Findings{};
            }),
            "IONOS API /datacenters?depth=1&offset=0&limit=1000 failed (401): " + refusal(401, "315", "Unauthorized"));
  EXPECT_EQ(scanner.scan(), Findings{});
}

TEST(IonosScanner, SnapshotsAreOldOnlyStrictlyBeforeThirtyDaysUnderAPinnedClock) {
  FakeHttpServer server;
  serve_items(server, "/datacenters", {});
  serve_items(server, "/snapshots",
              {snapshot("at", "2024-01-31T00:00:00Z"), snapshot("before", "2024-01-30T23:59:59Z"),
               snapshot("offset", "2024-01-31T01:59:59+02:00")});
  IonosScanner scanner("tok", "", api_options(server));
  // 2024-03-01T00:00:00Z: thirty days earlier is 2024-01-31T00:00:00Z, which is not yet old.
  scanner.now_seconds = [] { return std::int64_t{1'709'251'200}; };
  auto findings = scanner.judge_snapshots().found;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "before");
  EXPECT_EQ(findings[1].id, "offset");
}

}  // namespace
}  // namespace veydrin::ionos
