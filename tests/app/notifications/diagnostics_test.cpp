#include <gtest/gtest.h>

#include <thread>

#include "app/notifications/failure_classification.h"
#include "app/notifications/notification_trace.h"
#include "app/notifications/probe_targets.h"
#include "core/notify/notify_transport.h"

namespace veydrin::notifications {
namespace {

TEST(FailureClassificationTest, FirstMatchingRowWins) {
  struct Case {
    const char* text;
    const char* mode;
    const char* stage;
    const char* reason;
    std::optional<std::uint16_t> status;
  };
  const Case cases[] = {
      {"Missing required field: url (HTTP 400)", "none", "config_validate", "config_missing_field", {}},
      {"Unsupported notification method: Slack", "none", "config_validate", "unsupported_method", {}},
      {"Invalid proxy URL format. Use a full URL", "custom", "proxy_validate", "proxy_invalid_url", {}},
      {"invalid url: only absolute http and https URLs are accepted",
       "none",
       "config_validate",
       "channel_invalid_url",
       {}},
      {"Notification request failed with HTTP 404", "none", "target_http", "target_not_found", 404},
      {"HTTP status client error (404 Not Found) for url", "none", "target_http", "target_not_found", 404},
      {"Notification request failed with HTTP 403", "none", "target_auth", "target_forbidden", 403},
      {"Notification request failed with HTTP 401", "none", "target_auth", "target_unauthorized", 401},
      {"Notification request failed with HTTP 407", "none", "proxy_auth", "proxy_auth_required", 407},
      {"Notification request failed with HTTP 429 timeout", "none", "target_http", "target_rate_limited", 429},
      {"Notification request failed with HTTP 503", "none", "target_http", "target_server_error", 503},
      {"Notification request failed with HTTP 302", "none", "target_http", "target_http_error", 302},
      {"HTTP 40 then status 4000", "none", "target_http", "target_bad_request", 400},
      {"http  and nothing", "none", "target_send", "send_failed", {}},
      {"request timed out via proxy", "custom", "proxy_tunnel", "network_timeout", {}},
      {"request timed out", "custom", "target_connect", "network_timeout", {}},
      {"request timed out", "Custom", "target_connect", "network_timeout", {}},
      {"dns error: could not resolve host", "none", "target_dns", "dns_resolution_failed", {}},
      {"connection refused", "custom", "proxy_connect", "connection_refused", {}},
      {"connection refused", "none", "target_connect", "connection_refused", {}},
      {"tls error: unexpected eof during handshake", "custom", "proxy_tunnel", "proxy_tls_eof", {}},
      {"TLS EOF", "none", "target_tls", "tls_eof_handshake", {}},
      {"proxy error: proxy handshake failed", "none", "proxy_connect", "proxy_connect_failed", {}},
      {"invalid peer certificate: UnknownIssuer", "none", "target_tls", "tls_handshake_failed", {}},
      {"expected value at line 1 column 1", "none", "config_validate", "config_parse_error", {}},
      {"\u8BA4\u8BC1\u5931\u8D25", "none", "target_response", "non_english_error", {}},
  };
  for (const Case& c : cases) {
    const auto result = classify_notification_test_failure(c.text, c.mode);
    EXPECT_EQ(result.stage, c.stage) << c.text;
    EXPECT_EQ(result.reason_code, c.reason) << c.text;
    EXPECT_EQ(result.http_status, c.status) << c.text;
  }
  EXPECT_EQ(classify_notification_test_failure("request timed out", "custom").message.substr(0, 27),
            "Proxy endpoint is reachable");
  EXPECT_EQ(classify_notification_test_failure("request timed out", "Custom").message,
            "Network timeout occurred. Verify remote endpoint reachability.");
  EXPECT_EQ(classify_notification_test_failure(" \n ", "none").message, "Notification send failed: ");
  EXPECT_EQ(classify_notification_test_failure("  boom  ", "none").message, "Notification send failed: boom");
}

TEST(NotificationTraceTest, LinesAndSummaries) {
  // Milliseconds are cut, not rounded: 1,234.9 ms reads 1234 while the push itself takes under
  // 0.1 ms; a loaded machine may take longer, and the line may then read what truly elapsed.
  using std::chrono::duration_cast, std::chrono::milliseconds;
  const auto before = NotificationTrace::Clock::now();
  NotificationTrace trace(before - std::chrono::microseconds(1'234'900));
  trace.push("late");
  const auto cut =
      duration_cast<milliseconds>(NotificationTrace::Clock::now() - before + std::chrono::microseconds(1'234'900))
          .count();
  const std::string& line = trace.lines().at(0);
  ASSERT_TRUE(line.ends_with(" ms | late")) << line;
  const long long shown = std::stoll(line);
  EXPECT_GE(shown, 1234) << line;
  EXPECT_LE(shown, cut) << line;

  std::vector<std::string> entries;
  for (int i = 0; i < 50; ++i) entries.push_back("e" + std::to_string(i));
  std::string first48;
  for (int i = 0; i < 48; ++i) first48 += (i ? " || e" : "e") + std::to_string(i);
  EXPECT_EQ(summarize_trace_entries(entries, 48), first48 + " || ... +2 more");
  EXPECT_EQ(summarize_trace_entries({}, 48), "-");
  EXPECT_EQ(summarize_trace_entries({"a", "b"}, 2), "a || b");
  EXPECT_EQ(summarize_trace_entries({"a", "b", "c"}, 0), "... +3 more");
}

TEST(ProbeTargetsTest, OriginsHostsAndPorts) {
  const std::pair<const char*, const char*> origins[] = {
      {"https://Hooks.Example:8443/services/T0KEN?x=1", "https://hooks.example:8443"},
      {"https://user:pw@hooks.example:443/p", "https://hooks.example"},
      {"http://[::1]:81/x", "http://[::1]:81"},
      {"not a url https//h/T0KEN", "(invalid URL)"},
  };
  for (const auto& [url, origin] : origins) EXPECT_EQ(render_probe_origin(url), origin);

  using HostPort = std::optional<std::pair<std::string, std::uint16_t>>;
  const std::pair<const char*, HostPort> targets[] = {
      {"http://a.example/x", HostPort{{"a.example", 80}}},
      {"https://a.example", HostPort{{"a.example", 443}}},
      {"gopher://a.example", HostPort{{"a.example", 443}}},
      {"wss://a.example:9/x", HostPort{{"a.example", 9}}},
      {"mailto:ops@a.example", HostPort{}},
  };
  for (const auto& [url, target] : targets) EXPECT_EQ(extract_probe_host_port(url), target) << url;

  const notify::ScopedNotifyTransport transport(notify::NotifyTransport{.telegram_origin = "https://tg.test"});
  auto probe = [](std::string method, std::string config) {
    return extract_notification_probe_url({.method = std::move(method), .config = std::move(config)});
  };
  EXPECT_EQ(probe("telegram", "not json"), "https://tg.test");
  EXPECT_EQ(probe("webhook", R"({"url":"  https://h.example/x  "})"), "https://h.example/x");
  for (const char* config : {"not json", "{}", R"({"url":5})", R"({"url":"  "})"})
    EXPECT_EQ(probe("webhook", config), std::nullopt) << config;
  EXPECT_EQ(probe("email", R"({"to":"a@b.io"})"), std::nullopt);
}

}  // namespace
}  // namespace veydrin::notifications
