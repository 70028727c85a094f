// The real server in this process against real clients (curl over HTTP/1.1 and HTTP/2, with
// and without TLS; Python's http.client over HTTPS) and against raw connections that misbehave.
#include "app/api/server.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iostream>
#include <thread>

#include "tests/app/api/api_test_server.h"
#include "tests/support/child_process.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;
using ::testing::HasSubstr;
using vt::ApiTestServer;
using vt::RawConnection;
using namespace std::chrono_literals;

constexpr std::string_view probe_path = "/v1/scans";
constexpr std::string_view transport_preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";
const std::string bearer = "Authorization: Bearer " + std::string(vt::api_test_token);

bool have(const char* program) {
  return vt::run_program({"sh", "-c", std::string("command -v ") + program}).exit_code == 0;
}

// curl's answer body followed by "\n{http_version} {status}".
std::string curl(std::vector<std::string> args) {
  std::vector<std::string> argv{"curl", "-s", "--max-time", "20", "-H", bearer, "-w", "\n%{http_version} %{http_code}"};
  argv.insert(argv.end(), args.begin(), args.end());
  return vt::run_program(argv).out;
}

TEST(ApiServer, CurlSameAnswersOverEveryProtocol) {
  if (!have("curl")) GTEST_SKIP() << "skipped: curl is not installed";
  ApiTestServer plain;
  ApiTestServer tls(ApiTestServer::Options{.tls = true});
  ASSERT_TRUE(plain.started() && tls.started());
  const auto reference = plain.send("GET", probe_path);
  const std::string expected = reference.body;
  const std::string status = " " + std::to_string(reference.status);
  EXPECT_EQ(curl({"--http1.1", plain.url(probe_path)}), expected + "\n1.1" + status);
  EXPECT_EQ(curl({"--http2-prior-knowledge", plain.url(probe_path)}), expected + "\n2" + status);
  const std::string ca = tls.cert_file().string();
  EXPECT_EQ(curl({"--http2", "--cacert", ca, tls.url(probe_path)}), expected + "\n2" + status);
  EXPECT_EQ(curl({"--http1.1", "--cacert", ca, tls.url(probe_path)}), expected + "\n1.1" + status);
  // HTTP/2 without ALPN over TLS still works by its preface.
  EXPECT_EQ(curl({"--http2-prior-knowledge", "--cacert", ca, tls.url(probe_path)}), expected + "\n2" + status);
  // Refusals are the same over HTTP/2: no token, then a HEAD.
  const auto refused =
      vt::run_program({"curl", "-s", "--http2-prior-knowledge", "-w", "\n%{http_code}", plain.url(probe_path)});
  EXPECT_THAT(refused.out, HasSubstr("Missing or invalid bearer token"));
  EXPECT_THAT(refused.out, ::testing::EndsWith("\n401"));
  for (const char* version : {"--http1.1", "--http2-prior-knowledge"}) {
    const auto head = vt::run_program({"curl", "-s", "-i", version, plain.url(probe_path)});
    EXPECT_THAT(head.out, HasSubstr("www-authenticate: Bearer\r\n")) << version;
  }
  EXPECT_EQ(curl({"--http2-prior-knowledge", "-I", "-o", "/dev/null", plain.url(probe_path)}), "\n2" + status);
  // The limits hold over HTTP/2 too: a header list past 16 KiB ends the connection (with
  // GOAWAY, no answer: what follows it is never decoded), a body past 65,536 bytes gets its 413.
  EXPECT_THAT(curl({"--http2-prior-knowledge", "-H", "X-Big: " + std::string(20000, 'a'), plain.url(probe_path)}),
              ::testing::EndsWith(" 000"));
  const std::string body_file = (plain.data_dir() / "big.json").string();
  std::ofstream(body_file) << "{" << std::string(65536, ' ') << "}";
  // The answer comes before the upload ends; the rest of the stream is read and dropped for a
  // moment, so that clients finish sending and take the answer, then it is refused with
  // RST_STREAM(NO_ERROR).
  for (const auto& server : {&plain, &tls}) {
    const auto run = vt::run_program({"curl", "-s", "--max-time", "20", "--http2-prior-knowledge", "--cacert", ca, "-H",
                                      bearer, "-H", "content-type: application/json", "--data-binary", "@" + body_file,
                                      "-w", "\n%{http_version} %{http_code}", server->url("/v1/mcp/tools/run-scan")});
    EXPECT_EQ(run.out, "Failed to buffer the request body: length limit exceeded\n2 413") << run.exit_code;
    EXPECT_EQ(run.exit_code, 0);
  }
  if (have("nghttp")) {
    const auto run =
        vt::run_program({"nghttp", "-v", "-H", "authorization: Bearer " + std::string(vt::api_test_token), "-H",
                         "content-type: application/json", "-d", body_file, plain.url("/v1/mcp/tools/run-scan")});
    EXPECT_THAT(run.out, HasSubstr(":status: 413"));
    EXPECT_THAT(run.out, HasSubstr("Failed to buffer the request body: length limit exceeded"));
  }
}

