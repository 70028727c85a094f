// The agent tools on the real server over seeded history rows and generated report files: each
// success is the operation's value in {"result", "tool"} with keys in byte order at every level,
// and each failure is the operation's own answer, byte for byte.
#include "app/api/agent_tool_routes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/api/route_table.h"
#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/store/sqlite.h"
#include "core/json/value.h"
#include "tests/app/api/api_test_server.h"
#include "tests/support/product_figures.h"

namespace {

using namespace veydrin;
namespace vt = veydrin::testing;
using ::testing::ElementsAre;
using ::testing::StartsWith;

struct AgentToolsTest : ::testing::Test {
  vt::ApiTestServer server;
  store::StorePool pool = base::open_store(server.data_dir() / "vdn_pro.db");

  net::Response call(std::string method, std::string_view path, std::string body = {}) {
    return server.send(std::move(method), path, std::move(body), vt::api_json_headers);
  }

  // One completed scan with two Kubernetes findings and one other.
  void seed_history() {
    const std::string now = std::to_string(base::now_unix_ts() - 60);
    pool.acquire()->exec(
        ("INSERT INTO scan_history (id, scanned_at, total_waste, resource_count, status, results_json, scan_meta) "
         "VALUES (1, " +
         now +
         R"j(, 20.5, 3, 'completed', '[)j"
         R"j({"id":"prod/pool-a","provider":"aws","region":"us-east-1","resource_type":"K8s NodeGroup (EKS)",)j"
         R"j("details":"","estimated_monthly_cost":12.5,"action_type":"RIGHTSIZE"},)j"
         R"j({"id":"pv-1","provider":"aws","region":"r","resource_type":"K8s Orphan PV (EKS)",)j"
         R"j("details":"in cluster blue","estimated_monthly_cost":3,"action_type":"DELETE"},)j"
         R"j({"id":"vol-1","provider":"aws","region":"r","resource_type":"EBS Volume",)j"
         R"j("details":"","estimated_monthly_cost":5,"action_type":"DELETE"}]', NULL))j")
            .c_str());
  }
};

std::string without_generated_at(std::string text) {
  json::Value value = json::parse(text);
  if (value.contains("result")) value = value["result"];
  value.erase("generated_at");
  return json::dump(value);
}

TEST_F(AgentToolsTest, EveryListedToolIsARouteOfTheTable) {
  const json::Value document = json::parse(call("GET", "/v1/mcp/capabilities").body);
  ASSERT_EQ(document["tools"].size(), veydrin::testing::figures::kAgentTools);
  for (const auto& tool : document["tools"]) {
    const std::string route = tool["route"];
    bool found = false;
    for (const auto& row : api::route_table()) {
      found = found || route == std::string(row.method) + " " + std::string(row.pattern);
    }
    EXPECT_TRUE(found) << route;
  }
}

TEST_F(AgentToolsTest, ReportToolsWrapTheOperationsInSortedEnvelopes) {
  EXPECT_EQ(call("GET", "/v1/mcp/tools/reports").body, R"({"result":[],"tool":"list_reports"})");
  EXPECT_EQ(call("GET", "/v1/mcp/tools/reports?envelope=true").body,
            R"({"result":{"items":[],"page":{"has_more":false,"limit":50,"next_cursor":null}},"tool":"list_reports"})");

  seed_history();
  for (const char* format : {"json", "csv"}) {
    ASSERT_EQ(call("POST", "/v1/reports/generate", std::string(R"({"format":")") + format + "\"}").status, 200);
  }
  const auto listed = call("GET", "/v1/mcp/tools/reports?limit=1&cursor=1");
  ASSERT_EQ(listed.status, 200);
  const json::Value list = json::parse(listed.body);
  EXPECT_EQ(list["result"], json::parse(call("GET", "/v1/reports?limit=1&cursor=1").body));
  EXPECT_EQ(list["result"]["items"].size(), 1u);
  EXPECT_EQ(listed.body, json::dump(list));  // keys in byte order at every level

  const std::string id = list["result"]["items"][0]["report_id"];
  const auto tool = call("GET", "/v1/mcp/tools/reports/" + id);
  const auto plain = call("GET", "/v1/reports/" + id);
  EXPECT_THAT(tool.body, StartsWith(R"({"result":{"content_type":")"));
  EXPECT_THAT(plain.body, StartsWith(R"({"report_id":")"));  // the record's own order off the tool
  EXPECT_EQ(json::parse(tool.body)["result"], json::parse(plain.body));
  EXPECT_EQ(json::parse(tool.body)["tool"], "get_report");

  for (const auto& [tool_path, plain_path, name] :
       {std::tuple{"/v1/mcp/tools/k8s-governance", "/v1/reports/k8s-governance", "get_k8s_governance"},
        {"/v1/mcp/tools/k8s-action-plan?window_days=10", "/v1/reports/k8s-action-plan?window_days=10",
         "get_k8s_action_plan"}}) {
    const auto wrapped = call("GET", tool_path);
    ASSERT_EQ(wrapped.status, 200) << wrapped.body;
    EXPECT_EQ(wrapped.body, json::dump(json::parse(wrapped.body))) << tool_path;
    EXPECT_EQ(without_generated_at(wrapped.body), without_generated_at(call("GET", plain_path).body));
    EXPECT_EQ(json::parse(wrapped.body)["tool"], name);
  }
  std::vector<std::string> plan_keys;
  const json::Value plan = json::parse(call("GET", "/v1/mcp/tools/k8s-action-plan").body);
  for (const auto& [key, value] : plan["result"].items()) plan_keys.push_back(key);
  EXPECT_THAT(plan_keys, ElementsAre("generated_at", "high_confidence_actions", "total_estimated_monthly_waste",
                                     "total_findings", "window_days"));
  EXPECT_EQ(json::parse(call("GET", "/v1/mcp/tools/k8s-governance").body)["result"]["total_findings"], 2);
}

TEST_F(AgentToolsTest, SettingsToolsShareTheViewsAndTheChanges) {
  const auto updated = call("PATCH", "/v1/mcp/tools/settings/general", R"({"currency":"eur"})");
  ASSERT_EQ(updated.status, 200);
  const json::Value update = json::parse(updated.body);
  EXPECT_EQ(update["tool"], "update_general_settings");
  EXPECT_EQ(update["result"]["currency"], "EUR");

  const auto policy = call("PATCH", "/v1/mcp/tools/scan-policy", R"({"global":{"cpu_percent":3}})");
  EXPECT_EQ(policy.body,
            R"({"result":{"global":{"cpu_percent":3.0,"lookback_days":7,"network_mb":5.0},"provider_policies":{}},)"
            R"("tool":"update_scan_policy"})");

  const json::Value settings = json::parse(call("GET", "/v1/mcp/tools/settings").body);
  EXPECT_EQ(settings["tool"], "get_settings");
  EXPECT_EQ(settings["result"]["general"], update["result"]);
  EXPECT_EQ(settings["result"]["general"], json::parse(call("GET", "/v1/settings/general").body));
  EXPECT_EQ(settings["result"]["network"], json::parse(call("GET", "/v1/settings/network").body));
  EXPECT_EQ(settings["result"]["scan_policy"], json::parse(call("GET", "/v1/settings/scan-policy").body));
}

TEST_F(AgentToolsTest, FailuresOfTheOperationsPassThroughUnchanged) {
  struct Case {
    std::string method;
    std::string tool_path;
    std::string plain_path;
    std::string body;
    int status;
  };
  const std::vector<Case> cases{
      {"PATCH", "/v1/mcp/tools/settings/general", "/v1/settings/general", "{}", 400},
      {"PATCH", "/v1/mcp/tools/scan-policy", "/v1/settings/scan-policy", "{}", 400},
      {"PATCH", "/v1/mcp/tools/scan-policy", "/v1/settings/scan-policy", R"({"global":{"cpu_percent":"2"}})", 422},
      {"PATCH", "/v1/mcp/tools/settings/general", "/v1/settings/general", "{", 400},
      {"GET", "/v1/mcp/tools/reports/no-such-id", "/v1/reports/no-such-id", "", 404},
      {"GET", "/v1/mcp/tools/reports?limit=x", "/v1/reports?limit=x", "", 400},
      {"GET", "/v1/mcp/tools/k8s-governance?window_days=abc", "/v1/reports/k8s-governance?window_days=abc", "", 400},
  };
  const std::string before = json::dump(json::parse(call("GET", "/v1/mcp/tools/settings").body));
  for (const Case& c : cases) {
    const auto tool = call(c.method, c.tool_path, c.body);
    const auto plain = call(c.method, c.plain_path, c.body);
    EXPECT_EQ(tool.status, c.status) << c.tool_path << " " << c.body;
    EXPECT_EQ(tool.body, plain.body) << c.tool_path;
    EXPECT_EQ(tool.header("Content-Type"), plain.header("Content-Type")) << c.tool_path;
  }
  EXPECT_EQ(call("PATCH", "/v1/mcp/tools/settings/general", "{}").body,
            R"({"error":"At least one settings field must be provided."})");
  EXPECT_EQ(json::dump(json::parse(call("GET", "/v1/mcp/tools/settings").body)), before);

  // A history that cannot be read: the store's error, as the report route gives it.
  pool.acquire()->exec("DROP TABLE scan_history; CREATE VIEW scan_history AS SELECT 1 AS id");
  for (const auto& [tool_path, plain_path] : {std::pair{"/v1/mcp/tools/k8s-governance", "/v1/reports/k8s-governance"},
                                              {"/v1/mcp/tools/k8s-action-plan", "/v1/reports/k8s-action-plan"}}) {
    const auto tool = call("GET", tool_path);
    EXPECT_EQ(tool.status, 500) << tool.body;
    EXPECT_EQ(tool.body, call("GET", plain_path).body);
  }
}

}  // namespace
