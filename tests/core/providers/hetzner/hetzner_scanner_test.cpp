// The fake follows the Hetzner Cloud API v1 as hcloud-go's schema describes it (servers with `location`, the
// deprecated `datacenter` left out; meta.pagination paging; errors as {"error": {"code", "message"}}).
#include "core/providers/hetzner/hetzner_scanner.h"

#include "tests/core/providers/shared/rest_fixture.h"

namespace veydrin::hetzner {
namespace {

using testing::api_options;
using testing::days_ago;
using testing::failure_of;
using testing::FakeHttpServer;
using testing::json_answer;
using testing::serve;
using testing::targets;
using Findings = std::vector<WastedResource>;

// Each check, fed one resource per member and state that shows use or a passing moment, beside
// the resources that are unused: only those are found.
TEST(HetznerScanner, EachCheckFindsOnlyWhatNothingUses) {
  const std::vector<testing::CheckCase<HetznerScanner>> cases = {
      {"servers",
       &HetznerScanner::judge_servers,
       "/v1/servers",
       R"({"servers":[
           {"id":1,"name":"web","status":"off","protection":{"delete":false},"load_balancers":[],"outgoing_traffic":0,"ingoing_traffic":0,"location":{"id":1,"name":"fsn1","city":"Falkenstein","network_zone":"eu-central"},
            "server_type":{"name":"cx22","prices":[{"price_monthly":{"gross":7}},{"price_monthly":{"gross":"x"}},
                                                   {"price_monthly":{"gross":"4.5"}},{"price_monthly":{"gross":"9"}}]}},
           {"id":-7,"name":"","status":"STOPPED","protection":{"delete":false},"load_balancers":[],"outgoing_traffic":0,"ingoing_traffic":0},
           {"id":1.5,"name":"byname","status":"off","server_type":{"name":""},"protection":{"delete":false},"load_balancers":[],"outgoing_traffic":0,"ingoing_traffic":0},
           {"id":18446744073709551615,"name":"","status":"off"},
           {"id":2,"name":"run","status":"running"},
           {"id":5,"name":"busy","status":"off","locked":true},
           {"id":6,"name":"stopping","status":"stopping"},
           {"id":4,"name":"old","status":"off","datacenter":{"location":{"name":"hel1"}},"protection":{"delete":false},"load_balancers":[],"outgoing_traffic":0,"ingoing_traffic":0},
           {"id":3,"status":""}]})",
       {{"1", "Hetzner", "fsn1", "Server", "Stopped Hetzner server: web (cx22)", 4.5, "DELETE"},
        {"-7", "Hetzner", "global", "Server", "Stopped Hetzner server: -7 (unknown)", 8.0, "DELETE"},
        {"byname", "Hetzner", "global", "Server", "Stopped Hetzner server: byname ()", 8.0, "DELETE"},
        {"4", "Hetzner", "hel1", "Server", "Stopped Hetzner server: old (unknown)", 8.0, "DELETE"}}},
      {"volumes",
       &HetznerScanner::judge_volumes,
       "/v1/volumes",
       R"({"volumes":[
           {"id":10,"name":"data","size":40,"location":{"name":"nbg1"},"server":null,"servers":[],"status":"available","protection":{"delete":false}},
           {"id":11,"name":"","size":0,"status":"available"},
           {"id":12,"name":"a","server":0,"status":"available"},
           {"id":13,"name":"b","servers":[5],"status":"available"},
           {"id":14,"name":"c","server":"5","servers":{},"status":"available"},
           {"id":"15","name":"textid","status":"available"},
           {"id":16,"name":"new","server":null,"status":"creating"}]})",
       // 11 sends no `server` and 14 a text: neither is proof of no attachment.
       {{"10", "Hetzner", "nbg1", "Volume", "Unattached Hetzner volume: data (40 GB)", 40 * 0.05, "DELETE"}}},
      {"floating ips",
       &HetznerScanner::judge_floating_ips,
       "/v1/floating_ips",
       R"({"floating_ips":[{"ip":"203.0.113.5","server":null,"home_location":{"name":"hel1"},"protection":{"delete":false}},
                           {"ip":"203.0.113.6","server":-1},{"ip":"","server":null},{"ip":"203.0.113.7","server":2.5}]})",
       // 203.0.113.7's `server` is no integer: unjudged.
       {{"203.0.113.5", "Hetzner", "hel1", "Floating IP", "Unassigned Hetzner Floating IP", 1.5, "DELETE"}}},
  };
  testing::expect_findings(cases);
}

