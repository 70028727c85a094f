// How the API describes itself: the route table's document columns against the lists the API
// publishes, the documents against golden files written by hand, and the OpenAPI document
// checked by an independent validator over HTTP and HTTPS, also on an IPv6 host.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <ctime>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/api/route_table.h"
#include "core/json/value.h"
#include "tests/app/api/api_test_server.h"
#include "tests/support/child_process.h"
#include "tests/support/product_figures.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;

constexpr std::string_view token = "documents-token-0123456789abcdef";

// A golden file without the white space between its tokens: the bytes a compact writer gives.
std::string golden(std::string_view name) {
  std::ifstream in(std::string(VEYDRIN_API_GOLDEN_DIR) + "/" + std::string(name));
  std::stringstream text;
  text << in.rdbuf();
  std::string out;
  bool in_string = false;
  bool escaped = false;
  for (char c : text.str()) {
    if (in_string) {
      out += c;
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
      out += c;
    } else if (c != ' ' && c != '\n') {
      out += c;
    }
  }
  return out;
}

api::LocalApiState state_of(std::string host, std::uint16_t port, bool tls) {
  api::LocalApiState state;
  state.access_token = std::string(token);
  state.app_version = "3.1.1";
  state.bind_host = std::move(host);
  state.port = port;
  state.tls_enabled = tls;
  return state;
}

api::ApiResponse get(const api::Router& router, std::string path,
                     std::optional<std::string> bearer = std::string(token)) {
  api::ApiRequest request;
  request.method = "GET";
  const std::size_t question = path.find('?');
  request.path = path.substr(0, question);
  if (question != std::string::npos) request.query = path.substr(question + 1);
  if (bearer) request.headers.emplace_back("authorization", "Bearer " + *bearer);
  request.peer_ip = "127.0.0.1";
  return router.answer(request);
}

struct DocumentsTest : ::testing::Test {
  api::Router router{api::route_table(), state_of("0.0.0.0", 9123, true)};
};

TEST_F(DocumentsTest, ConstantDocumentsAreTheGoldenBytesOnEveryCall) {
  for (const auto& [path, file] : {std::pair{"/v1/meta/error-model", "error_model.json"},
                                   {"/v1/meta/compatibility", "compatibility.json"},
                                   {"/v1/events/types", "event_types.json"},
                                   {"/v1/mcp/capabilities", "mcp_capabilities.json"},
                                   {"/v1/openapi.json", "openapi.json"},
                                   {"/status", "status.json"}}) {
    const auto first = get(router, path);
    EXPECT_EQ(first.status, 200) << path;
    EXPECT_EQ(first.content_type, "application/json") << path;
    EXPECT_EQ(first.body, golden(file)) << path;
    EXPECT_EQ(get(router, std::string(path) + "?x=1&x=2").body, first.body) << path;
  }
}

TEST_F(DocumentsTest, DocumentsOtherThanStatusNeedTheToken) {
  for (const char* path : {"/v1/openapi.json", "/v1/meta/capabilities", "/v1/meta/error-model",
                           "/v1/meta/compatibility", "/v1/events/types", "/v1/mcp/capabilities"}) {
    EXPECT_EQ(get(router, path, std::nullopt).status, 401) << path;
  }
}

TEST_F(DocumentsTest, CapabilitiesAreTheGroupsOfTheTableAtTheTimeOfTheRequest) {
  const auto answer = get(router, "/v1/meta/capabilities");
  ASSERT_EQ(answer.status, 200);
  std::smatch generated;
  ASSERT_TRUE(std::regex_search(answer.body, generated, std::regex(R"("generated_at":(\d+),)")));
  std::int64_t seconds = 0;
  const std::string digits = generated[1];
  std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(std::time(nullptr)), 5);
  EXPECT_EQ(std::regex_replace(answer.body, std::regex(R"("generated_at":\d+,)"), R"("generated_at":0,)"),
            golden("capabilities.json"));
}

