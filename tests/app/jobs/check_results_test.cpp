#include "app/jobs/check_results.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "app/base/runtime.h"
#include "core/json/value.h"
#include "core/net/http_client.h"
#include "tests/app/shell/shell_test_env.h"
#include "tests/app/store/store_fixture.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::jobs {
namespace {

WastedResource finding(const char* id) { return {id, "AWS", "us-east-1", "EBS Volume", "d", 1.0}; }

struct CheckResults : store::testing::StoreTest {
  void SetUp() override {
    pool.emplace(open());
    env::process_environment().set("VDN_LOG_PATH", log_file.string());
  }
  void TearDown() override { EXPECT_TRUE(wait_for_scan_error_events()); }

  std::string log() { return veydrin::testing::read_text(log_file); }
  std::string last_event_details() {
    return text(
        "SELECT details AS v FROM audit_logs WHERE action = 'TELEMETRY' AND target = 'app_scan_error' "
        "ORDER BY id DESC LIMIT 1");
  }
  void record(const std::string& error, const FailureContext& context) {
    record_scan_rule_failure(error, context, FailureSink{*pool, runtime});
    ASSERT_TRUE(wait_for_scan_error_events());
  }

  veydrin::testing::ShellTestEnv shell_env;
  std::filesystem::path log_file = shell_env / "vdn.log";
  base::Runtime runtime{1, 2};
  std::optional<store::StorePool> pool;
  FailureContext alibaba{"alibaba", "Alibaba Cloud", "Main", "ecs_disk_orphan", "ecs:DescribeDisks", "none", ""};
};

TEST_F(CheckResults, CountersAndFindings) {
  ScanTotals totals;
  collect_scan_result(totals, [] { return std::vector<WastedResource>{}; });
  collect_scan_result(totals, [] { return std::vector<WastedResource>{finding("a"), finding("b")}; });
  collect_scan_result(totals, []() -> std::vector<WastedResource> { throw std::runtime_error("boom\n  twice"); });
  collect_scan_result_detailed(
      totals, [] { return std::vector<WastedResource>{finding("c")}; }, alibaba, FailureSink{*pool, runtime});
  collect_scan_result_detailed(
      totals, []() -> std::vector<WastedResource> { throw std::runtime_error("connection refused"); }, alibaba,
      FailureSink{*pool, runtime});
  ASSERT_TRUE(wait_for_scan_error_events());

  EXPECT_EQ(totals.attempted, 5u);
  EXPECT_EQ(totals.succeeded, 3u);
  EXPECT_EQ(totals.failed, 2u);
  ASSERT_EQ(totals.findings.size(), 3u);
  EXPECT_EQ(totals.findings[2].id, "c");
  const std::string text = log();
  EXPECT_NE(text.find("] scan check failed: boom twice\n"), std::string::npos) << text;
  // The detailed form writes only the rule failure line.
  EXPECT_EQ(text.find("scan check failed: connection refused"), std::string::npos);
  EXPECT_NE(text.find("scan rule failed: provider=alibaba"), std::string::npos);
}

// A check that could not judge everything it saw fails, reports why, and keeps what it judged.
TEST_F(CheckResults, SomethingUnjudgedFailsTheCheckAndKeepsItsFindings) {
  struct Case {
    std::vector<Unjudged> unjudged;
    const char* text;
  };
  const Case cases[] = {
      {{{1, "HTTP 403 AccessDenied", "i-1 CPUUtilization"}},
       "1 resource(s) could not be checked: i-1 CPUUtilization: HTTP 403 AccessDenied"},
      {{{2, "refused", "nb-1 configs"}, {1, "error in answer", ""}},
       "3 resource(s) could not be checked: nb-1 configs: refused; error in answer"},
      {{{1, "refused", "b-1 lifecycle"}, {std::nullopt, "the listing stopped at its page bound", "volumes"}},
       "could not be checked: b-1 lifecycle: refused; volumes: the listing stopped at its page bound"},
  };
  for (const auto& c : cases) {
    ScanTotals totals;
    collect_scan_result_detailed(
        totals,
        [&] {
          return CheckResult{{finding("judged")}, c.unjudged};
        },
        alibaba, FailureSink{*pool, runtime});
    ASSERT_TRUE(wait_for_scan_error_events());
    EXPECT_EQ(totals.attempted, 1u);
    EXPECT_EQ(totals.succeeded, 0u);
    EXPECT_EQ(totals.failed, 1u);
    ASSERT_EQ(totals.findings.size(), 1u);
    EXPECT_EQ(totals.findings[0].id, "judged");
    EXPECT_EQ(unjudged_text(c.unjudged), c.text);
    EXPECT_NE(log().find(std::string("raw=\"") + c.text + "\""), std::string::npos) << log();
  }
}

TEST_F(CheckResults, LongErrorIsCutInTheLineAndTheEvent) {
  std::string error;
  for (int i = 0; i < 150; ++i) error += "abcdefghi ";  // 1,500 characters
  const auto trace = describe_scan_rule_failure(error, alibaba);
  const auto event = json::parse(trace.event_json);
  const std::string collapsed = error.substr(0, 1499);
  EXPECT_EQ(event["raw_error"], collapsed.substr(0, 1000) + "...");
  EXPECT_EQ(event["stage"], "provider_request");
  EXPECT_EQ(event["reason_code"], "request_failed");
  EXPECT_EQ(event["detail"], "Provider request failed: " + collapsed.substr(0, 1000) + "...");
  EXPECT_EQ(event["provider"], "alibaba");
  EXPECT_EQ(event["proxy_endpoint"], "-");
  EXPECT_TRUE(event["error"].get<std::string>().starts_with(
      "Alibaba Cloud connection failed. Stage: provider_request | Reason: request_failed | Proxy: none / - | "));
  EXPECT_NE(trace.line.find(" detail=\"Provider request failed: " + collapsed.substr(0, 195) + "...\" raw=\"" +
                            collapsed.substr(0, 420) + "...\""),
            std::string::npos)
      << trace.line;

  record(error, alibaba);
  EXPECT_NE(log().find(trace.line), std::string::npos);
  const std::string details = last_event_details();
  EXPECT_TRUE(details.starts_with(R"({"account":"Main","api":"ecs:DescribeDisks","detail":"Provider request failed: )"))
      << details;
  EXPECT_EQ(details.size(), 243u);  // 240 characters and "..."
}

TEST_F(CheckResults, LineBreaksAndQuotesStayOnOneLine) {
  const FailureContext custom{
      "aws", "AWS", "Dev\nforged", "ip", "ec2:DescribeAddresses", "custom", "http://user:secret@proxy.local:3128/path"};
  record("  AccessDenied: \"User\" is\n\tnot authorized  ", custom);
  const std::string text = log();
  EXPECT_NE(text.find("scan rule failed: provider=aws account=Dev\\nforged res_type=ip api=ec2:DescribeAddresses "
                      "stage=provider_auth reason=access_denied proxy_mode=custom proxy=http://proxy.local:3128 "
                      "detail=\"Credentials are valid but missing required permissions for this API call.\" "
                      "raw=\"AccessDenied: \"User\" is not authorized\"\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("secret"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_NE(last_event_details().find(R"("api":"ec2:DescribeAddresses","detail":"Credentials are valid)"),
            std::string::npos);
}

TEST_F(CheckResults, ProxyEndpointOnlyForACustomProxyWithAUrl) {
  struct Case {
    const char* mode;
    const char* url;
    const char* endpoint;
  } cases[] = {{"custom", "   ", "-"},
               {"system", "http://p:1", "-"},
               {"Custom", "http://p:1", "-"},
               {"custom", "socks5://u:pw@p:1080", "socks5://p:1080"}};
  for (const auto& c : cases) {
    FailureContext context = alibaba;
    context.proxy_mode = c.mode;
    context.proxy_url = c.url;
    EXPECT_EQ(json::parse(describe_scan_rule_failure("x", context).event_json)["proxy_endpoint"], c.endpoint) << c.mode;
  }
  EXPECT_EQ(json::parse(describe_scan_rule_failure("", alibaba).event_json)["detail"], "Provider request failed: ");
}

// A port on 127.0.0.1 that nothing listens on.
int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TEST_F(CheckResults, RealTransportFailuresLandInTheirRows) {
  // A listener that takes connections (the kernel completes them) and never answers.
  int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len);
  veydrin::testing::FakeHttpServer hangs_up({.tls = true, .close_during_handshake = true});

  // Only the silent listener waits out its time limit; the others end on their own, and a long
  // limit keeps a loaded machine from turning them into time-outs.
  constexpr std::chrono::milliseconds waits_out{400}, ends_itself{10'000};
  struct Case {
    std::string url;
    std::chrono::milliseconds total;
    const char* stage;
    const char* reason;
  } cases[] = {
      {"http://127.0.0.1:" + std::to_string(closed_port()) + "/", ends_itself, "target_connect", "connection_refused"},
      {"http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/", waits_out, "target_connect",
       "network_timeout"},
      {hangs_up.base_url() + "/", ends_itself, "target_tls", "tls_eof_handshake"},
  };
  const net::HttpClient client;
  for (const auto& c : cases) {
    std::string error;
    try {
      client.send(
          {.url = c.url, .limits = {.connect = std::max(c.total, std::chrono::milliseconds(2000)), .total = c.total}});
    } catch (const std::exception& e) {
      error = e.what();
    }
    ASSERT_FALSE(error.empty()) << c.url;
    const auto trace = describe_scan_rule_failure(error, alibaba);
    EXPECT_NE(trace.line.find(std::string(" stage=") + c.stage + " reason=" + c.reason + " "), std::string::npos)
        << error;
  }
  ::close(silent);
}

}  // namespace
}  // namespace veydrin::jobs
