#pragma once
// Kubernetes findings among all stored ones (the cluster analysis' and the managed-cluster
// checks of the cloud scanners), their categories and remediation actions. Used by the reports.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record_macro.h"
#include "core/model/wasted_resource.h"

namespace veydrin::k8s {

bool is_k8s_finding(std::string_view resource_type);
// "ownership_gap", "orphan_pv", "orphan_network", "node_rightsizing" or "other_k8s".
std::string classify_k8s_category(std::string_view resource_type);

struct K8sActionProfile {
  std::string action_key;
  std::int64_t priority = 7;  // 1 is most urgent
  std::string recommendation;
  bool operator==(const K8sActionProfile&) const = default;
};
K8sActionProfile k8s_action_profile(std::string_view category, std::string_view action_type);

// The Kubernetes findings of the list, in list order.
std::vector<WastedResource> filter_k8s_findings(std::vector<WastedResource> findings);

// Rows of the Kubernetes reports.
struct K8sCategoryRow {
  std::string category;
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
};
struct K8sProviderRow {
  std::string provider;
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
};
struct K8sActionRow {
  std::string action_type;
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
};
struct K8sTopOffenderRow {
  std::string offender_key;
  std::string provider;
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
};
struct K8sClusterSummaryRow {
  std::string cluster;
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
};
struct K8sCategoryProviderRow {
  std::string provider;
  std::string category;
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
};
struct K8sHighConfidenceActionRow {
  std::string action_key;
  std::string recommendation;
  std::int64_t priority = 0;
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
};

VEYDRIN_JSON_RECORD(K8sCategoryRow, required("category", &T::category), required("findings", &T::findings),
                    required("estimated_monthly_waste", &T::estimated_monthly_waste))
VEYDRIN_JSON_RECORD(K8sProviderRow, required("provider", &T::provider), required("findings", &T::findings),
                    required("estimated_monthly_waste", &T::estimated_monthly_waste))
VEYDRIN_JSON_RECORD(K8sActionRow, required("action_type", &T::action_type), required("findings", &T::findings),
                    required("estimated_monthly_waste", &T::estimated_monthly_waste))
VEYDRIN_JSON_RECORD(K8sTopOffenderRow, required("offender_key", &T::offender_key), required("provider", &T::provider),
                    required("findings", &T::findings),
                    required("estimated_monthly_waste", &T::estimated_monthly_waste))
VEYDRIN_JSON_RECORD(K8sClusterSummaryRow, required("cluster", &T::cluster), required("findings", &T::findings),
                    required("estimated_monthly_waste", &T::estimated_monthly_waste))
VEYDRIN_JSON_RECORD(K8sCategoryProviderRow, required("provider", &T::provider), required("category", &T::category),
                    required("findings", &T::findings),
                    required("estimated_monthly_waste", &T::estimated_monthly_waste))
VEYDRIN_JSON_RECORD(K8sHighConfidenceActionRow, required("action_key", &T::action_key),
                    required("recommendation", &T::recommendation), required("priority", &T::priority),
                    required("findings", &T::findings),
                    required("estimated_monthly_waste", &T::estimated_monthly_waste))

}  // namespace veydrin::k8s