TEST(StatusDocument, TellsTheAddressInUseToAnyCaller) {
  struct Case {
    std::string host;
    std::uint16_t port;
    bool tls;
    std::string base_url;
  };
  for (const Case& c :
       {Case{"127.0.0.1", 9123, false, "http://127.0.0.1:9123"}, Case{"::1", 9300, true, "https://::1:9300"}}) {
    const api::LocalApiState state = state_of(c.host, c.port, c.tls);
    const api::Router router(api::route_table(), state);
    for (std::optional<std::string> bearer : {std::optional<std::string>(), std::optional<std::string>("wrong")}) {
      for (int i = 0; i < 40; ++i) ASSERT_EQ(get(router, "/status", bearer).status, 200);
    }
    const json::Value status = json::parse(get(router, "/status").body);
    EXPECT_EQ(status["base_url"], c.base_url);
    EXPECT_EQ(status["listen_host"], c.host);
    EXPECT_EQ(status["listen_port"], c.port);
    EXPECT_EQ(status["tls_enabled"], c.tls);
    EXPECT_EQ(status["self_signed_tls"], c.tls);
    EXPECT_EQ(status["transport"], c.tls ? "https" : "http");
    EXPECT_EQ(state.auth_failures->failures_of("127.0.0.1"), 0u);
  }
}

TEST_F(DocumentsTest, OpenApiServerAddressKeepsTheHostAsHeld) {
  const api::Router plain(api::route_table(), state_of("::1", 9300, false));
  const json::Value document = json::parse(get(plain, "/v1/openapi.json").body);
  EXPECT_EQ(document["servers"], json::parse(R"([{"url":"http://::1:9300"}])"));
  std::size_t operations = 0;
  for (const auto& [path, item] : document["paths"].items()) {
    for (const auto& [method, operation] : item.items()) operations += method != "parameters";
  }
  EXPECT_EQ(document["paths"].size(), veydrin::testing::figures::kApiPaths);
  EXPECT_EQ(operations, veydrin::testing::figures::kApiOperations);
}

// The document as the running server serves it, read by Python and checked by the validator.
TEST(OpenApiValidator, AcceptsTheServedDocument) {
  if (vt::run_program({"python3", "-c", "import openapi_spec_validator"}).exit_code != 0) {
    GTEST_SKIP() << "skipped: openapi-spec-validator not installed";
  }
  const char* script = R"(
import json, ssl, sys, urllib.request
from openapi_spec_validator import validate
url, cafile, token = sys.argv[1], sys.argv[2], sys.argv[3]
context = ssl.create_default_context(cafile=cafile) if cafile else None
request = urllib.request.Request(url, headers={"Authorization": "Bearer " + token})
document = json.load(urllib.request.urlopen(request, context=context, timeout=10))
validate(document)
print(document["servers"][0]["url"], len(document["paths"]))
)";
  struct Case {
    bool tls;
    std::string host;
    std::string url_host;
  };
  for (const Case& c : {Case{false, "127.0.0.1", "127.0.0.1"}, Case{true, "127.0.0.1", "localhost"},
                        Case{false, "::1", "[::1]"}, Case{true, "::1", "[::1]"}}) {
    vt::ApiTestServer server(vt::ApiTestServer::Options{.tls = c.tls, .bind_host = c.host});
    ASSERT_TRUE(server.started()) << c.host;
    const std::string scheme = c.tls ? "https" : "http";
    const auto run =
        vt::run_program({"python3", "-c", script,
                         scheme + "://" + c.url_host + ":" + std::to_string(server.port()) + "/v1/openapi.json",
                         c.tls ? server.cert_file().string() : "", std::string(vt::api_test_token)});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, scheme + "://" + c.host + ":" + std::to_string(server.state().port) + " 58\n") << run.err;
  }
}