TEST(ApiServer, PythonHttpsTrustsTheCertificateForItsNames) {
  if (!have("python3")) GTEST_SKIP() << "skipped: python3 is not installed";
  ApiTestServer tls(ApiTestServer::Options{.tls = true});
  ASSERT_TRUE(tls.started());
  const char* script = R"(
import http.client, socket, ssl, sys
cafile, port, path, token = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
ctx = ssl.create_default_context(cafile=cafile)
for name in ("localhost", "127.0.0.1"):
    conn = http.client.HTTPSConnection("127.0.0.1", port, context=ctx)
    conn.sock = ctx.wrap_socket(socket.create_connection(("127.0.0.1", port)), server_hostname=name)
    conn.request("GET", path, headers={"Authorization": "Bearer " + token})
    answer = conn.getresponse()
    print(name, answer.status, answer.read().decode())
try:
    ctx.wrap_socket(socket.create_connection(("127.0.0.1", port)), server_hostname="not-a-listed-name")
    print("unlisted name accepted")
except ssl.SSLCertVerificationError:
    print("unlisted name refused")
)";
  const auto run = vt::run_program({"python3", "-c", script, tls.cert_file().string(), std::to_string(tls.port()),
                                    std::string(probe_path), std::string(vt::api_test_token)});
  const auto reference = tls.send("GET", probe_path);
  const std::string answer = std::to_string(reference.status) + " " + reference.body;
  EXPECT_EQ(run.out, "localhost " + answer + "\n127.0.0.1 " + answer + "\nunlisted name refused\n") << run.err;
}

