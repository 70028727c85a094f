// The fake follows Scaleway's Instance API v1 and Block Storage API v1 as scaleway-sdk-go describes
// them (page/per_page and page/page_size paging with total_count; errors as {"message", "type"}).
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

// Answers `body` at `path` to the token "tok", the API's refusal to any other.
void serve_path(FakeHttpServer& server, const std::string& path, std::string body, int status = 200) {
  server.on("GET", path, [body = std::move(body), status](const testing::FakeRequest& r) {
    if (r.header("X-Auth-Token") != "tok")
      return json_answer(
          R"({"message":"authentication is denied","method":"api_key","reason":"invalid_argument","type":"denied_authentication"})",
          401);
    return json_answer(body, status);
  });
}

// Answers `body` at the Instance API listing of `resource` in zone `zone`.
void serve_zone(FakeHttpServer& server, const std::string& zone, const std::string& resource, std::string body,
                int status = 200) {
  serve_path(server, "/instance/v1/zones/" + zone + "/" + resource, std::move(body), status);
}

// Empty listings everywhere in the zone, for checks that read several.
void serve_empty_zone(FakeHttpServer& server, const std::string& zone) {
  for (const char* resource : {"servers", "volumes", "ips", "snapshots", "images"})
    serve_zone(server, zone, resource, std::string(R"({"total_count":0,")") + resource + R"(":[]})");
  for (const char* resource : {"volumes", "snapshots"})
    serve_path(server, "/block/v1/zones/" + zone + "/" + resource,
               std::string(R"({")") + resource + R"(":[],"total_count":0})");
}

std::string list(const char* key, const std::vector<std::string>& items) {
  std::string out = std::string(R"({")") + key + R"(":[)";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + R"(],"total_count":)" + std::to_string(items.size()) + "}";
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

// Each check, fed one resource per member and state that shows use or a passing moment, beside
// the resources that are unused: only those are found, and what gives no state is unjudged.
TEST(ScalewayScanner, EachCheckFindsOnlyWhatNothingUses) {
  const std::string gib = std::to_string(1ull << 30), old = days_ago(31), recent = days_ago(29);
  auto server = [](const char* id, const char* state, const char* is_protected = "false") {
    return std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","commercial_type":"DEV1-S","state":")" + state +
           R"(","protected":)" + is_protected + R"(,"zone":"fr-par-2","tags":[]})";
  };
  auto volume = [&](const char* id, const char* state, const char* server_ref) {
    return std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","size":)" + gib +
           R"(,"volume_type":"l_ssd","server":)" + server_ref + R"(,"state":")" + state + R"(","zone":"fr-par-2"})";
  };
  auto block_volume = [&](const char* id, const char* status, const char* references) {
    return std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","type":"sbs_5k","size":)" + gib +
           R"(,"project_id":"p","references":)" + references + R"(,"status":")" + status +
           R"(","tags":[],"zone":"fr-par-2"})";
  };
  auto ip = [](const char* id, const char* state, const char* server_ref) {
    return std::string(R"({"id":")") + id + R"(","address":"203.0.113.)" + id + R"(","server":)" + server_ref +
           R"(,"state":")" + state + R"(","type":"routed_ipv4","tags":[],"zone":"fr-par-2"})";
  };
  auto snapshot = [&](const char* id, const char* state, const std::string& created) {
    return std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","volume_type":"l_ssd","size":)" + gib +
           R"(,"state":")" + state + R"(","base_volume":{"id":"v","name":"v"},"creation_date":")" + created +
           R"(","zone":"fr-par-2"})";
  };
  auto block_snapshot = [&](const char* id, const char* status, const char* references, const char* shared = "false") {
    return std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","size":)" + gib +
           R"(,"project_id":"p","references":)" + references + R"(,"status":")" + status + R"(","created_at":")" + old +
           R"(","class":"sbs","public":)" + shared + R"(,"zone":"fr-par-2"})";
  };
  const std::string attachment =
      R"([{"id":"ref","product_resource_type":"instance_server","product_resource_id":"s1","type":"exclusive","status":"attached"}])";
  FakeHttpServer fake;
  serve_empty_zone(fake, "fr-par-2");
  // Server states: running, stopped, stopped in place, starting, stopping, locked.
  serve_zone(fake, "fr-par-2", "servers",
             list("servers", {server("s1", "stopped"), server("s2", "stopping"), server("s3", "running"),
                              server("s4", "stopped in place"), server("s5", "starting"), server("s6", "locked"),
                              server("s7", "stopped", "true")}));
  // Volume states: available, snapshotting, fetching, saving, attaching, resizing, hotsyncing, error.
  serve_zone(
      fake, "fr-par-2", "volumes",
      list("volumes",
           {volume("v1", "available", "null"), volume("v2", "available", R"({"id":"s1","name":"s1"})"),
            volume("v3", "snapshotting", "null"), volume("v4", "fetching", "null"), volume("v5", "saving", "null"),
            volume("v6", "resizing", "null"), volume("v7", "hotsyncing", "null"), volume("v8", "attaching", "null"),
            R"({"id":"v9","name":"v9","size":1,"server":null,"zone":"fr-par-2"})"}));
  // Block Storage statuses: creating, available, in_use, deleting, resizing, error, snapshotting, updating.
  serve_path(fake, "/block/v1/zones/fr-par-2/volumes",
             list("volumes", {block_volume("b1", "available", "[]"), block_volume("b2", "in_use", attachment.c_str()),
                              block_volume("b3", "creating", "[]"), block_volume("b4", "resizing", "[]"),
                              block_volume("b5", "snapshotting", "[]"), block_volume("b6", "updating", "[]")}));
  // IP states: detached, attached, pending, error, unknown_state.
  serve_zone(fake, "fr-par-2", "ips",
             list("ips", {ip("1", "detached", "null"), ip("2", "attached", R"({"id":"s1","name":"s1"})"),
                          ip("3", "pending", "null"), ip("4", "detached", R"({"id":"s1","name":"s1"})"),
                          R"({"id":"5","address":"203.0.113.5","server":null,"type":"routed_ipv4"})"}));
  // Snapshot states: available, snapshotting, error, invalid_data, importing, exporting; an image
  // is made of the snapshots its root_volume and extra_volumes name.
  serve_zone(fake, "fr-par-2", "images",
             list("images", {R"({"id":"img","name":"golden","arch":"x86_64","public":false,"state":"available",
                                 "root_volume":{"id":"n-root","name":"n-root","size":10000000000,"volume_type":"l_ssd"},
                                 "extra_volumes":{"1":{"id":"n-extra","name":"n-extra","size":1,"volume_type":"l_ssd"}},
                                 "zone":"fr-par-2"})"}));
  serve_zone(fake, "fr-par-2", "snapshots",
             list("snapshots", {snapshot("n1", "available", old), snapshot("n2", "available", recent),
                                snapshot("n-root", "available", old), snapshot("n-extra", "available", old),
                                snapshot("n3", "snapshotting", old), snapshot("n4", "exporting", old),
                                snapshot("n5", "importing", old),
                                R"({"id":"n6","name":"n6","size":1,"creation_date":")" + old + R"("})"}));
  serve_path(
      fake, "/block/v1/zones/fr-par-2/snapshots",
      list(
          "snapshots",
          {block_snapshot("bs1", "available", "[]"),
           block_snapshot(
               "bs2", "available",
               R"([{"id":"r","product_resource_type":"instance_image","product_resource_id":"img2","type":"link","status":"attached"}])"),
           block_snapshot("bs3", "creating", "[]"), block_snapshot("bs4", "exporting", "[]"),
           block_snapshot("bs5", "deleting", "[]"), block_snapshot("bs6", "available", "[]", "true")}));
  ScalewayScanner scanner("tok", "fr-par-2", api_options(fake));

  EXPECT_EQ(
      scanner.judge_servers().found,
      (Findings{{"s1", "Scaleway", "fr-par-2", "Instance", "Stopped Scaleway instance: s1 (DEV1-S)", 8.0, "DELETE"},
                {"s4", "Scaleway", "fr-par-2", "Instance", "Stopped Scaleway instance: s4 (DEV1-S)", 8.0, "DELETE"},
                // A protected server cannot be deleted until its protection is lifted.
                {"s7", "Scaleway", "fr-par-2", "Instance", "Stopped Scaleway instance: s7 (DEV1-S)", 8.0, "REVIEW"}}));
  auto volumes = scanner.judge_volumes();
  EXPECT_EQ(
      volumes.found,
      (Findings{{"v1", "Scaleway", "fr-par-2", "Volume", "Unattached Scaleway volume: v1 (1 GB)", 0.08, "DELETE"},
                {"b1", "Scaleway", "fr-par-2", "Volume", "Unattached Scaleway volume: b1 (1 GB)", 0.08, "DELETE"}}));
  EXPECT_EQ(unjudged_text(volumes.unjudged), "1 resource(s) could not be checked: v9 state: not given");
  auto ips = scanner.judge_ips();
  EXPECT_EQ(
      ips.found,
      (Findings{{"203.0.113.1", "Scaleway", "fr-par-2", "Public IP", "Unassigned Scaleway Public IP", 1.5, "DELETE"}}));
  EXPECT_EQ(unjudged_text(ips.unjudged), "1 resource(s) could not be checked: 203.0.113.5 state: not given");
  auto snapshots = scanner.judge_snapshots();
  EXPECT_EQ(
      snapshots.found,
      (Findings{{"n1", "Scaleway", "fr-par-2", "Snapshot", "Old Scaleway snapshot: n1 (1.0 GB)", 0.02, "DELETE"},
                {"bs1", "Scaleway", "fr-par-2", "Snapshot", "Old Scaleway snapshot: bs1 (1.0 GB)", 0.02, "DELETE"},
                // A public snapshot can be used by anyone.
                {"bs6", "Scaleway", "fr-par-2", "Snapshot", "Old Scaleway snapshot: bs6 (1.0 GB)", 0.02, "REVIEW"}}));
  EXPECT_EQ(unjudged_text(snapshots.unjudged), "1 resource(s) could not be checked: n6 state: not given");
  auto asked = targets(fake);
  for (const char* target : {"/block/v1/zones/fr-par-2/volumes?page=1&page_size=100",
                             "/instance/v1/zones/fr-par-2/images?public=false&page=1&per_page=100"})
    EXPECT_NE(std::find(asked.begin(), asked.end(), target), asked.end()) << target;
}

