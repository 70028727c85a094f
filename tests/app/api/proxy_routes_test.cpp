// Saved proxy profiles and the proxy test over the real server and store file, the probe's
// target a TLS fake server trusted through the test CA, the proxies fakes on 127.0.0.1.
#include "app/api/proxy_routes.h"

#include "app/store/cloud_profiles.h"
#include "app/store/notification_channels.h"
#include "app/store/proxy_profiles.h"
#include "tests/app/api/inventory_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/fake_proxy.h"

namespace {

using namespace veydrin;
using namespace std::chrono_literals;
namespace vt = veydrin::testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string canary(vt::canary);

struct ProxyRoutesTest : vt::InventoryRoutesTest {
  explicit ProxyRoutesTest(vt::ApiTestServer::Options options = {}) : InventoryRoutesTest(std::move(options)) {}
  std::string create_id(const std::string& body) {
    return call_json("POST", "/v1/proxies", body).at("id").get<std::string>();
  }
  // The record's text with its generated id and time put back as placeholders.
  static std::string shape(const json::Value& record) {
    json::Value copy = record;
    copy["id"] = "ID";
    copy["created_at"] = 0;
    return json::dump(copy);
  }
};

TEST_F(ProxyRoutesTest, CreateValidatesAndAnswersWhetherAPasswordIsStored) {
  EXPECT_EQ(call("GET", "/v1/proxies").body, "[]");
  struct Case {
    std::string body;
    int status;
    std::string answer;  // the record (keys sorted, id and time as placeholders), or the error text
  };
  const std::vector<Case> cases{
      {R"({"id":"mine","name":"  ","protocol":" SOCKS5H ","host":" proxy.example ","port":1080,)"
       R"("auth_username":" u ","auth_password":")" +
           canary + "\"}",
       200,
       R"({"auth_username":"u","created_at":0,"has_auth_password":true,"host":"proxy.example","id":"ID",)"
       R"("name":"","port":1080,"protocol":"socks5h"})"},
      {R"(["n","http","h",65535,null,"  "])", 200,
       R"({"auth_username":null,"created_at":0,"has_auth_password":false,"host":"h","id":"ID","name":"n",)"
       R"("port":65535,"protocol":"http"})"},
      {R"({"name":"n","protocol":"http","host":"h","port":1})", 200,
       R"({"auth_username":null,"created_at":0,"has_auth_password":false,"host":"h","id":"ID","name":"n",)"
       R"("port":1,"protocol":"http"})"},
      {R"({"name":"n","protocol":"socks4","host":"","port":1})", 400, "Unsupported proxy protocol."},
      {R"({"name":"n","protocol":"ftp","host":"h","port":1})", 400, "Unsupported proxy protocol."},
      {R"({"name":"n","protocol":"http","host":"  ","port":1})", 400, "Proxy host cannot be empty."},
      {R"({"name":"n","protocol":"http","host":"h","port":0})", 400, "Proxy port must be between 1 and 65535."},
      {R"({"name":"n","protocol":"http","host":"h","port":65536})", 400, "Proxy port must be between 1 and 65535."},
      {R"({"name":"n","protocol":"http","host":"h","port":-1})", 400, "Proxy port must be between 1 and 65535."},
      {R"({"name":"n","protocol":"http","host":"h","port":1,"auth_username":" ","auth_password":"pw"})", 400,
       "Proxy username is required when password is provided."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const net::Response answer = call("POST", "/v1/proxies", c.body);
    ASSERT_EQ(answer.status, c.status) << answer.body;
    if (c.status != 200) {
      EXPECT_EQ(error_of(answer), c.answer);
      continue;
    }
    const json::Value record = json::parse(answer.body);
    EXPECT_EQ(shape(record), c.answer);
    EXPECT_NE(record.at("id"), "mine");
    // Members in the record's order.
    EXPECT_THAT(answer.body, StartsWith(R"({"id":)"));
    EXPECT_THAT(answer.body, HasSubstr(R"("auth_username":)"));
    EXPECT_EQ(call_json("GET", "/v1/proxies/" + record.at("id").get<std::string>()), record);
  }
  for (const std::string body : {R"({"name":"n","protocol":"http","host":"h","port":"80"})",
                                 R"({"name":"n","protocol":"http","host":"h","port":80.5})",
                                 R"({"name":"n","protocol":"http","host":"h","port":8e1})", R"(["n","http","h",80])"})
    EXPECT_EQ(call("POST", "/v1/proxies", body).status, 422) << body;
  EXPECT_EQ(call_json("GET", "/v1/proxies").size(), 3u);
  EXPECT_EQ(error_of(call("GET", "/v1/proxies/nope")), "proxy id not found");
}

TEST_F(ProxyRoutesTest, UpdateKeepsThePasswordOnlyForTheSameEndpoint) {
  const std::string body = R"({"name":"office","protocol":"http","host":"proxy.example","port":3128,)"
                           R"("auth_username":"user","auth_password":")" +
                           canary + "\"}";
  const std::string id = create_id(body);
  const std::string path = "/v1/proxies/" + id;
  EXPECT_EQ(error_of(call("PATCH", path, R"({"name":null})")), "At least one field must be provided for update.");
  EXPECT_EQ(error_of(call("PATCH", "/v1/proxies/missing", "{}")), "At least one field must be provided for update.");
  EXPECT_EQ(error_of(call("PATCH", "/v1/proxies/missing", R"({"name":"x"})")), "proxy id not found");

