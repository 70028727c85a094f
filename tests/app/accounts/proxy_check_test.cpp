#include "app/accounts/proxy_check.h"

#include <gtest/gtest.h>

#include "app/accounts/proxy_settings.h"
#include "tests/app/store/store_fixture.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/fake_proxy.h"

namespace veydrin::accounts {
namespace {

using namespace std::chrono_literals;
using testing::FakeProxy;

std::string failure_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "<no failure>";
}

TEST(ProxyPrecheck, UrlFormAndReachability) {
  int closed = testing::closed_local_port();
  struct Case {
    std::string url;
    std::string error;
  };
  const Case cases[] = {
      {"127.0.0.1:3128", "Invalid proxy URL format. Use a full URL such as http://127.0.0.1:7890"},
      {"localhost:7890", "Proxy URL is missing host"},
      {"socks5://127.0.0.1", "Proxy URL is missing port"},
      {"http://127.0.0.1:" + std::to_string(closed),
       "Cannot connect to proxy endpoint 127.0.0.1:" + std::to_string(closed) + " (Connection refused by target host)"},
      {"http://[::1", "Invalid proxy URL format. Use a full URL such as http://127.0.0.1:7890"},
      {"http://h:99999", "Invalid proxy URL format. Use a full URL such as http://127.0.0.1:7890"},
  };
  for (const auto& c : cases) EXPECT_EQ(failure_of([&] { precheck_proxy_connectivity(c.url); }), c.error) << c.url;

  FakeProxy proxy({});
  precheck_proxy_connectivity("  http://user:pw@127.0.0.1:" + std::to_string(proxy.port()) + "/path ");
}

class ProxyTest : public store::testing::StoreTest {
 protected:
  ProxyTestOptions options() {
    ProxyTestOptions o;
    o.target_url = target.base_url() + "/";
    o.connect_limit = 500ms;
    o.request_limit = 1000ms;
    o.precheck_limit = 500ms;
    return o;
  }
  testing::FakeHttpServer target;
};

TEST_F(ProxyTest, PassesThroughEachKindOfRoute) {
  target.on("HEAD", "/", testing::FakeResponse{404});
  auto direct = test_proxy_connection(nullptr, "none", std::nullopt, options());
  EXPECT_TRUE(direct.starts_with("Proxy test passed. mode=none endpoint=- target=" + target.base_url() +
                                 "/ status=404 latency="))
      << direct;

  FakeProxy http({FakeProxy::Kind::http, std::pair<std::string, std::string>{"u", "p w"}});
  auto url = "http://u:p%20w@127.0.0.1:" + std::to_string(http.port());
  auto passed = test_proxy_connection(nullptr, " Custom ", url, options());
  EXPECT_TRUE(passed.starts_with(
      "Proxy test passed. mode=custom endpoint=http://127.0.0.1:" + std::to_string(http.port()) + " target="))
      << passed;
  EXPECT_EQ(http.credentials_seen().back(), "u:p w");
  EXPECT_EQ(http.destinations().back(), "127.0.0.1:" + std::to_string(target.port()));

  FakeProxy socks({FakeProxy::Kind::socks5, std::nullopt});
  EXPECT_TRUE(test_proxy_connection(nullptr, "custom", "socks5h://127.0.0.1:" + std::to_string(socks.port()), options())
                  .starts_with("Proxy test passed. mode=custom"));
  EXPECT_EQ(socks.connections(), 2);  // the pre-check's connection, then the request's
  // A mode word other than the three is a direct test: the proxy is never asked.
  test_proxy_connection(nullptr, "socks", "socks5://127.0.0.1:" + std::to_string(socks.port()), options());
  EXPECT_EQ(socks.connections(), 2);
}

TEST_F(ProxyTest, FailureTexts) {
  EXPECT_EQ(failure_of([&] { test_proxy_connection(nullptr, "Custom ", "   ", options()); }),
            "Custom proxy mode requires a proxy URL.");
  EXPECT_EQ(failure_of([&] { test_proxy_connection(nullptr, "custom", "127.0.0.9:3128", options()); }),
            "Proxy test connection failed. Stage: proxy_connect | Reason: proxy_unreachable | Proxy: custom / "
            "127.0.0.9:3128 | Invalid proxy URL format. Use a full URL such as http://127.0.0.1:7890");
  int closed = testing::closed_local_port();
  EXPECT_EQ(failure_of([&] {
              test_proxy_connection(nullptr, "custom", "http://u:secret@127.0.0.1:" + std::to_string(closed),
                                    options());
            }),
            "Proxy test connection failed. Stage: proxy_connect | Reason: proxy_unreachable | Proxy: custom / "
            "http://127.0.0.1:" +
                std::to_string(closed) + " | Cannot connect to proxy endpoint 127.0.0.1:" + std::to_string(closed) +
                " (Connection refused by target host)");

  // A target that accepts but never answers ends at the request limit, classified.
  target.on("HEAD", "/", testing::FakeResponse{.stall = true});
  auto error = failure_of([&] { test_proxy_connection(nullptr, "none", std::nullopt, options()); });
  EXPECT_EQ(error,
            "Proxy test connection failed. Stage: target_connect | Reason: network_timeout | Proxy: none / - | "
            "Network timeout occurred before the provider responded. Verify proxy and outbound connectivity.");
}

TEST_F(ProxyTest, AMaskedPasswordUsesTheSavedOneOnlyForItsOwnHost) {
  FakeProxy proxy({FakeProxy::Kind::http, std::pair<std::string, std::string>{"user", "longsecret"}});
  auto pool = open();
  save_proxy_profile(pool, {std::nullopt, "office", "http", "127.0.0.1", proxy.port(), "user", "longsecret"});
  auto masked_url = "http://user:lon***et@127.0.0.1:" + std::to_string(proxy.port());
  test_proxy_connection(&pool, "custom", masked_url, options());
  EXPECT_EQ(proxy.credentials_seen().back(), "user:longsecret");

  // The same masked text aimed at another host, port or scheme never carries the saved password.
  FakeProxy other({FakeProxy::Kind::http, std::nullopt});
  for (std::string host : {"localhost", "127.0.0.1"}) {
    test_proxy_connection(&pool, "custom", "http://user:lon***et@" + host + ":" + std::to_string(other.port()),
                          options());
    EXPECT_EQ(other.credentials_seen().back(), "user:lon***et") << host;
  }
  save_proxy_profile(pool, {std::nullopt, "tls office", "https", "127.0.0.1", other.port(), "user", "longsecret"});
  test_proxy_connection(&pool, "custom", "http://user:lon***et@127.0.0.1:" + std::to_string(other.port()), options());
  EXPECT_EQ(other.credentials_seen().back(), "user:lon***et");  // https saved, http asked: a downgrade
}

}  // namespace
}  // namespace veydrin::accounts