// An answer without its list is no empty zone, and a refused image listing leaves the zone's
// snapshots unknown, since any of them may make an image: each leaves its zone unjudged.
TEST(ScalewayScanner, AnAnswerWithoutItsListLeavesItsZoneUnjudged) {
  FakeHttpServer server;
  serve_empty_zone(server, "fr-par-2");
  serve_zone(server, "fr-par-2", "ips", R"({"ips":{"id":"i1"}})");
  serve_path(server, "/block/v1/zones/fr-par-2/volumes", R"({"total_count":0})");
  serve_zone(server, "fr-par-2", "images", R"({"message":"Permission denied","type":"permissions_denied"})", 403);
  ScalewayScanner scanner("tok", "fr-par-2", api_options(server));
  EXPECT_EQ(unjudged_text(scanner.judge_ips().unjudged),
            "could not be checked: fr-par-2 ips: Scaleway API /instance/v1/zones/fr-par-2/ips answered no ips list");
  EXPECT_EQ(unjudged_text(scanner.judge_volumes().unjudged),
            "could not be checked: fr-par-2 block volumes: Scaleway API /block/v1/zones/fr-par-2/volumes answered no "
            "volumes list");
  EXPECT_EQ(
      unjudged_text(scanner.judge_snapshots().unjudged),
      R"(could not be checked: fr-par-2 images: Scaleway API failed (403): {"message":"Permission denied","type":"permissions_denied"})");
}

