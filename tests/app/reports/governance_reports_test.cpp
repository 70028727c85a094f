// The Kubernetes and AI-governance reports over history rows: windows, grouping, offender keys,
// the ranked lists with their caps, and the action plan of one report's findings.
#include <gtest/gtest.h>

#include "app/reports/ai_governance.h"
#include "app/reports/k8s_reports.h"

namespace {

using namespace veydrin;
using store::ScanHistoryItem;

constexpr std::int64_t now = 1'700'000'000;
constexpr std::int64_t day = 86'400;

json::Value finding(std::string id, std::string provider, std::string type, json::Value cost,
                    std::string action = "DELETE", std::string details = "") {
  return {{"id", std::move(id)},
          {"provider", std::move(provider)},
          {"region", "r"},
          {"resource_type", std::move(type)},
          {"details", std::move(details)},
          {"estimated_monthly_cost", std::move(cost)},
          {"action_type", std::move(action)}};
}

ScanHistoryItem row(std::int64_t scanned_at, std::string status, const std::vector<json::Value>& findings) {
  return {.id = scanned_at,
          .scanned_at = scanned_at,
          .status = std::move(status),
          .results_json = json::dump(json::Value(findings))};
}

TEST(K8sOffender, KeyAndClusterFromIdOrDetails) {
  const struct {
    const char* id;
    const char* details;
    const char* key;
    const char* cluster;
  } cases[] = {
      {" prod/pool-a ", "", "prod/pool-a", "prod"},
      {"node-1", "Node in CLUSTER 'Blue ' is idle", "Blue/unknown-pool", "Blue"},
      {"node-1", "cluster 'open", "node-1", "node-1"},
      {"node-1", "cluster '  '", "node-1", "node-1"},
      {"/x/y", "", "/x/y", "/x/y"},
      {" a /b", "cluster 'z'", "a /b", "a"},
  };
  for (const auto& c : cases) {
    const auto offender = reports::k8s_offender_of(c.id, c.details);
    EXPECT_EQ(offender.offender_key, c.key) << c.id << " " << c.details;
    EXPECT_EQ(offender.cluster, c.cluster) << c.id << " " << c.details;
  }
}

TEST(K8sGovernanceReport, WindowClampAndRowsThatCount) {
  const std::vector<json::Value> one{finding("c/p", "aws", "K8s Orphan PV (EKS)", 2)};
  const std::vector<ScanHistoryItem> history{
      row(now, "COMPLETED", one),
      row(now - 30 * day, "completed", one),  // at the cut-off: counts
      row(now - 30 * day - 1, "completed", one),
      row(now, "failed", one),
      row(now, "running", one),
      {.id = 9, .scanned_at = now, .status = "completed", .results_json = "{}"},
  };
  const struct {
    std::optional<std::int64_t> asked;
    std::int64_t used;
    std::uint64_t findings;
  } cases[] = {{std::nullopt, 30, 2}, {0, 1, 1}, {-4, 1, 1}, {1000, 365, 3}, {31, 31, 3}};
  for (const auto& c : cases) {
    const auto report = reports::compute_k8s_governance_report(history, c.asked, now);
    EXPECT_EQ(report.window_days, c.used);
    EXPECT_EQ(report.total_findings, c.findings);
    EXPECT_EQ(report.generated_at, static_cast<std::uint64_t>(now));
  }
  const auto empty = reports::compute_k8s_governance_report({}, std::nullopt, now);
  EXPECT_EQ(json::to_json(reports::k8s_action_plan_response(empty)),
            R"({"generated_at":1700000000,"window_days":30,"total_findings":0,"total_estimated_monthly_waste":0.0,)"
            R"("high_confidence_actions":[]})");
}

TEST(K8sGovernanceReport, GroupsLabelsAndOrders) {
  const std::vector<json::Value> findings{
      finding("a/1", " aws ", "K8s Ownership Gap (EKS)", 10, ""),
      finding("a/2", "aws", "K8s NodeGroup (EKS)", "4.5", " rightsize "),
      finding("n", "", "K8s Orphan PV", -5, "delete", "in cluster 'blue'"),
      finding("x", "gcp", "EC2 Instance", 100),  // not Kubernetes
      finding("b/1", "gcp", "K8s Orphan IP (GKE)", 10, "ARCHIVE"),
      json::Value("not an object"),
  };
  const std::vector<ScanHistoryItem> history{row(now, "completed", findings), row(now - day, "completed", findings)};
  const auto report = reports::compute_k8s_governance_report(history, std::nullopt, now);
  EXPECT_EQ(report.total_findings, 8u);
  EXPECT_EQ(report.total_estimated_monthly_waste, 49.0);
  EXPECT_EQ(json::to_json(report.categories),
            R"([{"category":"orphan_network","findings":2,"estimated_monthly_waste":20.0},)"
            R"({"category":"ownership_gap","findings":2,"estimated_monthly_waste":20.0},)"
            R"({"category":"node_rightsizing","findings":2,"estimated_monthly_waste":9.0},)"
            R"({"category":"orphan_pv","findings":2,"estimated_monthly_waste":0.0}])");
  EXPECT_EQ(json::to_json(report.providers), R"([{"provider":"aws","findings":4,"estimated_monthly_waste":29.0},)"
                                             R"({"provider":"gcp","findings":2,"estimated_monthly_waste":20.0},)"
                                             R"({"provider":"Unknown","findings":2,"estimated_monthly_waste":0.0}])");
  EXPECT_EQ(json::to_json(report.actions), R"([{"action_type":"ARCHIVE","findings":2,"estimated_monthly_waste":20.0},)"
                                           R"({"action_type":"UNKNOWN","findings":2,"estimated_monthly_waste":20.0},)"
                                           R"({"action_type":"RIGHTSIZE","findings":2,"estimated_monthly_waste":9.0},)"
                                           R"({"action_type":"DELETE","findings":2,"estimated_monthly_waste":0.0}])");
  EXPECT_EQ(json::to_json(report.cluster_summary), R"([{"cluster":"a","findings":4,"estimated_monthly_waste":29.0},)"
                                                   R"({"cluster":"b","findings":2,"estimated_monthly_waste":20.0},)"
                                                   R"({"cluster":"blue","findings":2,"estimated_monthly_waste":0.0}])");
  EXPECT_EQ(report.top_offenders[0].offender_key, "a/1");
  EXPECT_EQ(report.top_offenders[3].offender_key, "blue/unknown-pool");
  EXPECT_EQ(report.top_offenders[3].provider, "Unknown");
  EXPECT_EQ(
      json::to_json(report.high_confidence_actions),
      R"([{"action_key":"enforce_owner_tags","recommendation":"Enforce owner/team/cost tags on K8s node pools )"
      R"(first, then rerun allocation and rightsizing.","priority":1,"findings":2,"estimated_monthly_waste":20.0},)"
      R"({"action_key":"cleanup_orphan_pv","recommendation":"Delete orphan PV disks after a two-step validation )"
      R"((no attached workload, retention window approved).","priority":2,"findings":2,)"
      R"("estimated_monthly_waste":0.0},)"
      R"({"action_key":"rightsizing_node_floor","recommendation":"Lower node floor and tune requests/limits for )"
      R"(oversized node pools with persistently low utilization.","priority":4,"findings":2,)"
      R"("estimated_monthly_waste":9.0},)"
      R"({"action_key":"governance_review","recommendation":"Review findings and map them into tagged )"
      R"(ownership + action queue.","priority":7,"findings":2,"estimated_monthly_waste":20.0}])");
  EXPECT_EQ(report.category_by_provider.front().provider, "aws");  // ties with gcp's row: provider order
  EXPECT_EQ(report.category_by_provider.front().category, "ownership_gap");
}

