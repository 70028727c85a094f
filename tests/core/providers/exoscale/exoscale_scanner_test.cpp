#include "core/providers/exoscale/exoscale_scanner.h"

#include "tests/core/providers/shared/rest_fixture.h"
#include "tests/support/cloud_signature_verifiers.h"

namespace veydrin::exoscale {
namespace {

using testing::api_options;
using testing::days_ago;
using testing::failure_of;
using testing::FakeHttpServer;
using testing::json_answer;
using Findings = std::vector<WastedResource>;

// Answers `body` to requests signed with the secret "sec", the CloudStack 401 reply otherwise.
void serve(FakeHttpServer& server, std::string body) {
  server.on("GET", "/compute", [body = std::move(body)](const testing::FakeRequest& r) {
    if (!testing::exoscale_query_signed_by(r.query, "sec"))
      return json_answer(R"({"errorresponse":{"errorcode":"401","errortext":"unable to verify user credentials"}})");
    return json_answer(body);
  });
}

net::ApiOptions at(const FakeHttpServer& server) {
  auto options = api_options(server);
  options.base_url += "/compute";
  return options;
}

TEST(ExoscaleSigning, ReproducesTheWorkedExampleAndOurOwnCases) {
  // The worked example of the CloudStack developer's guide.
  EXPECT_EQ(sign_query(
                "VDaACYb0LV9eNjTetIOElcVQkvJck_J_QljX_FcHRj87ZKiy0z0ty0ZsYBkoXkY9b7eq1EhwJaw7FF3akA3KBQ",
                {{"command", "listUsers"},
                 {"response", "json"},
                 {"apikey", "plgWJfZK4gyS3mOMTVmjUVg-X-jlWlnfaUJ9GAbBbf9EdM-kAYMmAiLqzzq1ElZLYq_u38zCm0bewzGUdP66mg"}}),
            "TTpdDq/7j/J58XCRHomKoQXEQds=");
  // Ours, each computed with `openssl dgst -sha1 -hmac sec -binary | base64` over the text shown.
  const std::vector<std::pair<Params, std::string>> cases = {
      // "page=1&pagesize=2"
      {{{"pagesize", "2"}, {"page", "1"}}, "oba89OOJIVl4zp4jZ4S/jwhVZv8="},
      // "a=x%2fy%2bz%20w" (upper-case hex lowered with the rest)
      {{{"A", "x/y+z w"}}, "k4DzuU/crUXd7W3zu42ZhkPF7i8="},
      // "n=%c3%a9" (UTF-8 of é)
      {{{"n", "\xC3\xA9"}}, "rRfg9lxyncJIMWBFS09zcCNVn2E="},
  };
  for (const auto& [params, signature] : cases) EXPECT_EQ(sign_query("sec", params), signature);
}

TEST(ExoscaleScanner, EndpointTextsGiveTheComputeAddress) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  ", kApiBaseUrl},
      {"api.example.test", "https://api.example.test/compute"},
      {"HTTPS://h.test/", "https://HTTPS://h.test/compute"},
      {"https://h.test/compute/", "https://h.test/compute"},
      {"https://h.test/compute/v1//", "https://h.test/compute/v1"},
  };
  for (const auto& [endpoint, base] : cases) EXPECT_EQ(base_url_for(endpoint), base) << endpoint;
}

TEST(ExoscaleScanner, SendsSignedQueriesWithoutBlankValues) {
  FakeHttpServer server;
  serve(server, "{}");
  ExoscaleScanner scanner(" key ", " sec\n", "", at(server));
  scanner.request_json("listVolumes", {{"listall", " true "}, {"keyword", " "}, {"name", "a/b+c"}});
  scanner.check_auth();
  ASSERT_EQ(server.request_count(), 2u);
  const std::string first = server.requests()[0].query;
  EXPECT_TRUE(first.starts_with("apikey=key&command=listVolumes&response=json&listall=true&name=a%2Fb%2Bc&signature="))
      << first;
  EXPECT_TRUE(server.requests()[1].query.starts_with(
      "apikey=key&command=listVirtualMachines&response=json&listall=true&pagesize=1&page=1&signature="));
}

