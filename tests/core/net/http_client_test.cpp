#include "core/net/http_client.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::net {
namespace {

using testing::FakeHttpServer;
using testing::FakeResponse;
using namespace std::chrono_literals;

Error send_expecting_error(const HttpClient& client, const Request& request) {
  try {
    client.send(request);
  } catch (const Error& e) {
    return e;
  }
  ADD_FAILURE() << "no error";
  return Error(ErrorKind::dispatch, "none");
}

TEST(HttpClient, SendsMethodHeadersAndBodyAndReadsTheAnswer) {
  FakeHttpServer server;
  FakeResponse answer = FakeResponse::text(201, "created", "text/plain");
  answer.headers.emplace_back("X-Answer", "  spaced  ");
  server.on("POST", "/items", answer);
  HttpClient client;
  Response r = client.send({.method = "POST",
                            .url = server.base_url() + "/items?a=1",
                            .headers = {{"X-Test", "yes"}, {"Content-Type", "application/json"}},
                            .body = R"({"k":1})"});
  EXPECT_EQ(r.status, 201);
  EXPECT_EQ(r.body, "created");
  EXPECT_EQ(r.header("x-answer"), "spaced");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/items?a=1");
  EXPECT_EQ(requests[0].header("X-Test"), "yes");
  EXPECT_EQ(requests[0].body, R"({"k":1})");
  EXPECT_FALSE(requests[0].header("Expect"));
}

TEST(HttpClient, ErrorStatusIsAnAnswerAndHeadReadsNoBody) {
  FakeHttpServer server;
  server.on("GET", "/missing", FakeResponse::text(404, "nope"));
  server.on("HEAD", "/file", FakeResponse::text(200, "0123456789"));
  server.on("DELETE", "/thing", FakeResponse::text(204, ""));
  HttpClient client;
  EXPECT_EQ(client.send({.url = server.base_url() + "/missing"}).status, 404);
  Response head = client.send({.method = "HEAD", .url = server.base_url() + "/file"});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.header("Content-Length"), "10");
  EXPECT_TRUE(head.body.empty());
  EXPECT_EQ(client.send({.method = "DELETE", .url = server.base_url() + "/thing"}).status, 204);
  EXPECT_EQ(server.requests().back().method, "DELETE");
}

TEST(HttpClient, RefusesBadRequestsBeforeSendingAnything) {
  FakeHttpServer server;
  HttpClient client;
  std::string url = server.base_url() + "/";
  struct Case {
    const char* name;
    Request request;
  } cases[] = {
      {"CR in value", {.url = url, .headers = {{"X-Token", "abc\r\nX-Injected: 1"}}}},
      {"LF in value", {.url = url, .headers = {{"X-Token", "abc\nmore"}}}},
      {"colon in name", {.url = url, .headers = {{"X-A:b", "v"}}}},
      {"empty name", {.url = url, .headers = {{"", "v"}}}},
      {"not http", {.url = "ftp://127.0.0.1/file"}},
      {"relative", {.url = "/path"}},
      {"zero total limit", {.url = url, .limits = {.connect = 1000ms, .total = 0ms}}},
      {"unknown proxy scheme", {.url = url, .route = Route::via("ftp://127.0.0.1:1")}},
  };
  for (const auto& c : cases) {
    Error e = send_expecting_error(client, c.request);
    EXPECT_EQ(e.kind(), ErrorKind::construction) << c.name;
  }
  EXPECT_EQ(server.request_count(), 0u);
}