TEST(K8sGovernanceReport, OffendersAndClustersCappedAtTwentyWhileTotalsCountAll) {
  std::vector<json::Value> findings;
  for (int i = 0; i < 25; ++i) findings.push_back(finding("c" + std::to_string(i) + "/p", "aws", "K8s Node", i));
  const auto report = reports::compute_k8s_governance_report(std::vector{row(now, "completed", findings)}, 7, now);
  EXPECT_EQ(report.top_offenders.size(), 20u);
  EXPECT_EQ(report.cluster_summary.size(), 20u);
  EXPECT_EQ(report.top_offenders.front().offender_key, "c24/p");
  EXPECT_EQ(report.cluster_summary.back().cluster, "c5");
  EXPECT_EQ(report.total_findings, 25u);
  EXPECT_EQ(report.total_estimated_monthly_waste, 300.0);
  EXPECT_EQ(report.providers.front().findings, 25);
}

TEST(K8sActionPlan, RankingWithinAndAcrossPriorities) {
  // Same priority: waste, then count, then key; priority 2 before 5 whatever the waste.
  const std::vector<json::Value> findings{
      finding("1", "aws", "K8s Workload", 1, "RIGHTSIZE"),   finding("2", "aws", "K8s Workload", 1, "RIGHTSIZE"),
      finding("3", "aws", "K8s Orphan PV", 1, "delete"),     finding("4", "aws", "K8s Orphan PV", 1, " DELETE"),
      finding("5", "aws", "K8s NodeGroup", 50, "RIGHTSIZE"), finding("6", "aws", "EBS Volume", 90, "DELETE"),
      finding("7", "aws", "Leaks Report", "2.5", "DELETE"),
  };
  const auto plan = reports::k8s_action_plan(findings);
  std::vector<std::string> keys;
  for (const auto& r : plan) keys.push_back(r.action_key + ":" + std::to_string(r.findings));
  EXPECT_EQ(keys, (std::vector<std::string>{"cleanup_orphan_pv:1", "rightsizing_node_floor:1", "rightsizing_review:2",
                                            "cleanup_review:1", "governance_review:1"}));
  EXPECT_EQ(plan[3].estimated_monthly_waste, 2.5);
}