TEST(ExoscaleScanner, FailureTexts) {
  FakeHttpServer server;
  serve(server, "{}");
  server.on("GET", "/other", json_answer(std::string(500, 'e'), 401));
  struct Case {
    const char* name;
    std::string secret;
    std::string body;  // served to signed requests; "" keeps the plain "{}"
    std::string error;
  };
  const std::vector<Case> cases = {
      {"wrong secret", "nope", "", "Exoscale API listVolumes error (code 401): unable to verify user credentials"},
      {"blank secret", " ", "", "Exoscale API key and secret key are required"},
      {"numeric code", "sec", R"({"errorresponse":{"errorcode":431,"errortext":"bad"}})",
       "Exoscale API listVolumes error: bad"},
      {"error member", "sec", R"({"errorresponse":{"error":"worse"}})", "Exoscale API listVolumes error: worse"},
      {"null", "sec", R"({"errorresponse":null})", "Exoscale API listVolumes error: unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.body.empty()) serve(server, c.body);
    EXPECT_EQ(failure_of([&] { return ExoscaleScanner("key", c.secret, "", at(server)).scan_volumes(); }), c.error);
  }
  auto other = api_options(server);
  other.base_url += "/other";
  std::string refused = failure_of([&] { return ExoscaleScanner("key", "sec", "", other).scan_volumes(); });
  EXPECT_EQ(refused, "Exoscale API listVolumes failed (401): " + std::string(300, 'e'));
  serve(server, "");
  EXPECT_TRUE(failure_of([&] {
                return ExoscaleScanner("key", "sec", "", at(server)).scan_volumes();
              }).starts_with("Invalid Exoscale JSON: "));

  // A transport failure names neither the key nor the signature that the query carried.
  auto unreachable = api_options(server);
  {
    FakeHttpServer gone;
    unreachable.base_url = gone.base_url() + "/compute";
  }
  const std::string transport =
      failure_of([&] { return ExoscaleScanner("key-in-query", "sec", "", unreachable).scan_volumes(); });
  EXPECT_FALSE(transport.empty());
  for (const char* part : {"key-in-query", "signature", "apikey"})
    EXPECT_EQ(transport.find(part), std::string::npos) << transport;
}

TEST(ExoscaleScanner, EachCheckReportsExactlyItsWaste) {
  struct Case {
    const char* name;
    Findings (ExoscaleScanner::*check)() const;
    std::string body;
    Findings expected;
  };
  const std::vector<Case> cases = {
      {"instances",
       &ExoscaleScanner::scan_instances,
       R"({"listvirtualmachinesresponse":{"virtualmachine":[
           {"id":"m1","displayname":"","name":"web","state":"Stopped","zonename":"ch-gva-2","serviceofferingname":"Small"},
           {"id":"m2","state":5,"status":"stopping"},{"id":"m3","state":"Running"},{"state":"stopped"}]}})",
       {{"m1", "Exoscale", "ch-gva-2", "Instance", "Stopped Exoscale instance: web (Small)", 10.0, "DELETE"},
        {"m2", "Exoscale", "global", "Instance", "Stopped Exoscale instance: m2 (unknown)", 10.0, "DELETE"}}},
      {"volumes",
       &ExoscaleScanner::scan_volumes,
       R"({"listvolumesresponse":{"volume":[
           {"id":"v1","name":"data","size":21474836480,"virtualmachineid":"","zoneid":"z"},
           {"id":"v2","size":1073741824,"physicalsize":5},{"id":"v3","size":-1},{"id":"v4","vmid":"m"},
           {"id":"v5","size":100}]}})",
       {{"v1", "Exoscale", "z", "Volume", "Unattached Exoscale volume: data (20 GB)", 20 * 0.08, "DELETE"},
        {"v2", "Exoscale", "global", "Volume", "Unattached Exoscale volume: v2 (1 GB)", 1 * 0.08, "DELETE"},
        {"v3", "Exoscale", "global", "Volume", "Unattached Exoscale volume: v3 (10 GB)", 10 * 0.08, "DELETE"},
        {"v5", "Exoscale", "global", "Volume", "Unattached Exoscale volume: v5 (100 GB)", 100 * 0.08, "DELETE"}}},
      {"public ips",
       &ExoscaleScanner::scan_public_ips,
       R"({"listpublicipaddressesresponse":{"publicipaddress":[
           {"id":"p1","ipaddress":"203.0.113.2"},{"id":"p2","isstaticnat":true},{"id":"p3","issourcenat":"true"},
           {"id":"p4","associatednetworkid":"n"},{"id":"p5","isstaticnat":false}]}})",
       {{"203.0.113.2", "Exoscale", "global", "Public IP", "Unassigned Exoscale public IP", 2.0, "DELETE"},
        {"p5", "Exoscale", "global", "Public IP", "Unassigned Exoscale public IP", 2.0, "DELETE"}}},
      {"snapshots",
       &ExoscaleScanner::scan_snapshots,
       R"({"listsnapshotsresponse":{"snapshot":[
           {"id":"s1","created":")" +
           days_ago(31) + R"(","size":3,"physicalsize":7},
           {"id":"s2","created":")" +
           days_ago(29) + R"("},{"id":"s3","created":"never"},
           {"id":"s4","created":")" +
           days_ago(40) + R"("}]}})",
       {{"s1", "Exoscale", "global", "Snapshot", "Old Exoscale snapshot: s1 (7 GB)", 7 * 0.02, "DELETE"},
        {"s4", "Exoscale", "global", "Snapshot", "Old Exoscale snapshot: s4 (20 GB)", 20 * 0.02, "DELETE"}}},
      {"list not an array", &ExoscaleScanner::scan_volumes, R"({"listvolumesresponse":{"volume":{}}})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeHttpServer server;
    serve(server, c.body);
    EXPECT_EQ((ExoscaleScanner("key", "sec", "", at(server)).*c.check)(), c.expected);
    EXPECT_EQ(server.request_count(), 1u);
  }
}

TEST(ExoscaleScanner, SnapshotsAreOldOnlyStrictlyBeforeThirtyDaysUnderAPinnedClock) {
  FakeHttpServer server;
  serve(server, R"({"listsnapshotsresponse":{"snapshot":[{"id":"at","created":"2024-01-31T00:00:00+0000"},
                   {"id":"before","created":"2024-01-30T23:59:59+0000"},
                   {"id":"offset","created":"2024-01-31T01:59:59+0200"}]}})");
  ExoscaleScanner scanner("key", "sec", "", at(server));
  // 2024-03-01T00:00:00Z: thirty days earlier is 2024-01-31T00:00:00Z, which is not yet old.
  scanner.now_seconds = [] { return std::int64_t{1'709'251'200}; };
  auto findings = scanner.scan_snapshots();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "before");
  EXPECT_EQ(findings[1].id, "offset");
}

}  // namespace
}  // namespace veydrin::exoscale