// Each zone is judged on its own: a zone that fails is unjudged and the others keep their
// findings; the Block Storage API is not asked in a zone it does not offer (it-mil-1).
TEST(ScalewayScanner, AFailingZoneIsUnjudgedAndTheOthersAreJudged) {
  FakeHttpServer server;
  const std::string stopped = R"({"servers":[{"id":"s","state":"stopped","protected":false}]})";
  for (const char* zone : {"fr-par-1", "it-mil-1", "nl-ams-1"}) {
    serve_empty_zone(server, zone);
    serve_zone(server, zone, "volumes", R"({"volumes":[{"id":"v","server":null,"state":"available"}]})");
  }
  serve_zone(server, "fr-par-1", "servers", stopped);
  serve_zone(server, "it-mil-1", "servers", std::string(400, 'x'), 500);
  serve_zone(server, "nl-ams-1", "servers", stopped);
  server.on("GET", "/block/v1/zones/it-mil-1/volumes",
            json_answer(R"({"message":"zone not available","type":"invalid_arguments"})", 400));
  ScalewayScanner scanner("tok", "fr-par-1,it-mil-1,nl-ams-1", api_options(server));
  auto servers = scanner.judge_servers();
  ASSERT_EQ(servers.found.size(), 2u);
  EXPECT_EQ(servers.found[0].region, "fr-par-1");
  EXPECT_EQ(servers.found[1].region, "nl-ams-1");
  EXPECT_EQ(unjudged_text(servers.unjudged),
            "could not be checked: it-mil-1 servers: Scaleway API failed (500): " + std::string(300, 'x'));
  auto volumes = scanner.judge_volumes();
  EXPECT_EQ(volumes.found.size(), 3u);
  EXPECT_TRUE(volumes.unjudged.empty()) << unjudged_text(volumes.unjudged);
  for (const auto& target : targets(server)) EXPECT_FALSE(target.starts_with("/block/v1/zones/it-mil-1")) << target;
}