TEST(ApiServer, MalformedRequestsAreAnsweredWhileOthersAreServed) {
  ApiTestServer server(ApiTestServer::Options{.limits = {.header_deadline = 1s, .linger = 500ms}});
  ASSERT_TRUE(server.started());
  const long healthy = server.send("GET", probe_path).status;
  const struct {
    const char* name;
    std::string bytes;
    const char* answer_start;  // nullptr: the connection is simply closed
  } cases[] = {
      {"oversized headers", "GET /v1/scans HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n",
       "HTTP/1.1 431"},
      {"authorization above 0x7E", "GET /v1/scans HTTP/1.1\r\nHost: x\r\n" + bearer + "\x80\r\n\r\n", "HTTP/1.1 401"},
      {"not HTTP at all", "\x16\x03\x01garbage\r\n\r\n", "HTTP/1.1 400"},
      {"broken HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nXX\r\n\r\n", "HTTP/1.1 400"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection raw(server.port());
    raw.send(c.bytes);
    const std::string answer = raw.read_answer(5s);
    if (c.answer_start) {
      EXPECT_TRUE(answer.starts_with(c.answer_start)) << answer.substr(0, 200);
    }
    EXPECT_EQ(server.send("GET", probe_path).status, healthy);
  }
}

TEST(ApiServer, SlowSendersAreClosedWithoutHoldingOthers) {
  ApiTestServer server(ApiTestServer::Options{.limits = {.header_deadline = 1s, .idle_limit = 1s}});
  ASSERT_TRUE(server.started());
  const long healthy = server.send("GET", probe_path).status;
  RawConnection slow(server.port());
  RawConnection idle(server.port());
  slow.send("GET /v1/scans HTTP/1.1\r\nHost: x\r\n");
  const auto start = std::chrono::steady_clock::now();
  bool closed = false;
  for (int i = 0; i < 30 && !closed; ++i) {
    slow.send("X-Slow: 1\r\n");
    EXPECT_EQ(server.send("GET", probe_path).status, healthy);
    closed = slow.closed_within(200ms);
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
  EXPECT_TRUE(idle.closed_within(3s));
}

// One deadline per connection, moved as the connection goes from waiting to reading a header
// and back: a header begun on a connection with a long idle limit must still end at the short
// header deadline, and a kept-alive connection must outlive the header deadline of the request
// it has answered until its own idle limit.
TEST(ApiServer, EachWaitOfAConnectionKeepsItsOwnDeadline) {
  ApiTestServer server(ApiTestServer::Options{.limits = {.header_deadline = 1s, .idle_limit = 3s}});
  ASSERT_TRUE(server.started());

  RawConnection slow(server.port());
  std::this_thread::sleep_for(500ms);  // idle first, within the idle limit
  const auto begun = std::chrono::steady_clock::now();
  slow.send("GET /v1/scans HTTP/1.1\r\nHost: x\r\n");
  EXPECT_TRUE(slow.closed_within(2500ms));
  EXPECT_LT(std::chrono::steady_clock::now() - begun, 2500ms);

  RawConnection kept(server.port());
  kept.send("GET /v1/scans HTTP/1.1\r\nHost: x\r\n" + bearer + "\r\n\r\n");
  EXPECT_THAT(kept.read_answer(5s), ::testing::StartsWith("HTTP/1.1 200"));
  const auto answered = std::chrono::steady_clock::now();
  EXPECT_FALSE(kept.closed_within(1500ms));  // past the header deadline, within the idle limit
  EXPECT_TRUE(kept.closed_within(4s));
  EXPECT_GT(std::chrono::steady_clock::now() - answered, 2500ms);
}

TEST(ApiServer, TlsGarbageAndBrokenHttp2PrefaceEndOnlyTheirConnection) {
  // A deadline far past the waits below: the garbage must end its connection by itself, and a
  // loaded machine's slow handshake of the healthy calls never meets it.
  ApiTestServer server(ApiTestServer::Options{.tls = true, .limits = {.header_deadline = 60s}});
  ASSERT_TRUE(server.started());
  const long healthy = server.send("GET", probe_path).status;
  RawConnection garbage(server.port());
  garbage.send(std::string(300, '\x42'));
  EXPECT_TRUE(garbage.closed_within(10s));
  EXPECT_EQ(server.send("GET", probe_path).status, healthy);
  if (!have("curl")) return;
  // A TLS client that promises HTTP/2 and then sends something else.
  const auto run = vt::run_program({"python3", "-c", R"(
import socket, ssl, sys
ctx = ssl.create_default_context(cafile=sys.argv[1])
ctx.set_alpn_protocols(["h2"])
s = ctx.wrap_socket(socket.create_connection(("127.0.0.1", int(sys.argv[2]))), server_hostname="localhost")
print(s.selected_alpn_protocol())
s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n\r\n")
s.settimeout(5)
data = b""
try:
    while True:
        chunk = s.recv(4096)
        if not chunk: break
        data += chunk
except Exception:
    pass
print("closed")
)",
                                    server.cert_file().string(), std::to_string(server.port())});
  EXPECT_EQ(run.out, "h2\nclosed\n") << run.err;
  EXPECT_EQ(server.send("GET", probe_path).status, healthy);
}

// A TLS peer that says nothing, or stops inside its first record, holds its connection only
// until the header deadline, while the server goes on answering others.
TEST(ApiServer, StalledTlsHandshakesEndAtTheHeaderDeadline) {
  ApiTestServer server(ApiTestServer::Options{.tls = true, .limits = {.header_deadline = 2s}});
  ASSERT_TRUE(server.started());
  const long healthy = server.send("GET", probe_path).status;
  const std::string half_client_hello("\x16\x03\x01\x02\x00\x01", 6);  // a 512-byte record begun
  for (const std::string& sent : {std::string(), half_client_hello}) {
    RawConnection stalled(server.port());
    if (!sent.empty()) stalled.send(sent);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(server.send("GET", probe_path).status, healthy);
    EXPECT_TRUE(stalled.closed_within(8s)) << sent.size();
    EXPECT_GT(std::chrono::steady_clock::now() - start, 1500ms) << sent.size();
  }
}

TEST(ApiServer, BodiesPastTheLimitAreRefusedWithoutBeingBuffered) {
  ApiTestServer server(ApiTestServer::Options{.limits = {.linger = 500ms}});
  ASSERT_TRUE(server.started());
  const net::Headers json{{"Authorization", "Bearer " + std::string(vt::api_test_token)},
                          {"Content-Type", "application/json"}};
  const std::string over = "{" + std::string(65536, ' ') + "}";
  const auto refused = server.send("POST", "/v1/mcp/tools/run-scan", over, json);
  EXPECT_EQ(refused.status, 413);
  EXPECT_EQ(refused.body, "Failed to buffer the request body: length limit exceeded");
  EXPECT_EQ(server.send("POST", "/v1/mcp/tools/run-scan", "{\"demo_mode\":", json).status, 400);

  // An endless chunked body: answered once the limit is passed, the rest read and dropped.
  RawConnection raw(server.port());
  raw.send("POST /v1/mcp/tools/run-scan HTTP/1.1\r\nHost: x\r\n" + bearer +
           "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
  const std::string chunk = "4000\r\n" + std::string(0x4000, ' ') + "\r\n";
  std::atomic<bool> sending = true;
  std::thread sender([&] {
    while (sending && raw.send(chunk)) {
    }
  });
  const std::string answer = raw.read_answer(5s);
  sending = false;
  sender.join();
  EXPECT_THAT(answer, ::testing::StartsWith("HTTP/1.1 413"));
  EXPECT_THAT(answer, HasSubstr("connection: close"));

  // A bad escape in a path parameter.
  const auto escape = server.send("GET", "/v1/scans/%zz");
  EXPECT_EQ(escape.status, 400);
  EXPECT_EQ(escape.headers.empty(), false);
  EXPECT_EQ(server.send("GET", probe_path).status, 200);
}

TEST(ApiServer, ThirtyFirstBadTokenWithinAMinuteGets429) {
  std::atomic<std::int64_t> now = 1'700'000'000;
  ApiTestServer server(ApiTestServer::Options{.clock = [&] { return now.load(); }});
  ASSERT_TRUE(server.started());
  const net::Headers wrong{{"Authorization", "Bearer not-the-token"}};
  for (int i = 0; i < 30; ++i) ASSERT_EQ(server.send("GET", probe_path, {}, wrong).status, 401) << i;
  const auto limited = server.send("GET", probe_path, {}, wrong);
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.body, R"({"error":"Too many authentication failures. Retry in about one minute."})");
  EXPECT_EQ(server.send("GET", "/status", {}, wrong).status, 200);  // "/status" is never gated
  now += 61;
  EXPECT_EQ(server.send("GET", probe_path, {}, wrong).status, 401);
  EXPECT_EQ(server.send("GET", probe_path).status, 200);
}

// Holds a loopback port so the server cannot bind it.
struct TakenPort {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  std::uint16_t port = 0;
  TakenPort() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(fd, 1);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~TakenPort() { ::close(fd); }
};

TEST(ApiServer, PortAlreadyTaken) {
  TakenPort taken;
  const std::string address = "127.0.0.1:" + std::to_string(taken.port);
  ApiTestServer plain(ApiTestServer::Options{.port = taken.port});
  EXPECT_FALSE(plain.started());
  EXPECT_THAT(plain.printed(), ::testing::ElementsAre("🚀 Local API Server attempting to bind to http://" + address));
  EXPECT_THAT(plain.printed_errors(), ::testing::ElementsAre("❌ failed to bind api server to " + address));

  ApiTestServer tls(ApiTestServer::Options{.tls = true, .port = taken.port});
  EXPECT_FALSE(tls.started());
  EXPECT_THAT(tls.printed(), ::testing::ElementsAre("🚀 Local API Server attempting to bind to https://" + address,
                                                    "🚀 Local API Server ready at https://" + address));
  ASSERT_EQ(tls.printed_errors().size(), 1u);
  EXPECT_THAT(tls.printed_errors()[0], ::testing::StartsWith("❌ Local API TLS server failed: "));
}

TEST(ApiServer, ListenAddresses) {
  const auto v6 = api::resolve_api_socket_addr("::1", 9123);
  ASSERT_TRUE(std::holds_alternative<api::ApiSocketAddress>(v6));
  EXPECT_EQ(std::get<api::ApiSocketAddress>(v6).to_string(), "[::1]:9123");
  EXPECT_EQ(std::get<api::ApiSocketAddress>(api::resolve_api_socket_addr(" 0.0.0.0 ", 9123)).to_string(),
            "0.0.0.0:9123");
  EXPECT_EQ(std::get<api::ApiSocketAddress>(api::resolve_api_socket_addr("[::1]", 80)).to_string(), "[::1]:80");
}

// HTTP/1.1 asks for exactly one Host; an absolute-form target is routed by its path and query.
TEST(ApiServer, HostHeadersAndAbsoluteFormTargets) {
  ApiTestServer server(ApiTestServer::Options{.limits = {.linger = 300ms}});
  ASSERT_TRUE(server.started());
  const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
  const struct {
    std::string head;  // without the token and the final blank line
    const char* answer_start;
  } cases[] = {
      {"GET /v1/scans HTTP/1.1", "HTTP/1.1 400 "},
      {"GET /v1/scans HTTP/1.1\r\nHost: a\r\nHost: a", "HTTP/1.1 400 "},
      {"GET /v1/scans HTTP/1.0", "HTTP/1.0 200 "},
      {"GET " + origin + "/v1/scans?limit=1 HTTP/1.1\r\nHost: x", "HTTP/1.1 200 "},
      {"GET HTTP://127.0.0.1/v1/scans HTTP/1.1\r\nHost: x", "HTTP/1.1 200 "},
      {"GET " + origin + "/v1/scans?limit=x HTTP/1.1\r\nHost: x", "HTTP/1.1 400 "},  // the query is read
      {"GET " + origin + " HTTP/1.1\r\nHost: x", "HTTP/1.1 404 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    RawConnection raw(server.port());
    raw.send(c.head + "\r\n" + bearer + "\r\n\r\n");
    EXPECT_THAT(raw.read_answer(5s), ::testing::StartsWith(c.answer_start));
  }
}

// A request whose body may come is answered by the gate from its head: no `100 Continue`, no
// body read, and the connection ends after the refusal.
TEST(ApiServer, GateAnswersBeforeAnyBodyIsInvited) {
  ApiTestServer server(ApiTestServer::Options{.limits = {.linger = 300ms}});
  ASSERT_TRUE(server.started());
  const std::string head =
      "POST /v1/mcp/tools/run-scan HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
      "Content-Length: 2\r\nExpect: 100-continue\r\n";
  RawConnection stranger(server.port());
  stranger.send(head + "\r\n");
  const std::string refusal = stranger.read_answer(5s);
  EXPECT_THAT(refusal, ::testing::StartsWith("HTTP/1.1 401 "));
  EXPECT_THAT(refusal, HasSubstr("www-authenticate: Bearer\r\n"));
  EXPECT_THAT(refusal, HasSubstr("connection: close\r\n"));
  EXPECT_TRUE(stranger.closed_within(3s));

  RawConnection caller(server.port());
  caller.send(head + bearer + "\r\n\r\n");
  EXPECT_EQ(caller.read_answer(5s), "HTTP/1.1 100 Continue\r\n\r\n");
  caller.send("{}");
  EXPECT_THAT(caller.read_answer(5s), ::testing::StartsWith("HTTP/1.1 200 "));
}

// A body framed by a transfer coding other than chunked (last) cannot be delimited: the request
// is refused and nothing after it on that connection runs, not even as a request of its own.
TEST(ApiServer, TransferCodingsOtherThanChunkedAreRefusedWithTheConnection) {
  ApiTestServer server(ApiTestServer::Options{.limits = {.linger = 300ms}});
  ASSERT_TRUE(server.started());
  const std::string hook = R"({"url":"http://127.0.0.1:9/smuggled"})";
  const std::string smuggled = "POST /v1/webhooks HTTP/1.1\r\nHost: x\r\n" + bearer +
                               "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(hook.size()) +
                               "\r\n\r\n" + hook;
  for (const char* coding :
       {"Transfer-Encoding: identity", "Transfer-Encoding: gzip", "Transfer-Encoding: chunked, identity",
        "Transfer-Encoding: chunked\r\nTransfer-Encoding: identity"}) {
    SCOPED_TRACE(coding);
    RawConnection raw(server.port());
    raw.send("POST /v1/webhooks HTTP/1.1\r\nHost: x\r\n" + bearer + "\r\nContent-Type: application/json\r\n" + coding +
             "\r\n\r\n" + smuggled);
    const std::string answers = raw.read_until_closed(5s);
    EXPECT_THAT(answers, ::testing::StartsWith("HTTP/1.1 400 "));
    EXPECT_THAT(answers, HasSubstr("connection: close\r\n"));
    EXPECT_EQ(answers.find("HTTP/1.1", 1), std::string::npos) << answers;  // one answer only
  }
  EXPECT_EQ(server.send("GET", "/v1/webhooks").body, "[]");
}

long resident_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// A peer that never acknowledges our SETTINGS and never reads, streaming new requests: reading
// from it stops while its answers pile up, and it is closed at the header deadline.
TEST(ApiServer, UnacknowledgedSettingsFloodIsBoundedAndEnded) {
  ApiTestServer server(ApiTestServer::Options{.limits = {.header_deadline = 4s}});
  ASSERT_TRUE(server.started());
  const long before = resident_kib();
  RawConnection flood(server.port());
  // An empty SETTINGS, then HEADERS frames of "GET /" (HPACK static indices), END_STREAM set.
  std::string burst(transport_preface);
  burst += std::string("\0\0\0\x04\0\0\0\0\0", 9);
  std::uint32_t stream = 1;
  const auto start = std::chrono::steady_clock::now();
  long peak = before;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() - start < 15s) {
    for (int i = 0; i < 2000; ++i, stream += 2) {
      burst += std::string("\0\0\x03\x01\x05", 5);
      for (int shift = 24; shift >= 0; shift -= 8) burst += static_cast<char>((stream >> shift) & 0xff);
      burst += "\x82\x86\x84";
    }
    ended = !flood.send(burst);
    burst.clear();
    peak = std::max(peak, resident_kib());
  }
  EXPECT_TRUE(ended);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
#ifndef __SANITIZE_ADDRESS__  // AddressSanitizer keeps freed blocks in quarantine: no peak to read
  EXPECT_LT(peak - before, 50 * 1024) << "resident KiB before " << before << ", at most " << peak;
#endif
  std::cout << "resident growth under the flood: " << (peak - before) / 1024 << " MiB\n";
  EXPECT_EQ(server.send("GET", probe_path).status, 200);
}

// 1,100 idle connections from one address: the address gets 512, the rest are closed at once,
// and a caller from another address is served every time.
TEST(ApiServer, ConnectionCapsKeepOtherCallersServed) {
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_cur < 2048) {
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, 4096);
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
  if (limit.rlim_cur < 2048) GTEST_SKIP() << "skipped: fewer than 2,048 descriptors allowed";
  ApiTestServer server(ApiTestServer::Options{.limits = {.max_per_address = 512}});
  ASSERT_TRUE(server.started());
  std::vector<std::unique_ptr<RawConnection>> idle;
  for (int i = 0; i < 1100; ++i) {
    idle.push_back(std::make_unique<RawConnection>(server.port(), "127.0.0.2"));
    ASSERT_TRUE(idle.back()->connected()) << i;
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(server.send("GET", probe_path).status, 200) << i;
  std::size_t closed = 0;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  std::vector<bool> seen_closed(idle.size());
  while (closed < idle.size() - 512 && std::chrono::steady_clock::now() < deadline) {
    for (std::size_t i = 0; i < idle.size(); ++i) {
      if (!seen_closed[i] && idle[i]->closed_within(2ms)) seen_closed[i] = true, ++closed;
    }
  }
  EXPECT_EQ(closed, idle.size() - 512);
  idle.clear();
}

// Three addresses hold idle connections up to every cap (a few each, over the cap on all): an
// authorized caller is still admitted, in place of the oldest idle connection that never carried
// the token, while a connection that did keeps its place however many more arrive.
TEST(ApiServer, AnAuthorizedCallerIsAdmittedWhileThreeAddressesHoldIdleConnections) {
  ApiTestServer server(ApiTestServer::Options{.limits = {.max_per_address = 4, .max_total = 8}});
  ASSERT_TRUE(server.started());
  const std::string request = "GET " + std::string(probe_path) +
                              " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                              std::string(vt::api_test_token) + "\r\n\r\n";
  RawConnection proven(server.port(), "127.0.0.5");
  ASSERT_TRUE(proven.send(request));
  ASSERT_THAT(proven.read_answer(3s), ::testing::StartsWith("HTTP/1.1 200"));

  std::vector<std::unique_ptr<RawConnection>> idle;
  for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
    for (int i = 0; i < 5; ++i) idle.push_back(std::make_unique<RawConnection>(server.port(), address));
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(server.send("GET", probe_path).status, 200);
    // Every address opens more: the caller's place is taken again, never the proven one's.
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"})
      idle.push_back(std::make_unique<RawConnection>(server.port(), address));
  }
  ASSERT_TRUE(proven.send(request));
  EXPECT_THAT(proven.read_answer(3s), ::testing::StartsWith("HTTP/1.1 200"));
}

