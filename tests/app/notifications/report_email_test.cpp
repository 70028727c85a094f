// The report e-mail request against two fake TLS services used as routes.
#include "app/notifications/report_email.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app/store/unix_time.h"
#include "core/env/environment.h"
#include "core/notify/notify_transport.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/fake_proxy.h"

namespace veydrin::notifications {
namespace {

namespace vt = veydrin::testing;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

std::vector<WastedResource> findings(std::size_t count, double cost) {
  std::vector<WastedResource> out;
  for (std::size_t i = 0; i < count; ++i)
    out.push_back({.id = "i-" + std::to_string(i),
                   .provider = "AWS",
                   .region = "us-east-1",
                   .resource_type = "EBS",
                   .details = "d",
                   .estimated_monthly_cost = cost,
                   .action_type = "DELETE"});
  return out;
}

struct ReportEmailTest : ::testing::Test {
  ReportEmailTest() { clear_first_party_route_cooldowns(); }
  ~ReportEmailTest() override { clear_first_party_route_cooldowns(); }

  vt::FakeHttpServer first{vt::FakeHttpServer::Options{.tls = true}};
  vt::FakeHttpServer second{vt::FakeHttpServer::Options{.tls = true}};
  vt::TempDir dir;
  store::FixedClock clock{1'760'000'000};
  std::string ca_bundle = [this] {
    // Both fakes made their own CA: the client trusts the two of them.
    auto path = dir / "cas.pem";
    std::ofstream out(path);
    for (auto* server : {&first, &second}) {
      std::ifstream in(server->ca_file());
      out << in.rdbuf();
    }
    return path.string();
  }();
  notify::ScopedNotifyTransport transport{notify::NotifyTransport{
      .report_routes = {first.base_url(), second.base_url()}, .extra_ca_file = ca_bundle, .report_limits = {10s, 10s}}};

  std::string error_of(const std::vector<std::string>& to, const std::vector<WastedResource>& items = {}) {
    try {
      send_scan_report_email(to, "scan-history-7", items, net::Route::direct());
    } catch (const std::exception& failure) {
      return failure.what();
    }
    return "sent";
  }
};

TEST_F(ReportEmailTest, PayloadCountsEveryFindingAndListsFifty) {
  first.on("POST", "/api/send-scan-report", vt::FakeResponse::text(204, ""));
  EXPECT_EQ(error_of({" ops@example.com ", "  ", "ops@example.com"}, findings(120, 10.25)), "sent");
  const auto request = first.requests().at(0);
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  const std::string row = R"({"action_type":"DELETE","details":"d","estimated_monthly_cost":10.25,"provider":"AWS",)"
                          R"("region":"us-east-1","resource_type":"EBS"})";
  std::string rows;
  for (int i = 0; i < 50; ++i) rows += (i ? "," : "") + row;
  EXPECT_EQ(request.body, R"({"findings":[)" + rows +
                              R"(],"resources_found":120,"scan_id":"scan-history-7","summary":"Scheduled scan )"
                              R"(scan-history-7 completed with 120 findings and $1230.00/mo potential savings.",)"
                              R"("to":["ops@example.com","ops@example.com"],"total_savings":1230.0})");
  EXPECT_EQ(build_scan_report_payload({"a@b.io"}, "s", {}),
            R"({"findings":[],"resources_found":0,"scan_id":"s","summary":"Scheduled scan s completed with 0 )"
            R"(findings and $0.00/mo potential savings.","to":["a@b.io"],"total_savings":0.0})");
  EXPECT_THAT(build_scan_report_payload({"a@b.io"}, "s", findings(1, 1234.567)),
              HasSubstr(R"(and $1234.57/mo potential savings.","to":["a@b.io"],"total_savings":1234.567})"));
  EXPECT_EQ(second.request_count(), 0u);
}