  // Changes that leave the endpoint as it was keep the stored password; a blank one is no change.
  for (const std::string change : {R"({"name":"renamed"})", R"({"auth_password":"  "})", R"({"auth_username":""})",
                                   R"(["renamed",null,null,null,null,""])"}) {
    const json::Value record = call_json("PATCH", path, change);
    EXPECT_EQ(record.at("has_auth_password"), true) << change;
    EXPECT_EQ(record.at("auth_username"), "user") << change;
  }
  EXPECT_EQ(store::get_proxy_profile(pool, id)->auth_password, canary);

  // A new protocol, host, port or user name without a new password drops the stored one.
  for (const std::string change : {R"({"protocol":"https"})", R"({"host":"elsewhere.example"})", R"({"port":3129})",
                                   R"({"auth_username":"other"})"}) {
    store::ProxyProfile restored = *store::get_proxy_profile(pool, id);
    call_json("PATCH", path, body);  // back to the stored endpoint, with its password
    const json::Value record = call_json("PATCH", path, change);
    EXPECT_EQ(record.at("has_auth_password"), false) << change;
    EXPECT_EQ(store::get_proxy_profile(pool, id)->auth_password, std::nullopt) << change;
    EXPECT_EQ(store::get_proxy_profile(pool, id)->created_at, restored.created_at);
  }
  // With a new password given, the new endpoint takes it.
  const json::Value moved = call_json("PATCH", path, R"({"host":"third.example","auth_password":"newpass"})");
  EXPECT_EQ(moved.at("has_auth_password"), true);
  EXPECT_EQ(store::get_proxy_profile(pool, id)->auth_password, "newpass");

  // The merged values are validated as a whole.
  const std::string bare = create_id(R"({"name":"n","protocol":"http","host":"h","port":80})");
  EXPECT_EQ(error_of(call("PATCH", "/v1/proxies/" + bare, R"({"auth_password":"pw"})")),
            "Proxy username is required when password is provided.");
  store::ProxyProfile legacy{.id = "legacy", .name = "n", .protocol = "socks4", .host = "h", .port = 1080};
  store::save_proxy_profile(pool, legacy);
  EXPECT_EQ(error_of(call("PATCH", "/v1/proxies/legacy", R"({"name":"x"})")), "Unsupported proxy protocol.");
  EXPECT_EQ(store::get_proxy_profile(pool, "legacy")->name, "n");
}

TEST_F(ProxyRoutesTest, DeleteClearsTheProfileFromAccountsAndChannels) {
  const std::string id = create_id(R"({"name":"p","protocol":"http","host":"h","port":80})");
  store::save_cloud_profile(pool,
                            {.id = "acc", .provider = "gcp", .name = "n", .credentials = "{}", .proxy_profile_id = id});
  store::save_notification_channel(
      pool, {.id = "ch", .name = "n", .method = "slack", .config = "{}", .is_active = true, .proxy_profile_id = id});
  for (const std::string& gone : {id, id, std::string("none")})
    EXPECT_EQ(call("DELETE", "/v1/proxies/" + gone).body, R"({"id":")" + gone + R"(","status":"deleted"})");
  EXPECT_EQ(store::get_cloud_profile(pool, "acc")->proxy_profile_id, std::nullopt);
  EXPECT_EQ(store::list_notification_channels(pool)[0].proxy_profile_id, std::nullopt);
  EXPECT_EQ(call("GET", "/v1/proxies/" + id).status, 404);
}

// The probe's target: a TLS fake server reached by the name localhost, so that a SOCKS proxy
// sees who resolved it. It exists before the server that is told where it is.
struct TlsTarget {
  vt::FakeHttpServer target{vt::FakeHttpServer::Options{.tls = true}};
  std::string target_host() const { return "localhost:" + std::to_string(target.port()); }
};