// Peers without the token that pipeline requests which need none (OPTIONS, GET /status) and
// never read the answers, from `addresses`, until `port_from` closes or a minute has passed.
// Runs in a child process forked before the server starts, and so only makes system calls on
// memory it was given: its connections are not this process's descriptors. Writes one byte to
// `ready` once it has gone round its connections a hundred times.
[[noreturn]] void pipeline_without_reading(int port_from, int ready, const std::vector<in_addr>& addresses,
                                           int per_address, const std::string& burst) {
  std::uint16_t port = 0;
  if (::read(port_from, &port, sizeof port) != sizeof port) ::_exit(0);
  constexpr int most = 1024;
  int sockets[most];
  const int count = std::min(most, per_address * static_cast<int>(addresses.size()));
  for (int i = 0; i < count; ++i) sockets[i] = -1;
  timespec start{}, now{};
  ::clock_gettime(CLOCK_MONOTONIC, &start);
  for (int round = 1;; ++round) {
    pollfd stop{port_from, POLLIN, 0};
    if (::poll(&stop, 1, 0) != 0) ::_exit(0);  // the test closed its end
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (now.tv_sec - start.tv_sec > 60) ::_exit(0);
    for (int i = 0; i < count; ++i) {
      if (sockets[i] < 0) {
        // Connecting without waiting: a server short of descriptors stops accepting for a while.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in local{}, server{};
        local.sin_family = server.sin_family = AF_INET;
        local.sin_addr = addresses[static_cast<std::size_t>(i) % addresses.size()];
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        server.sin_port = htons(port);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
            (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 && errno != EINPROGRESS)) {
          ::close(fd);
          continue;
        }
        sockets[i] = fd;
      }
      // More requests whenever the server takes them; a closed connection is opened again.
      const ssize_t sent = ::send(sockets[i], burst.data(), burst.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
        ::close(sockets[i]);
        sockets[i] = -1;
      }
    }
    if (round == 100) {
      const char one = 1;
      if (::write(ready, &one, 1) != 1) ::_exit(0);
    }
    timespec pause{0, 2'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

// This process's descriptors limited to `n` for as long as it lives.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(rlim_t n) {
    ::getrlimit(RLIMIT_NOFILE, &before_);
    rlimit lowered = before_;
    lowered.rlim_cur = n;
    ok_ = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &before_); }
  bool ok() const { return ok_; }

 private:
  rlimit before_{};
  bool ok_ = false;
};

