// The SOCKS5 probe byte for byte against the scripted fake, and through the real fake proxy.
#include "core/notify/socks5_probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/notify/channel_senders.h"
#include "core/notify/notify_transport.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/fake_proxy.h"

namespace veydrin::notify {
namespace {

namespace vt = veydrin::testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using Step = vt::FakeProxy::ScriptStep;

std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

std::string probe(const std::string& proxy_url, const std::string& host, std::uint16_t port) {
  try {
    socks5_tunnel_probe(proxy_url, host, port);
  } catch (const NotifyError& failure) {
    return failure.what();
  }
  return "ok";
}

// The handshake limit gives a loaded machine's fake proxy time to answer (at 700 ms it missed it
// beside the browser suites on two processors); only the stalled exchange waits for it.
struct Socks5ProbeTest : ::testing::Test {
  ScopedNotifyTransport transport{NotifyTransport{.socks_connect_limit = 1s, .socks_handshake_limit = 3s}};
};

TEST_F(Socks5ProbeTest, ScriptedExchangesEndWithTheirTexts) {
  const std::string greeting = bytes({5, 1, 0});
  const std::string auth_greeting = bytes({5, 2, 0, 2});
  const std::string connect_ip = bytes({5, 1, 0, 1, 127, 0, 0, 1, 0x01, 0xBB});
  const std::string ok_v4 = bytes({5, 0, 0, 1, 0, 0, 0, 0, 0, 0});
  struct Case {
    std::string user_info;
    std::string scheme;
    std::string host;
    std::vector<Step> script;
    std::string expected;  // "ok" or a part of the error
    std::string sent;      // every byte the probe sent
  };
  const std::string long_user(255, 'u'), long_pass(255, 'p');
  const Case cases[] = {
      {"", "socks5", "127.0.0.1", {{3, bytes({5, 0})}, {10, ok_v4}}, "ok", greeting + connect_ip},
      {"",
       "socks5h",
       "hooks.example",
       {{3, bytes({5, 0})}, {20, bytes({5, 0, 0, 3, 3, 'a', 'b', 'c', 0, 80})}},
       "ok",
       greeting + bytes({5, 1, 0, 3, 13}) + "hooks.example" + bytes({0x01, 0xBB})},
      {"",
       "socks5h",
       "192.0.2.1",
       {{3, bytes({5, 0})}, {15, ok_v4}},
       "ok",
       greeting + bytes({5, 1, 0, 3, 9}) + "192.0.2.1" + bytes({0x01, 0xBB})},
      {"",
       "socks5",
       "::1",
       {{3, bytes({5, 0})}, {22, bytes({5, 0, 0, 4}) + std::string(18, '\0')}},
       "ok",
       greeting + bytes({5, 1, 0, 4}) + std::string(15, '\0') + bytes({1, 0x01, 0xBB})},
      {"us%41r:pw",
       "socks5",
       "127.0.0.1",
       {{4, bytes({5, 2})}, {11, bytes({5, 0})}, {10, ok_v4}},
       "ok",
       auth_greeting + bytes({1, 6}) + "us%41r" + bytes({2}) + "pw" + connect_ip},
      {long_user + ":" + long_pass,
       "socks5",
       "127.0.0.1",
       {{4, bytes({5, 2})}, {513, bytes({1, 0})}, {10, ok_v4}},
       "ok",
       auth_greeting + bytes({1, 255}) + long_user + bytes({255}) + long_pass + connect_ip},
      {"u:",
       "socks5",
       "127.0.0.1",
       {{4, bytes({5, 2})}, {4, bytes({1, 0})}, {10, ok_v4}},
       "ok",
       auth_greeting + bytes({1, 1, 'u', 0}) + connect_ip},
      {long_user + "u:p",  // a user name of 256 characters
       "socks5",
       "127.0.0.1",
       {{4, bytes({5, 2})}},
       "invalid username/password length",
       auth_greeting},
      {"",
       "socks5",
       "127.0.0.1",
       {{3, bytes({5, 2})}},
       "SOCKS probe: invalid username/password length for proxy auth",
       greeting},
      {"u:p",
       "socks5",
       "127.0.0.1",
       {{4, bytes({5, 2})}, {5, bytes({1, 1})}},
       "SOCKS probe: proxy auth failed (status=1)",
       auth_greeting + bytes({1, 1, 'u', 1, 'p'})},
      {"", "socks5", "127.0.0.1", {{3, bytes({5, 0xFF})}}, "SOCKS probe: proxy rejected all auth methods", greeting},
      {"",
       "socks5",
       "127.0.0.1",
       {{3, bytes({5, 1})}},
       "SOCKS probe: unsupported auth method selected by proxy (1)",
       greeting},
      {"", "socks5", "127.0.0.1", {{3, bytes({4, 0})}}, "SOCKS probe: invalid greeting version 4", greeting},
      {"",
       "socks5h",
       std::string(256, 'h'),
       {{3, bytes({5, 0})}},
       "SOCKS probe: target host length is invalid",
       greeting},
      {"",
       "socks5",
       "127.0.0.1",
       {{3, bytes({5, 0})}, {10, bytes({5, 5, 0, 1})}},
       "SOCKS probe: CONNECT rejected (code=5 connection refused)",
       greeting + connect_ip},
      {"",
       "socks5",
       "127.0.0.1",
       {{3, bytes({5, 0})}, {10, bytes({5, 9, 0, 1})}},
       "SOCKS probe: CONNECT rejected (code=9 unknown SOCKS reply code)",
       greeting + connect_ip},
      {"",
       "socks5",
       "127.0.0.1",
       {{3, bytes({5, 0})}, {10, bytes({5, 0, 0, 2})}},
       "SOCKS probe: unsupported bind address type 2",
       greeting + connect_ip},
      {"",
       "socks5",
       "127.0.0.1",
       {{3, bytes({5, 0})}, {10, bytes({4, 0, 0, 1})}},
       "SOCKS probe: invalid CONNECT response version 4",
       greeting + connect_ip},
      {"", "socks5", "127.0.0.1", {{3, "", true}}, "SOCKS probe: failed to read greeting response: ", greeting},
      {"",
       "socks5",
       "127.0.0.1",
       {{3, bytes({5, 0})}, {10, bytes({5, 0, 0, 1, 1}), true}},
       "SOCKS probe: failed to read bind address: ",
       greeting + connect_ip},
      {"",
       "socks5",
       "127.0.0.1",
       {{3, bytes({5, 0})}, {10, "", false, true}},
       "SOCKS probe: failed to read CONNECT response header: handshake timed out",
       greeting + connect_ip},
  };
  for (const Case& c : cases) {
    vt::FakeProxy proxy(vt::FakeProxy::Options{.kind = vt::FakeProxy::Kind::socks5, .script = c.script});
    const std::string at = c.user_info.empty() ? "" : c.user_info + "@";
    const std::string url = c.scheme + "://" + at + "127.0.0.1:" + std::to_string(proxy.port());
    EXPECT_THAT(probe(url, c.host, 443), HasSubstr(c.expected)) << c.expected;
    proxy.stop();
    EXPECT_EQ(proxy.received(), c.sent) << c.expected;
  }
}

TEST_F(Socks5ProbeTest, UrlsThatNeedNoConnection) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://127.0.0.1:8080", "SOCKS probe skipped: unsupported proxy scheme http"},
      {"not a url", "invalid proxy URL for SOCKS probe: "},
      {"socks5://127.0.0.1", "SOCKS probe: proxy port missing"},
      {"socks5://:1080", "SOCKS probe: proxy host missing"},
      {"socks5://127.0.0.1:" + std::to_string(vt::closed_local_port()), "SOCKS probe: proxy TCP connect failed: "},
  };
  for (const auto& [url, expected] : cases) EXPECT_THAT(probe(url, "example.test", 443), HasSubstr(expected)) << url;
}

TEST_F(Socks5ProbeTest, ThroughTheRealFakeProxy) {
  vt::FakeHttpServer target;
  vt::FakeProxy open(vt::FakeProxy::Options{.kind = vt::FakeProxy::Kind::socks5});
  EXPECT_EQ(probe(open.url(), "127.0.0.1", static_cast<std::uint16_t>(target.port())), "ok");
  EXPECT_EQ(open.destinations(), std::vector<std::string>{"127.0.0.1:" + std::to_string(target.port())});

  vt::FakeProxy guarded(vt::FakeProxy::Options{.kind = vt::FakeProxy::Kind::socks5,
                                               .credentials = std::pair<std::string, std::string>{"alice", "s3cret"}});
  EXPECT_EQ(probe("socks5h://alice:s3cret@127.0.0.1:" + std::to_string(guarded.port()), "127.0.0.1",
                  static_cast<std::uint16_t>(target.port())),
            "ok");
  EXPECT_EQ(probe("socks5h://alice:wrong@127.0.0.1:" + std::to_string(guarded.port()), "127.0.0.1",
                  static_cast<std::uint16_t>(target.port())),
            "SOCKS probe: proxy auth failed (status=1)");
}

}  // namespace
}  // namespace veydrin::notify