// The overlay's HTTPS proxy variable for one test, put back afterwards.
struct OverlayHttpsProxy {
  std::optional<std::string> upper = env::process_environment().get("HTTPS_PROXY");
  std::optional<std::string> lower = env::process_environment().get("https_proxy");
  explicit OverlayHttpsProxy(const std::string& url) {
    env::process_environment().set("HTTPS_PROXY", url);
    env::process_environment().unset("https_proxy");
  }
  ~OverlayHttpsProxy() { env::process_environment().apply({{"HTTPS_PROXY", upper}, {"https_proxy", lower}}); }
};

// Limits long enough for a TLS handshake through a proxy on a loaded machine; the fixture below
// shortens them for the answers that must time out.
struct ProxyTestRoute : TlsTarget, ProxyRoutesTest {
  explicit ProxyTestRoute(std::chrono::milliseconds connect = 10s, std::chrono::milliseconds request = 10s)
      : ProxyRoutesTest(options(connect, request)) {}
  vt::ApiTestServer::Options options(std::chrono::milliseconds connect, std::chrono::milliseconds request) const {
    vt::ApiTestServer::Options o;
    o.proxy_test.target_url = "https://" + target_host() + "/";
    o.proxy_test.extra_ca_file = target.ca_file().string();
    o.proxy_test.connect_limit = connect;
    o.proxy_test.request_limit = request;
    o.proxy_test.precheck_limit = connect;
    return o;
  }
  json::Value test(const std::string& body) { return call_json("POST", "/v1/proxies/test", body); }
  std::string passed(const std::string& mode, const std::string& endpoint, int status = 204) const {
    return "Proxy test passed. mode=" + mode + " endpoint=" + endpoint + " target=https://" + target_host() +
           "/ status=" + std::to_string(status) + " latency=";
  }
};