// At a small descriptor limit, peers of two addresses (then of five) pipeline requests that need
// no token and never read the answers, holding every place they can get and opening new
// connections as theirs are closed. A caller with the token is still served, each time on a
// new connection, from one of the flooding addresses: no address fills every place, and a
// connection that never carried the token makes room whatever it is doing.
TEST(ApiServer, AnAuthorizedCallerIsServedWhileUnauthenticatedPeersPipelineWithoutReading) {
  const auto address = [](const char* text) {
    in_addr out{};
    ::inet_pton(AF_INET, text, &out);
    return out;
  };
  const struct {
    rlim_t descriptors;
    std::vector<in_addr> addresses;
  } cases[] = {
      {256, {address("127.0.0.1"), address("127.0.0.2")}},
      {512,
       {address("127.0.0.1"), address("127.0.0.2"), address("127.0.0.3"), address("127.0.0.4"), address("127.0.0.5")}},
  };
  std::string burst;
  while (burst.size() < 32 * 1024)
    burst += "OPTIONS /v1/scans HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nGET /status HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  const std::string authorized = "GET " + std::string(probe_path) +
                                 " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                 std::string(vt::api_test_token) + "\r\nConnection: close\r\n\r\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.descriptors);
    int port_pipe[2], ready_pipe[2];
    ASSERT_EQ(::pipe(port_pipe), 0);
    ASSERT_EQ(::pipe(ready_pipe), 0);
    // More connections than the caps hold, from every address (each holds a quarter of all).
    const int per_address = static_cast<int>(c.descriptors) / 4;
    const pid_t peers = ::fork();
    ASSERT_GE(peers, 0);
    if (peers == 0) {
      ::close(port_pipe[1]);
      ::close(ready_pipe[0]);
      pipeline_without_reading(port_pipe[0], ready_pipe[1], c.addresses, per_address, burst);
    }
    ::close(port_pipe[0]);
    ::close(ready_pipe[1]);
    {
      DescriptorLimit limit(c.descriptors);
      ASSERT_TRUE(limit.ok());
      ApiTestServer server;
      ASSERT_TRUE(server.started());
      const std::uint16_t port = server.port();
      ASSERT_EQ(::write(port_pipe[1], &port, sizeof port), static_cast<ssize_t>(sizeof port));
      pollfd ready{ready_pipe[0], POLLIN, 0};
      EXPECT_EQ(::poll(&ready, 1, 120'000), 1) << "the peers did not get going";
      int served = 0;
      for (int i = 0; i < 32; ++i) {
        RawConnection caller(server.port(), "127.0.0.1");
        if (caller.send(authorized) && caller.read_answer(10s).starts_with("HTTP/1.1 200")) ++served;
      }
      EXPECT_EQ(served, 32);
      ::close(port_pipe[1]);  // the peers stop
      int status = 0;
      EXPECT_EQ(::waitpid(peers, &status, 0), peers);
    }
    ::close(ready_pipe[0]);
  }
}

