#pragma once
// The Kubernetes reports over stored findings: the action plan of one report's findings, and the
// governance report over the completed scans of a rolling window with its seven ranked lists.
// The tool endpoints call the same functions with the same query.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "app/store/scan_results.h"
#include "core/json/value.h"
#include "core/k8s/finding_classification.h"

namespace veydrin::reports {

// The prioritised actions for the Kubernetes findings among `findings` (the action type as the
// finding gives it), ordered by priority, waste, count and action key.
std::vector<k8s::K8sHighConfidenceActionRow> k8s_action_plan(std::span<const json::Value> findings);

struct K8sGovernanceReportResponse {
  std::uint64_t generated_at = 0;
  std::int64_t window_days = 0;
  std::uint64_t total_findings = 0;
  double total_estimated_monthly_waste = 0;
  std::vector<k8s::K8sCategoryRow> categories;
  std::vector<k8s::K8sProviderRow> providers;
  std::vector<k8s::K8sActionRow> actions;
  std::vector<k8s::K8sTopOffenderRow> top_offenders;       // the first 20
  std::vector<k8s::K8sClusterSummaryRow> cluster_summary;  // the first 20
  std::vector<k8s::K8sCategoryProviderRow> category_by_provider;
  std::vector<k8s::K8sHighConfidenceActionRow> high_confidence_actions;
};

struct K8sActionPlanResponse {
  std::uint64_t generated_at = 0;
  std::int64_t window_days = 0;
  std::uint64_t total_findings = 0;
  double total_estimated_monthly_waste = 0;
  std::vector<k8s::K8sHighConfidenceActionRow> high_confidence_actions;
};

// `history` newest first as the store gives it; `now` in Unix seconds; the window is 30 days
// when absent, clamped to 1..365.
K8sGovernanceReportResponse compute_k8s_governance_report(std::span<const store::ScanHistoryItem> history,
                                                          std::optional<std::int64_t> window_days, std::int64_t now);
K8sActionPlanResponse k8s_action_plan_response(K8sGovernanceReportResponse report);

// The same over the stored history at the current time; the store's errors are thrown.
K8sGovernanceReportResponse k8s_governance_report_from_store(const store::StorePool& pool,
                                                             std::optional<std::int64_t> window_days);

// The key of the group a finding is ranked in ("cluster/pool", or the trimmed id) and its cluster.
struct K8sOffender {
  std::string offender_key;
  std::string cluster;
};
K8sOffender k8s_offender_of(std::string_view id, std::string_view details);

VEYDRIN_JSON_RECORD(K8sGovernanceReportResponse, required("generated_at", &T::generated_at),
                    required("window_days", &T::window_days), required("total_findings", &T::total_findings),
                    required("total_estimated_monthly_waste", &T::total_estimated_monthly_waste),
                    required("categories", &T::categories), required("providers", &T::providers),
                    required("actions", &T::actions), required("top_offenders", &T::top_offenders),
                    required("cluster_summary", &T::cluster_summary),
                    required("category_by_provider", &T::category_by_provider),
                    required("high_confidence_actions", &T::high_confidence_actions))
VEYDRIN_JSON_RECORD(K8sActionPlanResponse, required("generated_at", &T::generated_at),
                    required("window_days", &T::window_days), required("total_findings", &T::total_findings),
                    required("total_estimated_monthly_waste", &T::total_estimated_monthly_waste),
                    required("high_confidence_actions", &T::high_confidence_actions))

}  // namespace veydrin::reports
