// The template request layer against the fake API: addresses, credentials and headers per
// member, candidate paths, error texts, paging, the Contabo login and the Equinix projects. The
// fakes follow the same descriptions as the checks' tables; Contabo's login host is a Keycloak
// token endpoint as its OpenAPI document describes.
#include "core/providers/rest_template/template_scanner.h"

#include <gmock/gmock.h>

#include <regex>

#include "core/net/crypto.h"
#include "core/providers/contabo/contabo_login.h"
#include "core/providers/equinix/equinix_projects.h"
#include "core/providers/openstack/scoped_paths.h"
#include "tests/core/providers/rest_template/template_fixture.h"

namespace veydrin::rest_template {
namespace {

using ::testing::ElementsAre;
using Paths = std::vector<std::string>;

TEST(TemplateBaseUrl, EndpointRulesPerMember) {
  struct Case {
    const char* key;
    const char* endpoint;
    const char* expected;
  } cases[] = {
      {"civo", "", "https://api.civo.com/v2"},
      {"civo", "203.0.113.5:8080/api/", "https://203.0.113.5:8080/api/v2"},
      {"civo", "http://203.0.113.5/v2/", "http://203.0.113.5/v2"},
      {"civo", "https://203.0.113.5/volumes", "https://203.0.113.5/volumes"},
      {"gcore", "203.0.113.5/cloud/v1/", "https://203.0.113.5/cloud/v1"},
      {"gcore", "https://203.0.113.5/v2", "https://203.0.113.5/v2/cloud/v1"},
      {"upcloud", "api.example.net", "https://api.example.net/1.3"},
      {"upcloud", "http://api.example.net/1.2//", "http://api.example.net/1.2"},
      {"leaseweb", "", "https://api.leaseweb.com/publicCloud/v1"},
      {"leaseweb", "api.example.net/publicCloud/v1/", "https://api.example.net/publicCloud/v1"},
      {"leaseweb", "api.example.net/hosting/v2", "https://api.example.net/hosting/v2/publicCloud/v1"},
      {"contabo", "api.example.net", "https://api.example.net/v1"},
      {"contabo", "api.example.net/vps", "https://api.example.net/vps"},
      {"equinix", "api.example.net", "https://api.example.net/metal/v1"},
      {"equinix", "api.example.net/metal", "https://api.example.net/metal/v1"},
      {"equinix", "api.example.net/x/v1/", "https://api.example.net/x/v1"},
      {"equinix", "api.example.net/v2", "https://api.example.net/v2/metal/v1"},
      {"openstack", "cloud.example.net/", "https://cloud.example.net/v2"},
      {"openstack", "cloud.example.net/v2.1///", "https://cloud.example.net/v2.1"},
      {"openstack", "   ", ""},
      // Only the path can name a version: a host that starts like one still gets it.
      {"civo", "https://vps.example.net", "https://vps.example.net/v2"},
      {"civo", "vps.example.net/", "https://vps.example.net/v2"},
      {"upcloud", "https://1.example.net", "https://1.example.net/1.3"},
      {"gcore", "https://cloud.example.net", "https://cloud.example.net/cloud/v1"},
      {"equinix", "https://metal.example.net", "https://metal.example.net/metal/v1"},
      {"equinix", "https://v1.example.net", "https://v1.example.net/metal/v1"},
      {"rackspace", "", "https://dfw.servers.api.rackspacecloud.com/v2"},
  };
  for (const auto& c : cases) {
    TemplateScanner scanner(template_member(c.key), {.endpoint = c.endpoint});
    EXPECT_EQ(scanner.base_url(), c.expected) << c.key << " " << c.endpoint;
  }
}

TEST(TemplateRequests, MissingCredentialsSendNothing) {
  struct Case {
    const char* key;
    TemplateCredentials credentials;
    const char* error;
  } cases[] = {
      {"civo", {.token = "   "}, "Civo API token is required"},
      {"gcore", {.project_id = "1", .region_id = "76"}, "Gcore API token is required"},
      {"gcore", {.token = "tok", .project_id = "1"}, "Gcore project_id and region_id are required"},
      {"upcloud", {.username = "user"}, "UpCloud username and password are required"},
      {"upcloud", {.password = "pass"}, "UpCloud username and password are required"},
      {"leaseweb", {}, "Leaseweb API token is required"},
      {"contabo",
       {.username = "user", .password = "pass", .client_id = "cid"},
       "Contabo credentials required: token, or client id, client secret, username and password"},
      {"equinix", {}, "Equinix Metal API token is required"},
      {"openstack", {.project_id = "p1"}, "OpenStack API token is required"},
      {"rackspace", {}, "Rackspace API token is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    FakeApi api;
    auto scanner = api.scanner(c.key, c.credentials);
    EXPECT_EQ(failure_of([&] { scanner.check_auth(); }), c.error);
    EXPECT_EQ(failure_of([&] { scanner.judge_instances(); }), c.error);
    EXPECT_TRUE(scanner.scan().empty());
    EXPECT_TRUE(api.requests().empty());
  }
}

// OpenStack clouds have no public address: without an endpoint nothing is sent, neither the
// listing nor the token, and every call fails with the text that asks for one. The route names
// a local stand-in proxy so that a request, were one sent, would stay on this machine.
TEST(TemplateRequests, OpenstackWithoutAnEndpointSendsNothing) {
  testing::FakeHttpServer proxy;
  TemplateOptions options;
  options.api.route = net::Route::via(proxy.base_url());
  options.api.limits.total = std::chrono::seconds(10);
  OpenstackScanner scanner("tok", "  ", "p1", options);
  EXPECT_EQ(scanner.base_url(), "");
  EXPECT_EQ(failure_of([&] { scanner.check_auth(); }), "OpenStack endpoint is required");
  EXPECT_EQ(failure_of([&] { scanner.judge_instances(); }), "OpenStack endpoint is required");
  EXPECT_TRUE(scanner.scan().empty());
  EXPECT_EQ(proxy.request_count(), 0u);
}

TEST(TemplateRequests, EachMemberSendsItsHeaders) {
  const std::string basic = "Basic " + net::base64("user:pass");
  struct Case {
    const char* key;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> absent;
  } cases[] = {
      {"civo", {{"Authorization", "Bearer tok"}}, {"X-Auth-Token", "x-lsw-auth"}},
      {"gcore", {{"Authorization", "APIKey tok"}}, {"X-Auth-Token"}},
      {"upcloud", {{"Authorization", basic}}, {"X-Auth-Token"}},
      {"leaseweb", {{"x-lsw-auth", "tok"}}, {"Authorization"}},
      {"contabo", {{"Authorization", "Bearer tok"}}, {"X-Auth-Token"}},
      {"equinix", {{"X-Auth-Token", "tok"}}, {"Authorization"}},
      // Compute microversion 2.9 is the first to tell whether a server is locked.
      {"openstack",
       {{"X-Auth-Token", "tok"},
        {"Authorization", "Bearer tok"},
        {"OpenStack-API-Version", "compute 2.9"},
        {"X-OpenStack-Nova-API-Version", "2.9"}},
       {"x-lsw-auth"}},
      {"rackspace",
       {{"X-Auth-Token", "tok"},
        {"Authorization", "Bearer tok"},
        {"OpenStack-API-Version", "compute 2.9"},
        {"X-OpenStack-Nova-API-Version", "2.9"}},
       {"x-lsw-auth"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    FakeApi api;
    auto scanner = api.scanner(c.key, good_credentials(c.key));
    api.reply("/anything", "[]");
    scanner.request_json("/anything");
    auto request = api.raw_requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Accept"), "application/json");
    for (const auto& [name, value] : c.headers) EXPECT_EQ(request.header(name), value) << name;
    for (const auto& name : c.absent) EXPECT_FALSE(request.header(name)) << name;
  }
}

TEST(TemplateRequests, CandidatePathsAndTheirErrors) {
  FakeApi api;
  auto civo = api.scanner("civo", good_credentials("civo"));
  api.reply("/a", "not found", 404);
  api.reply("/b", R"([1,2])");
  EXPECT_EQ(json::dump(civo.request_any_json({"/a", "/b", "/never"})), "[1,2]");
  EXPECT_THAT(api.requests(), ElementsAre("/a", "/b"));

  // Only a path the API does not have (404) or a method it does not allow (405) sends the listing
  // on, and a refused query (400, 422) to the same path without it; any other refusal fails the
  // check rather than take another path's answer for the account's.
  api.reply("/d1", "denied one", 401);
  api.reply("/d2?x=1", "denied two", 401);
  api.server().clear_requests();
  EXPECT_EQ(failure_of([&] { civo.request_any_json({"/d1", "/d2?x=1"}); }), "Civo API /d1 failed (401): denied one");
  EXPECT_THAT(api.requests(), ElementsAre("/d1"));
  for (int status : {403, 429, 500, 503}) {
    SCOPED_TRACE(status);
    api.reply("/refused", "no", status);
    EXPECT_EQ(failure_of([&] {
                civo.request_any_json({"/refused", "/b"});
              }),
              "Civo API /refused failed (" + std::to_string(status) + "): no");
  }
  api.reply("/m", "method", 405);
  EXPECT_EQ(json::dump(civo.request_any_json({"/m", "/b"})), "[1,2]");
  for (int status : {400, 422}) {
    SCOPED_TRACE(status);
    api.reply("/q?filter=1", "bad query", status);
    api.reply("/q", R"([3])");
    EXPECT_EQ(json::dump(civo.request_any_json({"/q?filter=1", "/q"})), "[3]");
    // To another path, a refused query is no sign that it is the right one.
    EXPECT_EQ(failure_of([&] {
                civo.request_any_json({"/q?filter=1", "/b"});
              }),
              "Civo API /q?filter=1 failed (" + std::to_string(status) + "): bad query");
    api.reply("/p", "bad", status);
    EXPECT_EQ(failure_of([&] {
                civo.request_any_json({"/p", "/b"});
              }),
              "Civo API /p failed (" + std::to_string(status) + "): bad");
  }

  // The body is cut to 300 characters, never inside a character.
  std::string long_body = std::string(299, 'x') + "\xC3\xA9" + std::string(700, 'y');
  api.reply("/long", long_body, 500);
  EXPECT_EQ(failure_of([&] { civo.request_json("/long"); }),
            "Civo API /long failed (500): " + std::string(299, 'x') + "\xC3\xA9");

  api.reply("/empty", "", 200);
  api.reply("/null", "null", 200);
  EXPECT_THAT(failure_of([&] { civo.request_json("/empty"); }), ::testing::StartsWith("Invalid Civo JSON: "));
  // A success that is no JSON fails too: it is no refusal of the path.
  EXPECT_THAT(failure_of([&] {
                civo.request_any_json({"/empty", "/null"});
              }),
              ::testing::StartsWith("Invalid Civo JSON: "));

  api.reply("/s299", "{}", 299);
  api.reply("/s300", "{}", 300);
  api.reply("/s199", "{}", 199);
  EXPECT_TRUE(civo.request_json("/s299").is_object());
  EXPECT_EQ(failure_of([&] { civo.request_json("/s300"); }), "Civo API /s300 failed (300): {}");
  EXPECT_NE(failure_of([&] { civo.request_json("/s199"); }), "");

  api.server().clear_requests();
  EXPECT_EQ(failure_of([&] { civo.request_any_json({}); }), "Civo API request failed");
  auto equinix = api.scanner("equinix", good_credentials("equinix"));
  EXPECT_EQ(failure_of([&] { equinix.request_any_json({}); }), "Equinix Metal API request failed");
  EXPECT_TRUE(api.requests().empty());
  EXPECT_EQ(failure_of([&] { equinix.request_json("projects"); }),
            "Equinix Metal API /projects failed (404): no such path");
  api.reply("/bad", "{", 200);
  EXPECT_THAT(failure_of([&] { equinix.request_json("/bad"); }), ::testing::StartsWith("Invalid Equinix JSON: "));
}

TEST(TemplateRequests, RefusedTransportAndLineBreaksKeepSecretsOut) {
  FakeApi api;
  auto scanner = api.scanner("leaseweb", {.token = "secret\r\nX-Evil: 1"});
  std::string error = failure_of([&] { scanner.request_json("/x"); });
  EXPECT_EQ(error.find("secret"), std::string::npos) << error;
  EXPECT_TRUE(api.requests().empty());

  testing::FakeHttpServer gone;
  std::string endpoint = gone.base_url();
  gone.stop();
  TemplateScanner unreachable(template_member("civo"), {.token = "tok", .endpoint = endpoint});
  error = failure_of([&] { unreachable.check_auth(); });
  EXPECT_NE(error.find("connection refused"), std::string::npos) << error;
  EXPECT_EQ(error.find("tok"), std::string::npos) << error;
}

TEST(TemplateRequests, RedirectsAreNotFollowed) {
  FakeApi api;
  auto scanner = api.scanner("civo", good_credentials("civo"));
  testing::FakeResponse moved = testing::FakeResponse::text(302, "");
  moved.headers = {{"Location", api.server().base_url() + "/v2/elsewhere"}};
  api.reply("/moved", moved);
  api.reply("/elsewhere", "[]");
  EXPECT_EQ(failure_of([&] { scanner.request_json("/moved"); }), "Civo API /moved failed (302): ");
  EXPECT_THAT(api.requests(), ElementsAre("/moved"));
}

TEST(TemplateRequests, OneMemberOverTlsWithTheTestCa) {
  FakeApi api(/*tls=*/true);
  auto scanner = api.scanner("gcore", good_credentials("gcore"));
  api.reply("/instances/1/76?limit=1", "[]");
  EXPECT_NO_THROW(scanner.check_auth());
  EXPECT_THAT(scanner.base_url(), ::testing::StartsWith("https://127.0.0.1:"));
}

TEST(TemplateRequests, ConnectionProbesPerMember) {
  struct Case {
    const char* key;
    TemplateCredentials credentials;
    Paths answering;  // targets that answer 200 "[]"
    Paths expected_requests;
    const char* error;  // "" for success
  } cases[] = {
      {"civo", good_credentials("civo"), {"/instances"}, {"/instances?per_page=1", "/instances"}, ""},
      {"gcore",
       good_credentials("gcore"),
       {},
       {"/instances/1/76?limit=1"},
       "Gcore API /instances/1/76?limit=1 failed (404): no such path"},
      {"upcloud", good_credentials("upcloud"), {"/account"}, {"/account"}, ""},
      {"leaseweb", good_credentials("leaseweb"), {"/instances?limit=1"}, {"/instances?limit=1"}, ""},
      {"openstack",
       {.token = "tok", .project_id = "p 1"},
       {"/servers/detail?limit=1"},
       {"/p%201/servers/detail?limit=1", "/servers/detail?limit=1"},
       ""},
      {"rackspace",
       good_credentials("rackspace"),
       {},
       {"/servers/detail?limit=1", "/servers?limit=1", "/servers/detail", "/servers"},
       "Rackspace API /servers failed (404): no such path"},
      // A configured project proves the token with that project's devices.
      {"equinix",
       {.token = "tok", .project_id = "a/b"},
       {"/projects/a%2Fb/devices"},
       {"/projects/a%2Fb/devices?per_page=1", "/projects/a%2Fb/devices"},
       ""},
      {"equinix", {.project_id = "p1"}, {}, {}, "Equinix Metal API token is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    FakeApi api;
    auto scanner = api.scanner(c.key, c.credentials);
    for (const auto& t : c.answering) api.reply(t, "[]");
    if (*c.error) {
      EXPECT_EQ(failure_of([&] { scanner.check_auth(); }), c.error);
    } else {
      EXPECT_NO_THROW(scanner.check_auth());
    }
    EXPECT_EQ(api.requests(), c.expected_requests);
  }
}

TEST(ScopedPaths, ProjectFirstThenPlain) {
  EXPECT_EQ(openstack::scoped_paths("p1", {"/servers", "images"}),
            (Paths{"/p1/servers", "/servers", "/p1/images", "/images"}));
  EXPECT_EQ(openstack::scoped_paths("", {"/servers", "images"}), (Paths{"/servers", "/images"}));
}

TEST(MemberTypes, NameTheirProbeVariants) {
  json::Value item = json::parse(R"({"id":42,"data":{"volumes":[1]},"volumes":{"id":"v"}})");
  EXPECT_EQ(CivoScanner::str_field(item, {"id"}), "");
  EXPECT_EQ(EquinixScanner::str_field(item, {"id"}), "42");
  EXPECT_EQ(GcoreScanner::extract_items(item, {}, {"volumes"}).size(), 1u);  // the object
  EXPECT_EQ(LeasewebScanner::extract_items(item, {"volumes"}).at(0), 1);     // the array under "data"
  RackspaceScanner rackspace("tok", "", " p1 ");
  EXPECT_EQ(rackspace.scoped_paths({"servers"}), (Paths{"/p1/servers", "/servers"}));
  EXPECT_EQ(EquinixScanner("", "", "p").list_project_ids(), Paths{"p"});
}

TEST(EquinixProjects, ParsedFromListings) {
  struct Case {
    const char* reply;
    Paths ids;
  } cases[] = {
      {R"([{"id":"a"},{"id":"b"}])", {"a", "b"}}, {R"({"data":[{"project_id":"c"},{"name":"x"}]})", {"c"}},
      {R"({"projects":[{"id":7}]})", {"7"}},      {R"({"projects":[{"id":"  ","uuid":"u-1"}]})", {"u-1"}},
      {R"({"projects":[{"id":4.5}]})", {}},       {R"({"projects":[{"id":"a"},{"id":"a"}]})", {"a", "a"}},
  };
  for (const auto& c : cases) EXPECT_EQ(equinix::parse_project_ids(json::parse(c.reply)), c.ids) << c.reply;
}

TEST(EquinixProjects, ListedOrConfigured) {
  FakeApi api;
  auto configured = api.scanner("equinix", {.project_id = "p,q"});
  EXPECT_EQ(equinix::list_project_ids(configured), Paths{"p,q"});
  EXPECT_TRUE(api.requests().empty());

  auto scanner = api.scanner("equinix", good_credentials("equinix"));
  api.reply("/projects?per_page=200", R"({"projects":[]})");
  EXPECT_EQ(failure_of([&] { scanner.check_auth(); }), "No Equinix Metal projects found for this token");
  EXPECT_THAT(api.requests(), ElementsAre("/projects?per_page=200"));

  api.server().clear_requests();
  api.reply("/projects?per_page=200", "", 404);
  api.reply("/projects", R"([{"id":"p1"}])");
  EXPECT_EQ(equinix::list_project_ids(scanner), Paths{"p1"});
  EXPECT_THAT(api.requests(), ElementsAre("/projects?per_page=200", "/projects"));
}

TEST(ContaboLogin, TokensFromReplies) {
  struct Case {
    const char* reply;
    std::optional<std::string> token;
  } cases[] = {
      {R"({"access_token":"a"})", "a"},          {R"({"access_token":"","token":"t"})", "t"},
      {R"({"data":{"access_token":"d"}})", "d"}, {R"({"data":{"token":"e"},"access_token":5})", "e"},
      {R"({"access_token":""})", std::nullopt},  {R"(["a"])", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(contabo::extract_token(json::parse(c.reply)), c.token) << c.reply;
}

// Contabo's login host (a Keycloak token endpoint): one form-encoded password grant with the
// client id and secret; a refused login answers 401 {"error":"invalid_grant",...}.
constexpr const char* kTokenPath = "/auth/realms/contabo/protocol/openid-connect/token";

void serve_contabo_login(testing::FakeHttpServer& login) {
  login.on("POST", kTokenPath, [](const testing::FakeRequest& r) {
    if (r.body != "client_id=cid&client_secret=c%26s&username=user&password=p%26ss&grant_type=password")
      return testing::FakeResponse::text(
          401, R"({"error":"invalid_grant","error_description":"Invalid user credentials"})", "application/json");
    return testing::FakeResponse::text(
        200,
        R"({"access_token":"fresh","expires_in":300,"refresh_expires_in":1800,"refresh_token":"r","token_type":"Bearer","not-before-policy":0,"session_state":"s","scope":"profile email"})",
        "application/json");
  });
}

// Every API request carries a new version-4 UUID in x-request-id; the token comes from the login
// host before each request and never goes to it as a bearer.
TEST(ContaboLogin, PasswordGrantAtTheLoginHostBeforeEachRequest) {
  testing::FakeHttpServer login;
  serve_contabo_login(login);
  FakeApi api;
  auto scanner =
      api.scanner("contabo", {.username = " user ", .password = "p&ss", .client_id = "cid", .client_secret = "c&s"},
                  login.base_url() + kTokenPath);
  api.reply("/compute/instances?size=1",
            R"({"_pagination":{"size":1,"totalElements":0,"totalPages":0,"page":1},"data":[]})");
  scanner.check_auth();
  scanner.check_auth();
  EXPECT_EQ(api.requests(), (Paths{"/compute/instances?size=1", "/compute/instances?size=1"}));
  ASSERT_EQ(login.request_count(), 2u);
  EXPECT_EQ(login.requests()[0].header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_FALSE(login.requests()[0].header("Authorization"));
  auto requests = api.raw_requests();
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer fresh");
  const std::regex uuid4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  ASSERT_TRUE(requests[0].header("x-request-id") && requests[1].header("x-request-id"));
  EXPECT_TRUE(std::regex_match(*requests[0].header("x-request-id"), uuid4)) << *requests[0].header("x-request-id");
  EXPECT_NE(*requests[0].header("x-request-id"), *requests[1].header("x-request-id"));
}

TEST(ContaboLogin, RejectedOrNeverNeeded) {
  testing::FakeHttpServer login;
  serve_contabo_login(login);
  FakeApi api;
  auto rejected =
      api.scanner("contabo", {.username = "user", .password = "wrong", .client_id = "cid", .client_secret = "c&s"},
                  login.base_url() + kTokenPath);
  EXPECT_EQ(failure_of([&] { rejected.check_auth(); }), "Contabo authentication failed (401)");
  EXPECT_EQ(login.request_count(), 1u);
  EXPECT_TRUE(api.requests().empty());
  EXPECT_TRUE(rejected.scan().empty());

  login.clear_requests();
  auto with_token =
      api.scanner("contabo", {.token = " tok ", .username = "user", .password = "pass"}, login.base_url() + kTokenPath);
  api.reply("/compute/instances?size=1", "[]");
  with_token.check_auth();
  EXPECT_THAT(api.requests(), ElementsAre("/compute/instances?size=1"));
  EXPECT_EQ(api.raw_requests()[0].header("Authorization"), "Bearer tok");
  EXPECT_EQ(login.request_count(), 0u);
}

TEST(TemplatePaging, FollowsEachMembersPagesOnTheSameAddress) {
  struct Case {
    const char* key;
    std::vector<std::pair<std::string, std::string>> pages;  // target, reply
    const char* last_id = "i2";
  } cases[] = {
      {"civo",
       {{"/instances?per_page=200", R"({"page":1,"pages":2,"items":[{"id":"i1","status":"stopped"}]})"},
        {"/instances?per_page=200&page=2", R"({"page":2,"pages":2,"items":[{"id":"i2","status":"stopped"}]})"}}},
      {"gcore",
       {{"/instances/1/76?limit=200", R"({"count":2,"results":[{"id":"i1","status":"SHUTOFF"}]})"},
        {"/instances/1/76?limit=200&offset=1", R"({"count":2,"results":[{"id":"i2","status":"SHUTOFF"}]})"}}},
      {"leaseweb",
       {{"/instances?limit=50",
         R"({"_metadata":{"totalCount":2},"instances":[{"id":"i1","state":"STOPPED","contract":{"type":"HOURLY","state":"ACTIVE"}}]})"},
        {"/instances?limit=50&offset=1",
         R"({"_metadata":{"totalCount":2},"instances":[{"id":"i2","state":"STOPPED","contract":{"type":"HOURLY","state":"ACTIVE"}}]})"}}},
      {"contabo",
       {{"/compute/instances?size=100",
         R"({"_pagination":{"size":1,"totalElements":2,"totalPages":2,"page":1},"data":[{"instanceId":1,"status":"stopped"}],
             "_links":{"first":"/v1/compute/instances?page=1","self":"/v1/compute/instances?page=1","next":"/v1/compute/instances?page=2","last":"/v1/compute/instances?page=2"}})"},
        {"/compute/instances?size=100&page=2",
         R"({"_pagination":{"size":1,"totalElements":2,"totalPages":2,"page":2},"data":[{"instanceId":2,"status":"stopped"}],
             "_links":{"first":"/v1/compute/instances?page=1","self":"/v1/compute/instances?page=2","last":"/v1/compute/instances?page=2"}})"}},
       "2"},
      {"openstack",
       {{"/servers/detail?limit=200",
         R"({"servers":[{"id":"i 1","status":"SHUTOFF","locked":false}],"servers_links":[{"rel":"next","href":"https://elsewhere.example/x"}]})"},
        {"/servers/detail?limit=200&marker=i%201", R"({"servers":[{"id":"i2","status":"SHUTOFF","locked":false}]})"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    FakeApi api;
    auto scanner = api.scanner(c.key, good_credentials(c.key));
    Paths expected;
    for (const auto& [target, body] : c.pages) {
      api.reply(target, body);
      expected.push_back(target);
    }
    auto findings = scanner.judge_instances().found;
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[1].id, c.last_id);
    EXPECT_EQ(api.requests(), expected);
  }
}

TEST(TemplatePaging, EquinixProjectsAndDevicesPageAndAFailedLaterPageFails) {
  FakeApi api;
  auto scanner = api.scanner("equinix", good_credentials("equinix"));
  api.reply("/projects?per_page=200", R"({"projects":[{"id":"p1"}],"meta":{"last_page":2}})");
  api.reply("/projects?per_page=200&page=2", R"({"projects":[{"id":"p2"}],"meta":{"last_page":2}})");
  EXPECT_EQ(equinix::list_project_ids(scanner), (Paths{"p1", "p2"}));

  auto civo = api.scanner("civo", good_credentials("civo"));
  api.reply("/instances?per_page=200", R"({"pages":3,"items":[{"id":"i1","status":"stopped"}]})");
  api.reply("/instances?per_page=200&page=2", "busy", 503);
  EXPECT_EQ(failure_of([&] { civo.judge_instances(); }), "Civo API /instances?per_page=200&page=2 failed (503): busy");
  // civogo's SimpleResponse carries a failure in a success: that page holds no list, and the
  // listing fails rather than end as if the account held one page.
  api.reply("/instances?per_page=200&page=2",
            R"({"code":"instance_list_failed","reason":"try later","result":"failed"})");
  EXPECT_EQ(failure_of([&] { civo.judge_instances(); }),
            R"(Civo API /instances?per_page=200&page=2 answered no list: )"
            R"({"code":"instance_list_failed","reason":"try later","result":"failed"})");
}

}  // namespace
}  // namespace veydrin::rest_template