// The HTTP/2 conformance cases of h2_conformance.py (frames built with python's h2 stack) on
// h2c and on TLS with ALPN; the script prints every failed case and the count passed.
TEST(ApiServer, Http2ConformanceCases) {
  std::string python;
  for (const char* candidate : {"python3", "/usr/bin/python3"}) {
    if (vt::run_program({candidate, "-c", "import h2, hpack"}).exit_code == 0) {
      python = candidate;
      break;
    }
  }
  if (python.empty()) GTEST_SKIP() << "skipped: python3 with the h2 package is not installed";
  ApiTestServer plain;
  ApiTestServer tls(ApiTestServer::Options{.tls = true});
  ASSERT_TRUE(plain.started() && tls.started());
  const std::string script = VEYDRIN_API_TEST_DIR "/h2_conformance.py";
  const std::string token(vt::api_test_token);
  const auto h2c = vt::run_program({python, script, std::to_string(plain.port()), token});
  EXPECT_EQ(h2c.exit_code, 0) << h2c.out << h2c.err;
  std::cout << "h2c: " << h2c.out;
  const auto h2 = vt::run_program({python, script, std::to_string(tls.port()), token, tls.cert_file().string()});
  EXPECT_EQ(h2.exit_code, 0) << h2.out << h2.err;
  std::cout << "TLS with ALPN h2: " << h2.out;
}

}  // namespace