TEST(HetznerScanner, SnapshotsOlderThanThirtyDaysAreFound) {
  FakeHttpServer server;
  serve(server, "/v1/servers", R"({"servers":[]})");
  serve(server, "/v1/images",
        R"({"images":[{"id":20,"type":"snapshot","status":"available","protection":{"delete":false},"created":")" +
            days_ago(31) +
            R"(","description":"","name":"nightly","image_size":2.34},
           {"id":21,"type":"Snapshot","status":"available","protection":{"delete":false},"created":")" +
            days_ago(40) + R"("},
           {"id":22,"type":"snapshot","status":"available","created":")" +
            days_ago(29) + R"("},
           {"id":23,"type":"backup","status":"available","created":")" +
            days_ago(40) + R"("},
           {"id":24,"type":"snapshot","status":"available","created":"yesterday"},
           {"id":25,"type":"snapshot","status":"creating","created":")" +
            days_ago(40) + R"("},
           {"id":26,"type":"snapshot","status":"unavailable","created":")" +
            days_ago(40) + R"("}]})");
  auto result = HetznerScanner("tok", api_options(server)).judge_snapshots();
  EXPECT_EQ(
      result.found,
      (Findings{
          {"20", "Hetzner", "global", "Snapshot", "Old Hetzner snapshot: nightly (2.3 GB)", 2.34 * 0.01, "DELETE"},
          {"21", "Hetzner", "global", "Snapshot", "Old Hetzner snapshot: unnamed (20.0 GB)", 20 * 0.01, "DELETE"}}));
}

TEST(HetznerScanner, SnapshotAgeIsStrictlyMoreThanThirtyDaysByTheClock) {
  FakeHttpServer server;
  serve(server, "/v1/servers", R"({"servers":[]})");
  serve(
      server, "/v1/images",
      R"({"images":[{"id":1,"type":"snapshot","status":"available","created":"2024-01-31T00:00:00Z","protection":{"delete":false}},
                      {"id":2,"type":"snapshot","status":"available","created":"2024-01-31T01:59:59+02:00","protection":{"delete":false}},
                      {"id":3,"type":"snapshot","status":"available","created":"2024-01-30T23:59:59Z","protection":{"delete":false}},
                      {"id":4,"type":"snapshot","created":"2024-01-30T23:59:59Z"}]})");
  HetznerScanner scanner("tok", api_options(server));
  scanner.now_seconds = [] { return std::int64_t{1'709'251'200}; };  // 2024-03-01T00:00:00Z
  auto result = scanner.judge_snapshots();
  const auto& findings = result.found;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "2");
  EXPECT_EQ(findings[1].id, "3");
  // A snapshot whose status is not given is unknown, not unused.
  EXPECT_EQ(unjudged_text(result.unjudged), "1 resource(s) could not be checked: 4 status: not given");
  EXPECT_EQ(targets(server), (std::vector<std::string>{"/v1/servers?page=1&per_page=50",
                                                       "/v1/images?type=snapshot&page=1&per_page=50"}));
}