// A zone with more than one page of volumes: every page is read, up to the announced total;
// a failing later page fails the listing instead of reporting the first page alone.
TEST(ScalewayScanner, ListingsFollowThePagesOfAZone) {
  auto page_of = [](int first, int count, const std::string& total) {
    std::string body = R"({"total_count":)" + total + R"(,"volumes":[)";
    for (int i = 0; i < count; ++i)
      body += (i ? "," : "") + std::string(R"({"id":"v)") + std::to_string(first + i) +
              R"(","server":null,"state":"available","size":10737418240})";
    return body + "]}";
  };
  for (int failing_status : {200, 503}) {
    SCOPED_TRACE(failing_status);
    FakeHttpServer server;
    server.on("GET", "/instance/v1/zones/fr-par-2/volumes", [&](const testing::FakeRequest& r) {
      if (r.query == "page=1&per_page=100") return json_answer(page_of(0, 100, "102"));
      if (r.query == "page=2&per_page=100") return json_answer(page_of(100, 2, "102"), failing_status);
      return json_answer(R"({"volumes":[]})", 404);
    });
    serve_path(server, "/block/v1/zones/fr-par-2/volumes", R"({"volumes":[],"total_count":0})");
    ScalewayScanner scanner("tok", "fr-par-2", api_options(server));
    if (failing_status == 200) {
      auto findings = scanner.judge_volumes().found;
      ASSERT_EQ(findings.size(), 102u);
      EXPECT_EQ(findings.back().id, "v101");
    } else {
      auto result = scanner.judge_volumes();
      EXPECT_TRUE(result.found.empty());
      EXPECT_TRUE(unjudged_text(result.unjudged)
                      .starts_with("could not be checked: fr-par-2 volumes: Scaleway API failed (503)"))
          << unjudged_text(result.unjudged);
    }
    auto asked = targets(server);
    asked.resize(2);
    EXPECT_EQ(asked, (std::vector<std::string>{"/instance/v1/zones/fr-par-2/volumes?page=1&per_page=100",
                                               "/instance/v1/zones/fr-par-2/volumes?page=2&per_page=100"}));
  }
}

TEST(ScalewayScanner, CheckAuthTriesZonesUntilOneAccepts) {
  FakeHttpServer server;
  serve_zone(server, "b", "servers", R"({"servers":[],"total_count":0})");
  server.on("GET", "/instance/v1/zones/c/servers", json_answer("not json"));
  EXPECT_NO_THROW(ScalewayScanner("tok", "a,b,c", api_options(server)).check_auth());
  EXPECT_EQ(targets(server), (std::vector<std::string>{"/instance/v1/zones/a/servers?page=1&per_page=1",
                                                       "/instance/v1/zones/b/servers?page=1&per_page=1"}));
  EXPECT_EQ(failure_of([&] {
              ScalewayScanner("bad", "a,b,c", api_options(server)).check_auth();
              return Findings{};
            }),
            "Scaleway token validation failed for configured zones");
  EXPECT_TRUE(unjudged_text(ScalewayScanner("tok", "c", api_options(server)).judge_servers().unjudged)
                  .starts_with("could not be checked: c servers: Invalid Scaleway JSON: "));
}

TEST(ScalewayScanner, SnapshotsAreOldOnlyStrictlyBeforeThirtyDaysUnderAPinnedClock) {
  FakeHttpServer server;
  serve_empty_zone(server, "fr-par-2");
  serve_zone(server, "fr-par-2", "snapshots",
             R"({"snapshots":[{"id":"at","state":"available","creation_date":"2024-01-31T00:00:00Z"},
                              {"id":"before","state":"available","creation_date":"2024-01-30T23:59:59Z"},
                              {"id":"offset","state":"available","creation_date":"2024-01-31T01:59:59+02:00"}]})");
  ScalewayScanner scanner("tok", "fr-par-2", api_options(server));
  // 2024-03-01T00:00:00Z: thirty days earlier is 2024-01-31T00:00:00Z, which is not yet old.
  scanner.now_seconds = [] { return std::int64_t{1'709'251'200}; };
  auto findings = scanner.judge_snapshots().found;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "before");
  EXPECT_EQ(findings[1].id, "offset");
}

}  // namespace
}  // namespace veydrin::scaleway
