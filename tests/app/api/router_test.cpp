// The layer order and the routing rules, over the real route table: the gate before 404/405,
// OPTIONS answered by the cross-origin layer, static segments before parameters, no trailing
// slash, HEAD for GET.
#include "app/api/router.h"

#include <gtest/gtest.h>

#include <set>

#include "app/api/route_table.h"

namespace {

using namespace veydrin;

constexpr std::string_view token = "router-token-0123456789abcdef";

api::ApiRequest request(std::string method, std::string path, bool with_token = true) {
  api::ApiRequest r;
  r.method = std::move(method);
  const std::size_t question = path.find('?');
  r.path = path.substr(0, question);
  if (question != std::string::npos) r.query = path.substr(question + 1);
  if (with_token) r.headers.emplace_back("authorization", "Bearer " + std::string(token));
  r.peer_ip = "127.0.0.1";
  return r;
}

const std::string* header(const api::ApiResponse& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (key == name) return &value;
  }
  return nullptr;
}

struct RouterTest : ::testing::Test {
  api::LocalApiState state = [] {
    api::LocalApiState s;
    s.access_token = std::string(token);
    return s;
  }();
  api::Router router{api::route_table(), state};
};

TEST_F(RouterTest, TableHoldsEveryRouteOnce) {
  const auto rows = api::route_table();
  EXPECT_EQ(rows.size(), 101u);
  std::set<std::pair<std::string_view, std::string_view>> seen;
  for (const auto& row : rows) EXPECT_TRUE(seen.emplace(row.method, row.pattern).second) << row.pattern;
}

struct Case {
  const char* method;
  const char* path;
  bool token;
  int status;
  const char* body;  // exact, or nullptr when not checked
  const char* allow = nullptr;
};

TEST_F(RouterTest, CaseTable) {
  const std::string unauthorized =
      R"({"error":"Missing or invalid bearer token. Use `Authorization: Bearer <api_access_token>`."})";
  const Case cases[] = {
      // The gate answers before the router knows the path or the method.
      {"GET", "/no/such/path", false, 401, unauthorized.c_str()},
      {"DELETE", "/v1/scans", false, 401, unauthorized.c_str()},
      {"GET", "/status/", false, 401, unauthorized.c_str()},
      {"GET", "/v1/scans/", false, 401, unauthorized.c_str()},
      // "/status" exactly passes without a token (its query aside), and so does OPTIONS.
      {"GET", "/status", false, 200, nullptr},
      {"GET", "/status?x=1", false, 200, nullptr},
      {"OPTIONS", "/v1/scans", false, 200, ""},
      {"OPTIONS", "/no/such/path", true, 200, ""},
      // With a token: 404 for unknown paths (trailing slash included), 405 with Allow.
      {"GET", "/no/such/path", true, 404, ""},
      {"GET", "/v1/scans/", true, 404, ""},
      {"GET", "/V1/scans", true, 404, ""},
      {"GET", "/v1//scans", true, 404, ""},
      {"DELETE", "/v1/scans", true, 405, "", "GET,HEAD,POST"},
      // Static segments beat parameters, and a missing method never falls through to one.
      {"GET", "/v1/reports/generate", true, 405, "", "POST"},
      {"GET", "/v1/mcp/tools/reports", true, 200, R"({"result":[],"tool":"list_reports"})"},
      {"GET", "/v1/mcp/tools/reports/r-1", true, 404, R"({"error":"report id not found"})"},
      {"GET", "/v1/reports/r-1/download", true, 404, R"({"error":"report id not found"})"},
      {"GET", "/v1/reports/overview/download", true, 404, ""},
      {"GET", "/v1/cloud-accounts/test", true, 405, "", "POST"},
      {"PATCH", "/v1/cloud-accounts/test", true, 405, "", "POST"},
      {"DELETE", "/v1/proxies/test", true, 405, "", "POST"},
      {"PATCH", "/v1/notifications/channels/test", true, 405, "", "POST"},
      // The parameter route: its body reader answers (no JSON content type).
      {"PATCH", "/v1/notifications/channels/c-1", true, 415, nullptr},
      // HEAD reaches the GET route of the path.
      {"HEAD", "/v1/mcp/tools/reports", true, 200, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + (c.token ? " (token)" : ""));
    const api::ApiResponse response = router.answer(request(c.method, c.path, c.token));
    EXPECT_EQ(response.status, c.status);
    if (c.body) {
      EXPECT_EQ(response.body, c.body);
    }
    if (c.allow) {
      ASSERT_NE(header(response, "allow"), nullptr);
      EXPECT_EQ(*header(response, "allow"), c.allow);
    }
    // Every answer, refusals included, carries the cross-origin headers.
    ASSERT_NE(header(response, "access-control-allow-origin"), nullptr);
    EXPECT_EQ(*header(response, "access-control-allow-origin"), "*");
  }
}

TEST_F(RouterTest, PreflightAllowsEverythingAndIsNeverCounted) {
  for (int i = 0; i < 40; ++i) router.answer(request("OPTIONS", "/v1/scans", false));
  const auto response = router.answer(request("OPTIONS", "/v1/scans", false));
  EXPECT_EQ(*header(response, "access-control-allow-methods"), "*");
  EXPECT_EQ(*header(response, "access-control-allow-headers"), "*");
  EXPECT_EQ(state.auth_failures->failures_of("127.0.0.1"), 0u);
}

// Parameters are handed over percent-decoded; a malformed escape is refused in plain text.
TEST(RouterParams, DecodedOrRefused) {
  static constexpr api::RouteRow rows[] = {
      {"GET", "/items/:item_id",
       [](const api::RouteContext& c) { return api::ApiResponse{.body = c.params["item_id"]}; }},
      {"GET", "/items/:item_id/parts",
       [](const api::RouteContext& c) { return api::ApiResponse{.body = "parts of " + c.params["item_id"]}; }},
  };
  api::LocalApiState state;
  state.access_token = std::string(token);
  api::Router router(rows, state);
  const struct {
    const char* path;
    int status;
    const char* body;
  } cases[] = {
      {"/items/a%20b", 200, "a b"}, {"/items/a+b", 200, "a+b"},
      {"/items/%2F", 200, "/"},     {"/items/x/parts", 200, "parts of x"},
      {"/items/%zz", 400, nullptr}, {"/items/%e2%82", 400, nullptr},
      {"/items/%", 400, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto response = router.answer(request("GET", c.path));
    EXPECT_EQ(response.status, c.status);
    if (c.body) {
      EXPECT_EQ(response.body, c.body);
    }
    if (c.status == 400) {
      EXPECT_EQ(response.content_type, "text/plain; charset=utf-8");
    }
  }
  const auto head = router.answer(request("HEAD", "/items/abc"));
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.omit_body);
  EXPECT_EQ(head.body, "abc");  // kept for the length; the transports send none of it
}

}  // namespace