TEST(HttpClient, ATokenOrPasswordGoesOverPlainHttpOnlyToThisMachine) {
  // Every host name is sent to the fake, so nothing that passes leaves this machine; a refused
  // request must not reach even the fake.
  FakeHttpServer server;
  server.on("*", "*", FakeResponse::text(200, "ok"));
  HttpClient client({.connect_to = {server.connect_every_host()}});
  const std::string port = ":" + std::to_string(server.port());
  const Headers bearer = {{"Authorization", "Bearer t0ken"}};
  struct Case {
    std::string url;
    Headers headers;
    bool carries_secret;
    bool refused;
  } cases[] = {
      {"http://example.invalid/x", bearer, false, true},
      {"http://192.0.2.10/x", bearer, false, true},
      {"http://example.invalid/x", {{"authorization", "basic dTpw"}}, false, true},
      {"http://example.invalid/x", {{"Authorization", "Token t"}}, false, true},
      {"http://example.invalid/x", {{"Authorization", "Bot t"}}, false, true},
      {"http://example.invalid/x", {{"X-Auth-Token", "t"}}, false, true},
      {"http://example.invalid/x", {{"x-api-key", "t"}}, false, true},
      {"http://example.invalid/login", {}, true, true},
      {"http://127.0.0.1.example.invalid/x", bearer, false, true},
      {"http://localhost.example.invalid/x", bearer, false, true},
      {"http://127.0.0.256/x", bearer, false, true},
      {"http://127.0.1/x", bearer, false, true},
      {"http://[::2]/x", bearer, false, true},
      // Loopback addresses, https, and requests without a secret of their own.
      {"http://127.0.0.1" + port + "/x", bearer, false, false},
      {"http://127.255.0.1" + port + "/x", bearer, true, false},
      {"http://LocalHost" + port + "/x", bearer, false, false},
      {"http://[::1]" + port + "/x", bearer, false, false},
      {"http://example.invalid/x", {}, false, false},
      {"http://example.invalid/x", {{"X-Trace", "Bearer-ish"}}, false, false},
      // A signature is not the key it was made with (S3-compatible stores on a local network).
      {"http://example.invalid/x", {{"Authorization", "AWS4-HMAC-SHA256 Credential=AK/x, Signature=ab"}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    const std::size_t before = server.request_count();
    Request request{.url = c.url, .headers = c.headers};
    request.carries_secret = c.carries_secret;
    if (c.refused) {
      Error e = send_expecting_error(client, request);
      EXPECT_EQ(e.kind(), ErrorKind::construction);
      EXPECT_TRUE(std::string(e.what()).ends_with(kPlainHttpSecretRefusal)) << e.what();
      EXPECT_EQ(server.request_count(), before);
    } else {
      EXPECT_EQ(client.send(request).body, "ok");
      EXPECT_EQ(server.request_count(), before + 1);
    }
  }
  // A redirect from this machine to another host over plain http is judged again at the hop.
  server.on("GET", "/hop", [](const testing::FakeRequest&) {
    FakeResponse moved = FakeResponse::text(302, "");
    moved.headers.emplace_back("Location", "http://example.invalid/next");
    return moved;
  });
  Request hop{.url = server.base_url() + "/hop", .follow_redirects = true};
  hop.carries_secret = true;
  EXPECT_TRUE(std::string(send_expecting_error(client, hop).what()).ends_with(kPlainHttpSecretRefusal));
}

TEST(HttpClient, TransportFailuresNameTheirCauseAndNeverTheUrl) {
  HttpClient client;
  Error refused = send_expecting_error(
      client, {.url = "http://127.0.0.1:" + std::to_string(testing::free_loopback_port()) + "/v1/x?token=SECRET123"});
  EXPECT_EQ(refused.kind(), ErrorKind::dispatch);
  EXPECT_NE(std::string(refused.what()).find("connection refused"), std::string::npos) << refused.what();
  EXPECT_EQ(std::string(refused.what()).find("SECRET123"), std::string::npos);
  EXPECT_EQ(refused.short_text(), "dispatch failure");

  Error via_proxy = send_expecting_error(
      client, {.url = "http://127.0.0.1:9/x",
               .route = Route::via("http://user:pw@127.0.0.1:" + std::to_string(testing::free_loopback_port()))});
  EXPECT_NE(std::string(via_proxy.what()).find("proxy"), std::string::npos) << via_proxy.what();
  EXPECT_EQ(std::string(via_proxy.what()).find("pw"), std::string::npos);

  FakeHttpServer server;
  server.on("GET", "/stall", FakeResponse{.stall = true});
  server.on("GET", "/drop", FakeResponse{.drop = true});
  Error timed_out = send_expecting_error(
      client, {.url = server.base_url() + "/stall?key=SECRET123", .limits = {.connect = 1000ms, .total = 300ms}});
  EXPECT_EQ(timed_out.kind(), ErrorKind::timeout);
  EXPECT_NE(std::string(timed_out.what()).find("timed out"), std::string::npos) << timed_out.what();
  EXPECT_EQ(std::string(timed_out.what()).find("SECRET123"), std::string::npos);
  Error dropped = send_expecting_error(client, {.url = server.base_url() + "/drop"});
  EXPECT_NE(std::string(dropped.what()).find("empty reply"), std::string::npos) << dropped.what();
}

TEST(HttpClient, StalledAnswerOnAReusedConnectionIsAResponseTimeout) {
  FakeHttpServer server;
  server.on("GET", "/fast", FakeResponse::text(200, "ok"));
  server.on("GET", "/stall", FakeResponse{.stall = true});
  HttpClient client;
  // Both calls run on this thread's handle, so the second reuses the first one's connection.
  ASSERT_EQ(client.send({.url = server.base_url() + "/fast"}).body, "ok");
  Error e = send_expecting_error(client, {.url = server.base_url() + "/stall", .limits = {.total = 300ms}});
  EXPECT_EQ(e.kind(), ErrorKind::timeout);
  EXPECT_EQ(std::string(e.what()), "request has timed out: request timed out");
  EXPECT_EQ(server.request_count(), 2u);
}

long peak_memory_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(HttpClient, AnswersHeldInMemoryStopAtTheirCap) {
  FakeHttpServer server;
  FakeResponse huge = FakeResponse::text(200, std::string(1 << 20, 'x'));
  huge.repeat = 200;  // 200 MiB sent, never held by the server
  server.on("GET", "/sized", huge);
  huge.chunked = true;
  huge.chunk_size = 64 << 10;
  server.on("GET", "/chunked", huge);
  server.on("GET", "/small", FakeResponse::text(200, std::string(3000, 'y')));
  HttpClient client;
  [[maybe_unused]] const long before = peak_memory_kib();
  for (const char* path : {"/sized", "/chunked"}) {
    Error e = send_expecting_error(client, {.url = server.base_url() + path});
    EXPECT_EQ(e.kind(), ErrorKind::response);
    EXPECT_EQ(std::string(e.what()), "response error: answer too large: more than 33554432 bytes") << path;
  }
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer keeps freed blocks in quarantine: no peak to read
  EXPECT_LT(peak_memory_kib() - before, 100 * 1024) << "the answer was held past its cap";
#endif
  Error capped = send_expecting_error(client, {.url = server.base_url() + "/small", .max_answer_bytes = 2999});
  EXPECT_NE(std::string(capped.what()).find("answer too large"), std::string::npos);
  EXPECT_EQ(client.send({.url = server.base_url() + "/small", .max_answer_bytes = 3000}).body.size(), 3000u);
}

TEST(HttpClient, RedirectsToAnotherOriginCarryNoCallerHeaders) {
  FakeHttpServer first, second, secure({.tls = true});
  auto to = [](std::string location, int status = 302) {
    FakeResponse r = FakeResponse::text(status, "moved");
    r.headers.emplace_back("Location", std::move(location));
    return r;
  };
  first.on("*", "/same", to("/landing"));
  first.on("*", "/away", to(second.base_url() + "/landing"));
  first.on("*", "/landing", FakeResponse::text(200, "here"));
  second.on("*", "/landing", FakeResponse::text(200, "there"));
  secure.on("GET", "/down", to(first.base_url() + "/landing"));
  HttpClient client({.extra_ca_file = secure.ca_file().string()});
  const Headers secret = {{"Authorization", "Bearer SECRET"}, {"X-Api-Key", "SECRET"}};

  Response same = client.send({.url = first.base_url() + "/same", .headers = secret, .follow_redirects = true});
  EXPECT_EQ(same.body, "here");
  EXPECT_EQ(first.requests().back().header("X-Api-Key"), "SECRET");

  Response away = client.send(
      {.method = "POST", .url = first.base_url() + "/away", .headers = secret, .body = "b", .follow_redirects = true});
  EXPECT_EQ(away.body, "there");
  ASSERT_EQ(second.request_count(), 1u);
  const auto hop = second.requests()[0];
  EXPECT_EQ(hop.method, "GET");
  EXPECT_FALSE(hop.header("Authorization"));
  EXPECT_FALSE(hop.header("X-Api-Key"));

  Error down = send_expecting_error(client, {.url = secure.base_url() + "/down", .follow_redirects = true});
  EXPECT_NE(std::string(down.what()).find("https never follows to http"), std::string::npos) << down.what();
  EXPECT_EQ(first.requests().back().path, "/away");  // the http target was never asked
}

TEST(HttpClient, VerifiesTlsPeersAgainstTheSystemBundleAndTheExtraCa) {
  FakeHttpServer server({.tls = true});
  server.on("GET", "/secure", FakeResponse::text(200, "tls ok"));
  HttpClient trusting({.extra_ca_file = server.ca_file().string()});
  EXPECT_EQ(trusting.send({.url = server.base_url() + "/secure"}).body, "tls ok");

  HttpClient plain;
  Error e = send_expecting_error(plain, {.url = server.base_url() + "/secure"});
  EXPECT_EQ(e.kind(), ErrorKind::dispatch);
  std::string text = e.what();
  EXPECT_NE(text.find("tls"), std::string::npos) << text;
  EXPECT_NE(text.find("certificate"), std::string::npos) << text;
}

TEST(HttpClient, ConnectToMapSendsACloudNameToTheFakeKeepingHostAndTlsName) {
  FakeHttpServer server({.tls = true, .dns_names = {"iam.test-cloud.example", "*.vpc.test-cloud.example"}});
  server.on("POST", "/identity/token", FakeResponse::text(200, "token"));
  HttpClient client(
      {.extra_ca_file = server.ca_file().string(),
       .connect_to = {server.connect_to("iam.test-cloud.example"), server.connect_to("eu-de.vpc.test-cloud.example"),
                      server.connect_to("other.test-cloud.example")}});
  EXPECT_EQ(client.send({.method = "POST", .url = "https://iam.test-cloud.example/identity/token"}).body, "token");
  EXPECT_EQ(client.send({.url = "https://eu-de.vpc.test-cloud.example/v1/volumes"}).status, 404);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Host"), "iam.test-cloud.example");
  EXPECT_EQ(requests[1].header("Host"), "eu-de.vpc.test-cloud.example");

  // The peer is still checked against the name asked for, not the address it was sent to.
  Error e = send_expecting_error(client, {.url = "https://other.test-cloud.example/"});
  EXPECT_NE(std::string(e.what()).find("tls"), std::string::npos) << e.what();
  EXPECT_THROW(HttpClient({.connect_to = {"a:443:127.0.0.1:1\r\nX: y"}}), Error);
}

TEST(HttpClient, FollowsRedirectsOnlyWhenAsked) {
  FakeHttpServer server;
  FakeResponse redirect = FakeResponse::text(302, "");
  redirect.headers.emplace_back("Location", server.base_url() + "/target");
  server.on("GET", "/start", redirect);
  server.on("GET", "/target", FakeResponse::text(200, "arrived"));
  HttpClient client;
  Response stay = client.send({.url = server.base_url() + "/start"});
  EXPECT_EQ(stay.status, 302);
  EXPECT_EQ(server.request_count(), 1u);
  Response follow = client.send({.url = server.base_url() + "/start", .follow_redirects = true});
  EXPECT_EQ(follow.status, 200);
  EXPECT_EQ(follow.body, "arrived");
}

TEST(HttpClient, StreamsChunkedAnswersWithProgressAndStopsOnRequest) {
  FakeHttpServer server;
  FakeResponse big = FakeResponse::text(200, std::string(100'000, 'x'));
  big.chunked = true;
  big.chunk_size = 4096;
  server.on("GET", "/big", big);
  HttpClient client;
  EXPECT_EQ(client.send({.url = server.base_url() + "/big"}).body.size(), 100'000u);

  std::string streamed;
  std::uint64_t last_progress = 0;
  Request request{.url = server.base_url() + "/big"};
  request.on_body = [&](std::string_view chunk) {
    streamed.append(chunk);
    return true;
  };
  request.on_progress = [&](std::uint64_t received, std::optional<std::uint64_t>) {
    last_progress = received;
    return true;
  };
  Response r = client.send(request);
  EXPECT_TRUE(r.body.empty());
  EXPECT_EQ(streamed, std::string(100'000, 'x'));
  EXPECT_EQ(last_progress, 100'000u);

  request.on_body = [](std::string_view) { return false; };
  Error stopped = send_expecting_error(client, request);
  EXPECT_NE(std::string(stopped.what()).find("stopped"), std::string::npos);
}

TEST(HttpClient, SendsThroughTheNamedProxyOnly) {
  FakeHttpServer proxy;
  proxy.on("GET", "*", FakeResponse::text(200, "from proxy"));
  HttpClient client;
  // An HTTP proxy gets the absolute URL on its request line.
  Response r = client.send({.url = "http://127.0.0.1:9/via?x=1", .route = Route::via(proxy.base_url())});
  EXPECT_EQ(r.body, "from proxy");
  ASSERT_EQ(proxy.request_count(), 1u);
  EXPECT_EQ(proxy.requests()[0].target, "http://127.0.0.1:9/via?x=1");
}

TEST(Route, ResolvesEachModeWithoutReadingTheEnvironment) {
  SystemProxy system{"http://h:1", "http://s:2", "socks5h://a:3", "localhost,.internal"};
  EXPECT_EQ(resolve_proxy(Route::direct(), "https", system), (ResolvedProxy{"", ""}));
  EXPECT_EQ(resolve_proxy(Route::via("socks5://p:1080"), "https", system), (ResolvedProxy{"socks5://p:1080", ""}));
  EXPECT_EQ(resolve_proxy(Route::system(), "https", system), (ResolvedProxy{"http://s:2", "localhost,.internal"}));
  EXPECT_EQ(resolve_proxy(Route::system(), "http", system), (ResolvedProxy{"http://h:1", "localhost,.internal"}));
  SystemProxy only_all{"", "", "socks5h://a:3", ""};
  EXPECT_EQ(resolve_proxy(Route::system(), "https", only_all).proxy, "socks5h://a:3");

  env::Environment environment(
      {{"HTTPS_PROXY", "http://upper:1"}, {"https_proxy", "http://lower:1"}, {"NO_PROXY", "example.test"}});
  SystemProxy from_env = SystemProxy::from(environment);
  EXPECT_EQ(from_env.https_proxy, "http://lower:1");
  EXPECT_EQ(from_env.no_proxy, "example.test");

  EXPECT_EQ(proxy_kind("SOCKS5H://x:1"), ProxyKind::socks5h);
  EXPECT_EQ(proxy_kind("https://x:1"), ProxyKind::https);
  EXPECT_EQ(proxy_kind("x:1"), std::nullopt);
}

}  // namespace
}  // namespace veydrin::net

namespace veydrin::net {
namespace {

// Proxy variables set after start-up reach no transfer: the route alone decides.
TEST(HttpClient, IgnoresProxyVariablesSetAfterStartUp) {
  testing::FakeHttpServer server;
  server.on("GET", "/direct", testing::FakeResponse::text(200, "direct"));
  std::string unused_proxy = "http://127.0.0.1:" + std::to_string(testing::free_loopback_port());
  const char* names[] = {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"};
  for (const char* name : names) ::setenv(name, unused_proxy.c_str(), 1);
  HttpClient client;
  std::string direct = client.send({.url = server.base_url() + "/direct"}).body;
  std::string system = client.send({.url = server.base_url() + "/direct", .route = Route::system()}).body;
  for (const char* name : names) ::unsetenv(name);
  EXPECT_EQ(direct, "direct");
  if (process_system_proxy().http_proxy.empty() && process_system_proxy().all_proxy.empty()) {
    EXPECT_EQ(system, "direct");
  }
}

TEST(HttpClient, ServesSeveralThreadsAtOnce) {
  testing::FakeHttpServer server;
  server.on("GET", "*", [](const testing::FakeRequest& r) { return testing::FakeResponse::text(200, r.path); });
  HttpClient client;
  std::vector<std::thread> threads;
  std::atomic<int> right{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) {
        std::string path = "/t" + std::to_string(t) + "/" + std::to_string(i);
        if (client.send({.url = server.base_url() + path}).body == path) ++right;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(right.load(), 40);
}

}  // namespace
}  // namespace veydrin::net