TEST_F(ReportEmailTest, FailoverCooldownAndFinalAnswers) {
  first.on("POST", "*", vt::FakeResponse::text(503, "busy"));
  second.on("POST", "*", vt::FakeResponse::text(503, "down\n\n  for  maintenance"));
  EXPECT_EQ(error_of({"a@b.io"}), "Report API returned 503 Service Unavailable: down for maintenance");
  EXPECT_EQ(first.request_count(), 1u);
  // The first route rests, so the next request starts with the second.
  EXPECT_EQ(ordered_first_party_api_bases(), (std::vector<std::string>{second.base_url(), first.base_url()}));
  clock.set(1'760'000'000 + kRouteCooldownSeconds);
  EXPECT_EQ(ordered_first_party_api_bases(), (std::vector<std::string>{first.base_url(), second.base_url()}));

  first.on("POST", "*", vt::FakeResponse::text(400, "bad"));
  second.clear_requests();
  EXPECT_EQ(error_of({"a@b.io"}), "Report API returned 400 Bad Request: bad");
  EXPECT_EQ(second.request_count(), 0u);
}

TEST_F(ReportEmailTest, NetworkFailuresAndNothingToSend) {
  EXPECT_EQ(error_of({" ", ""}), "No valid report recipients provided");
  EXPECT_EQ(first.request_count(), 0u);
  const std::string closed = "https://127.0.0.1:" + std::to_string(vt::closed_local_port());
  {
    notify::ScopedNotifyTransport only_closed(notify::NotifyTransport{.report_routes = {closed}});
    EXPECT_THAT(
        error_of({"a@b.io"}),
        HasSubstr("Failed to call report API: All first-party API routes failed: " + closed + " => network error: "));
    EXPECT_EQ(ordered_first_party_api_bases(), std::vector<std::string>{closed});
  }
  // A route that never answers is given up at its limit, and the next one is asked: a limit
  // short enough for the test, long enough for a handshake on a loaded machine.
  notify::ScopedNotifyTransport short_limits(notify::NotifyTransport{
      .report_routes = {first.base_url(), second.base_url()}, .extra_ca_file = ca_bundle, .report_limits = {4s, 4s}});
  vt::FakeResponse stalled;
  stalled.stall = true;
  first.on("POST", "*", stalled);
  second.on("POST", "*", vt::FakeResponse::text(200, ""));
  EXPECT_EQ(error_of({"a@b.io"}), "sent");
}

// A usable route may carry the relay's key in its path or query; the failure text names each
// route by its origin only.
TEST_F(ReportEmailTest, FailedRoutesAreNamedByTheirOriginOnly) {
  const std::string closed = "https://127.0.0.1:" + std::to_string(vt::closed_local_port());
  first.on("POST", "*", vt::FakeResponse::text(503, "busy"));
  notify::ScopedNotifyTransport keyed(notify::NotifyTransport{
      .report_routes = {first.base_url() + "/relay/k3y?key=s3cret", closed + "/relay?key=s3cret"},
      .extra_ca_file = ca_bundle});
  const std::string failure = error_of({"a@b.io"});
  EXPECT_THAT(failure, ::testing::StartsWith("Failed to call report API: All first-party API routes failed: " +
                                             first.base_url() + " => HTTP 503 | " + closed + " => network error: "));
  EXPECT_EQ(failure.find("s3cret"), std::string::npos) << failure;
  EXPECT_EQ(failure.find("k3y"), std::string::npos) << failure;
  EXPECT_EQ(first.request_count(), 1u);
}

TEST_F(ReportEmailTest, RoutesComeFromTheVariableAndMustBeHttps) {
  notify::ScopedNotifyTransport unset(notify::NotifyTransport{});
  env::process_environment().set("VDN_REPORT_API_ROUTES", "http://127.0.0.1:1, https://r1.example  https://r2.example");
  EXPECT_EQ(notify::configured_report_routes(), (std::vector<std::string>{"https://r1.example", "https://r2.example"}));
  // A plain-http route is never called, and the failure names it by its origin only.
  env::process_environment().set("VDN_REPORT_API_ROUTES", "http://127.0.0.1:1/relay?key=k");
  EXPECT_EQ(error_of({"a@b.io"}),
            "Failed to call report API: All first-party API routes failed: "
            "http://127.0.0.1:1 => not used: only https routes carry the report");
  env::process_environment().unset("VDN_REPORT_API_ROUTES");
  EXPECT_EQ(error_of({"a@b.io"}), "Failed to call report API: All first-party API routes failed: ");
}

TEST(ReportRoutes, HttpsEntriesAreUsedAndTheOthersNamedByOrigin) {
  const auto routes = notify::read_report_routes(
      " https://r1.example,http://relay.example:8080/p?token=t ftp://x  https://r2.example\n");
  EXPECT_EQ(routes.usable, (std::vector<std::string>{"https://r1.example", "https://r2.example"}));
  EXPECT_EQ(routes.refused,
            (std::vector<std::string>{"http://relay.example:8080", "an entry that is no http or https address"}));
}

}  // namespace
}  // namespace veydrin::notifications