TEST(AiGovernanceReport, CategoriesProvidersAndWindow) {
  const std::vector<json::Value> findings{
      finding("g1", "ai-runtime", "AI Idle GPU", 10),
      finding("g2", "AI-Runtime", "AI Stranded GPU Memory", 10),
      finding("g3", "ai-runtime", "AI Power Inefficiency", -5),
      finding("g4", "ai-runtime", "Something else", "3"),
      finding("g5", " ai-runtime", "AI Idle GPU", 100),  // leading blank: not an AI finding
      finding("g6", "aws", "AI Idle GPU", 100),
  };
  const std::vector<ScanHistoryItem> history{row(now, "Completed", findings), row(now - 5 * day, "completed", findings),
                                             row(now, "failed", findings)};
  const auto report = reports::compute_ai_governance_report(history, 5, now);
  EXPECT_EQ(report.window_days, 5);
  EXPECT_EQ(report.total_findings, 8u);
  EXPECT_EQ(report.total_estimated_monthly_waste, 46.0);
  EXPECT_EQ(json::to_json(report.categories),
            R"([{"category":"idle_gpu","findings":2,"estimated_monthly_waste":20.0},)"
            R"({"category":"memory_stranded","findings":2,"estimated_monthly_waste":20.0},)"
            R"({"category":"other_ai_runtime","findings":2,"estimated_monthly_waste":6.0},)"
            R"({"category":"power_inefficient","findings":2,"estimated_monthly_waste":0.0}])");
  EXPECT_EQ(json::to_json(report.providers),
            R"([{"provider":"ai-runtime","findings":6,"estimated_monthly_waste":26.0},)"
            R"({"provider":"AI-Runtime","findings":2,"estimated_monthly_waste":20.0}])");
  EXPECT_EQ(report.recommendations.front().recommendation,
            "Match GPU memory footprint and compute profile to smaller or more suitable shapes.");

  const struct {
    std::optional<std::int64_t> asked;
    std::int64_t used;
  } windows[] = {{std::nullopt, 30}, {0, 1}, {-1, 1}, {1000, 365}, {5, 5}};
  for (const auto& w : windows) {
    EXPECT_EQ(reports::compute_ai_governance_report({}, w.asked, now).window_days, w.used);
  }
  EXPECT_EQ(json::to_json(reports::compute_ai_governance_report({}, std::nullopt, now)),
            R"({"generated_at":1700000000,"window_days":30,"total_findings":0,"total_estimated_monthly_waste":0.0,)"
            R"("categories":[],"providers":[],"recommendations":[]})");
}

}  // namespace