TEST_F(ProxyTestRoute, ProbesThroughEachKindOfProxy) {
  target.on("HEAD", "/", vt::FakeResponse{.status = 204});
  vt::FakeProxy connect({vt::FakeProxy::Kind::http, std::pair<std::string, std::string>{"user", canary}});
  const std::string connect_at = "http://127.0.0.1:" + std::to_string(connect.port());
  const std::string with_password = "http://user:" + canary + "@127.0.0.1:" + std::to_string(connect.port());

  json::Value answer = test("{}");
  EXPECT_THAT(answer.at("message").get<std::string>(), StartsWith(passed("none", "-")));
  EXPECT_EQ(answer.at("proxy_endpoint"), "-");

  // A URL without the custom mode is not used, though shown.
  answer = test(R"({"proxy_url":")" + with_password + R"("})");
  EXPECT_THAT(answer.at("message").get<std::string>(), StartsWith(passed("none", "-")));
  EXPECT_EQ(answer.at("proxy_endpoint"), connect_at);
  EXPECT_EQ(connect.connections(), 0);

  answer = test(R"({"proxy_mode":" Custom ","proxy_url":" )" + with_password + R"( "})");
  EXPECT_EQ(answer.at("ok"), true) << answer;
  EXPECT_THAT(answer.at("message").get<std::string>(), StartsWith(passed("custom", connect_at)));
  EXPECT_EQ(answer.at("proxy_endpoint"), connect_at);
  EXPECT_EQ(answer.at("proxy_mode"), "custom");
  EXPECT_EQ(connect.credentials_seen().back(), "user:" + canary);
  EXPECT_EQ(connect.destinations().back(), target_host());

  // The proxy checks its credentials: a wrong password gets no tunnel.
  answer = test(R"({"proxy_mode":"custom","proxy_url":"http://user:wrong@127.0.0.1:)" + std::to_string(connect.port()) +
                R"("})");
  EXPECT_EQ(answer.at("ok"), false);
  EXPECT_THAT(answer.at("message").get<std::string>(), StartsWith("Proxy test connection failed. Stage: proxy_"));

  // A saved profile overrides the mode and URL of the request.
  const std::string profile =
      create_id(R"({"name":"office","protocol":"http","host":"127.0.0.1","port":)" + std::to_string(connect.port()) +
                R"(,"auth_username":"user","auth_password":")" + canary + "\"}");
  answer = test(R"({"proxy_mode":"none","proxy_url":"http://x:1","proxy_profile_id":")" + profile + "\"}");
  EXPECT_EQ(answer.at("ok"), true) << answer;
  EXPECT_EQ(answer.at("proxy_mode"), "custom");
  EXPECT_EQ(answer.at("proxy_endpoint"), connect_at);

  // socks5h hands the name to the proxy; socks5 resolves it first.
  vt::FakeProxy socks({vt::FakeProxy::Kind::socks5, std::nullopt});
  const std::string socks_at = "127.0.0.1:" + std::to_string(socks.port());
  answer = test(R"({"proxy_mode":"custom","proxy_url":"socks5h://)" + socks_at + R"("})");
  EXPECT_EQ(answer.at("ok"), true) << answer;
  EXPECT_EQ(socks.destinations().back(), target_host());
  test(R"({"proxy_mode":"custom","proxy_url":"socks5://)" + socks_at + R"("})");
  EXPECT_NE(socks.destinations().back(), target_host());
  EXPECT_THAT(socks.destinations().back(), ::testing::EndsWith(":" + std::to_string(target.port())));

  const std::string answers_text = json::dump(json::Value(this->answers));
  EXPECT_THAT(answers_text, ::testing::Not(HasSubstr("user:")));
}

struct ProxyTestRouteTimesOut : ProxyTestRoute {
  ProxyTestRouteTimesOut() : ProxyTestRoute(700ms, 1500ms) {}
};

TEST_F(ProxyTestRouteTimesOut, FailuresAreAnswersAndRefusalsComeFirst) {
  const int closed = vt::closed_local_port();
  const std::string closed_at = "http://127.0.0.1:" + std::to_string(closed);
  json::Value answer = test(R"({"proxy_mode":"custom","proxy_url":"http://u:)" + canary +
                            "@127.0.0.1:" + std::to_string(closed) + "\"}");
  EXPECT_EQ(answer.at("ok"), false);
  EXPECT_THAT(answer.at("message").get<std::string>(),
              StartsWith("Proxy test connection failed. Stage: proxy_connect | Reason: proxy_unreachable | Proxy: "
                         "custom / " +
                         closed_at + " | Cannot connect to proxy endpoint 127.0.0.1:" + std::to_string(closed)));
  EXPECT_EQ(answer.at("proxy_endpoint"), closed_at);

  EXPECT_THAT(test(R"({"proxy_mode":"custom","proxy_url":"socks5://127.0.0.1"})").at("message").get<std::string>(),
              ::testing::EndsWith("| Proxy URL is missing port"));

  // A target that accepts and never answers ends at the injected limit.
  target.on("HEAD", "/", vt::FakeResponse{.stall = true});
  EXPECT_EQ(test("{}").at("message"),
            "Proxy test connection failed. Stage: target_connect | Reason: network_timeout | Proxy: none / - | "
            "Network timeout occurred before the provider responded. Verify proxy and outbound connectivity.");

  EXPECT_EQ(error_of(call("POST", "/v1/proxies/test", R"({"proxy_mode":"custom","proxy_url":"  "})")),
            "proxy_url is required when proxy_mode=custom.");
  EXPECT_EQ(error_of(call("POST", "/v1/proxies/test", R"(["CUSTOM"])")),
            "proxy_url is required when proxy_mode=custom.");
  EXPECT_EQ(error_of(call("POST", "/v1/proxies/test", R"({"proxy_profile_id":""})")), "proxy profile id not found");
  EXPECT_EQ(call("POST", "/v1/proxies/test", R"({"proxy_mode":1})").status, 422);
}

TEST_F(ProxyTestRoute, NoneIgnoresTheProxyVariablesAndSystemReadsTheOverlay) {
  target.on("HEAD", "/", vt::FakeResponse{.status = 503});
  {
    OverlayHttpsProxy dead("http://127.0.0.1:" + std::to_string(vt::closed_local_port()));
    EXPECT_THAT(test(R"({"proxy_mode":"none"})").at("message").get<std::string>(),
                StartsWith(passed("none", "-", 503)));
    EXPECT_EQ(test(R"({"proxy_mode":"system"})").at("ok"), false);
  }
  vt::FakeProxy connect({vt::FakeProxy::Kind::http, std::nullopt});
  OverlayHttpsProxy live("127.0.0.1:" + std::to_string(connect.port()));
  const json::Value answer = test(R"({"proxy_mode":" SYSTEM ","proxy_url":"http://ignored:1"})");
  EXPECT_THAT(answer.at("message").get<std::string>(), StartsWith(passed("system", "-", 503)));
  EXPECT_EQ(answer.at("proxy_endpoint"), "http://ignored:1");
  EXPECT_EQ(connect.destinations(), std::vector<std::string>{target_host()});
}

}  // namespace