// A listing that announces a page past 200 stops there, and what it did not read is unjudged
// rather than passed as clean.
TEST(HetznerScanner, PagesFollowTheAnnouncedNumberWhileItMovesForwardUpTo200) {
  struct Case {
    const char* name;
    std::vector<std::string> next;  // next_page per page requested, in request order
    std::vector<std::string> pages;
    bool cut = false;
  };
  const std::vector<Case> cases = {
      {"two pages then null", {"2", "null"}, {"1", "2"}},
      {"a jump", {"5", "null"}, {"1", "5"}},
      {"backwards stops", {"3", "2"}, {"1", "3"}},
      {"same page stops", {"1"}, {"1"}},
      {"float stops", {"2.0"}, {"1"}},
      {"text stops", {"\"2\""}, {"1"}},
      {"page 200 is the last one read", {"200", "null"}, {"1", "200"}},
      {"above 200 is cut", {"200", "201"}, {"1", "200"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpServer server;
    std::size_t served = 0;
    server.on("GET", "/v1/volumes", [&](const testing::FakeRequest&) {
      std::string next = served < c.next.size() ? c.next[served] : "null";
      ++served;
      return json_answer(
          R"({"volumes":[{"id":)" + std::to_string(served) +
          R"(,"status":"available","server":null,"protection":{"delete":false}}],"meta":{"pagination":{"next_page":)" +
          next + "}}}");
    });
    auto result = HetznerScanner("tok", api_options(server)).judge_volumes();
    std::vector<std::string> expected_targets;
    for (const auto& p : c.pages) expected_targets.push_back("/v1/volumes?page=" + p + "&per_page=50");
    EXPECT_EQ(targets(server), expected_targets);
    EXPECT_EQ(result.found.size(), c.pages.size());
    ASSERT_EQ(result.unjudged.empty(), !c.cut);
    if (c.cut) {
      EXPECT_EQ(unjudged_text(result.unjudged),
                "could not be checked: volumes: more than 200 pages; the later ones were not read");
    }
  }
}

TEST(HetznerScanner, FailuresCarryThePathStatusAndBodyAndAPageErrorFailsTheListing) {
  FakeHttpServer server;
  server.on("GET", "/v1/images", json_answer(std::string(400, 'e'), 503));
  server.on("GET", "/v1/floating_ips", json_answer("{not json"));
  HetznerScanner scanner("tok", api_options(server));
  // Page 1 of the servers answers, page 2 refuses: the listing fails as a whole.
  server.on("GET", "/v1/servers", [](const testing::FakeRequest& r) {
    if (r.query.starts_with("page=2")) return json_answer(R"({"error":{"code":"unauthorized"}})", 401);
    return json_answer(R"({"servers":[{"id":1,"status":"off"}],"meta":{"pagination":{"next_page":2}}})");
  });
  EXPECT_EQ(failure_of([&] { return scanner.judge_servers(); }),
            R"(Hetzner API servers failed (401): {"error":{"code":"unauthorized"}})");
  // The snapshots read the servers first, for the images they were built from: a refusal there
  // fails the check too.
  EXPECT_EQ(failure_of([&] { return scanner.judge_snapshots(); }),
            R"(Hetzner API servers failed (401): {"error":{"code":"unauthorized"}})");
  EXPECT_TRUE(failure_of([&] { return scanner.judge_floating_ips(); }).starts_with("Invalid Hetzner API JSON: "));
  // A success without the list is not an empty collection.
  server.on("GET", "/v1/volumes", json_answer(R"({"meta":{"pagination":{"next_page":null}}})"));
  EXPECT_EQ(failure_of([&] { return scanner.judge_volumes(); }), "Hetzner API volumes answered no volumes list");
  server.on("GET", "/v1/servers", json_answer(R"({"servers":[]})"));
  EXPECT_EQ(failure_of([&] { return scanner.judge_snapshots(); }),
            "Hetzner API images?type=snapshot failed (503): " + std::string(300, 'e'));
}

TEST(HetznerScanner, ScanKeepsTheOtherChecksWhenOneFails) {
  FakeHttpServer server;
  serve(
      server, "/v1/servers",
      R"({"servers":[{"id":1,"status":"off","protection":{"delete":false},"load_balancers":[],"outgoing_traffic":0,"ingoing_traffic":0}]})");
  server.on("GET", "/v1/volumes", json_answer("oops", 500));
  serve(server, "/v1/floating_ips",
        R"({"floating_ips":[{"ip":"203.0.113.9","server":null,"protection":{"delete":false}}]})");
  serve(server, "/v1/images", R"({"images":[]})");
  auto findings = HetznerScanner("tok", api_options(server)).scan();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "1");
  EXPECT_EQ(findings[1].id, "203.0.113.9");
}

}  // namespace
}  // namespace veydrin::hetzner