std::string route_text(const api::RouteRow& row) { return std::string(row.method) + " " + std::string(row.pattern); }

TEST(RouteTableDocumentColumns, OperationsLeftOutOfTheOpenApiDocument) {
  const std::set<std::string> left_out = {
      "POST /scan",
      "POST /api/scan",
      "GET /v1/accounts",
      "GET /v1/cloud-accounts",
      "POST /v1/cloud-accounts",
      "GET /v1/cloud-accounts/:account_id",
      "PATCH /v1/cloud-accounts/:account_id",
      "DELETE /v1/cloud-accounts/:account_id",
      "POST /v1/cloud-accounts/test",
      "GET /v1/proxies",
      "POST /v1/proxies",
      "GET /v1/proxies/:proxy_id",
      "PATCH /v1/proxies/:proxy_id",
      "DELETE /v1/proxies/:proxy_id",
      "POST /v1/proxies/test",
      "GET /v1/notifications/channels",
      "POST /v1/notifications/channels",
      "PATCH /v1/notifications/channels/:channel_id",
      "DELETE /v1/notifications/channels/:channel_id",
      "POST /v1/notifications/channels/test",
      "GET /v1/notifications/policy",
      "PATCH /v1/notifications/policy",
      "GET /v1/schedules",
      "POST /v1/schedules",
      "GET /v1/schedules/:schedule_id",
      "DELETE /v1/schedules/:schedule_id",
      "POST /v1/schedules/:schedule_id/run-now",
      "GET /v1/findings/lifecycle",
      "GET /v1/findings/lifecycle/summary",
      "PATCH /v1/findings/:resource_id/lifecycle",
      "GET /v1/finding-owners",
      "POST /v1/finding-owners",
      "POST /v1/finding-owners/:owner_id/deactivate",
      "GET /v1/org-units",
      "POST /v1/org-units",
      "GET /v1/reports/org-lifecycle-summary",
  };
  std::set<std::string> undescribed;
  std::size_t described = 0;
  for (const auto& row : api::route_table()) {
    if (row.summary.empty()) {
      undescribed.insert(route_text(row));
    } else {
      ++described;
    }
  }
  EXPECT_EQ(undescribed, left_out);
  EXPECT_EQ(described, 65u);
}

TEST(RouteTableDocumentColumns, CapabilityGroupsCoverNinetyRoutes) {
  const std::map<std::string_view, std::size_t> expected_sizes = {
      {"meta", 5},     {"scan", 5},          {"findings", 6},   {"handoff", 3},
      {"reports", 10}, {"events", 2},        {"webhooks", 4},   {"mcp", 10},
      {"accounts", 1}, {"kubernetes", 10},   {"ai_runtime", 4}, {"cloud_accounts", 6},
      {"proxies", 6},  {"notifications", 7}, {"settings", 6},   {"schedules", 5},
  };
  std::map<std::string_view, std::size_t> sizes;
  std::set<std::string> ungrouped;
  for (const auto& group : api::capability_groups()) sizes[group.name] = 0;
  for (const auto& row : api::route_table()) {
    if (row.group == api::CapabilityGroup::none) {
      ungrouped.insert(route_text(row));
      continue;
    }
    for (const auto& group : api::capability_groups()) {
      if (group.group == row.group) ++sizes[group.name];
    }
  }
  EXPECT_EQ(sizes, expected_sizes);
  EXPECT_EQ(ungrouped,
            (std::set<std::string>{"POST /scan", "POST /api/scan", "GET /v1/findings/lifecycle",
                                   "GET /v1/findings/lifecycle/summary", "PATCH /v1/findings/:resource_id/lifecycle",
                                   "GET /v1/finding-owners", "POST /v1/finding-owners",
                                   "POST /v1/finding-owners/:owner_id/deactivate", "GET /v1/org-units",
                                   "POST /v1/org-units", "GET /v1/reports/org-lifecycle-summary"}));
}

}  // namespace
