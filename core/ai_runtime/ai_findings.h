#pragma once
// Findings about the GPUs of this machine (idle, memory held without compute, power at low
// load) priced by the product name, and the recommendations drawn from them.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/ai_runtime/ai_device.h"
#include "core/k8s/finding_classification.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"

namespace veydrin::ai_runtime {

struct AiRecommendation {
  std::string id;
  std::string title;
  std::string rationale;
  double expected_monthly_savings = 0;  // US dollars per month
  double confidence = 0;                // 0 to 1
  bool operator==(const AiRecommendation&) const = default;
};

// Rows of the AI governance report; its categories and providers have the Kubernetes report's shapes.
using AiCategoryRow = k8s::K8sCategoryRow;
using AiProviderRow = k8s::K8sProviderRow;
struct AiRecommendationRow {
  std::string recommendation;
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
};

// Monthly US dollars of one GPU by its product name.
double ai_device_monthly_price(std::string_view name);
// Device by device; within a device idle, stranded memory, power. A figure the tool did not
// give never makes a finding.
std::vector<WastedResource> analyze_ai_devices(const std::vector<AiDeviceSnapshot>& devices);
// The same findings, and each device a rule could not judge for a figure `tool` did not give
// (utilisation for every rule, memory below 30% and power below 35% utilisation): unjudged as
// "GPU '{id}' {figures}", never idle or clean.
CheckResult judge_ai_devices(const std::vector<AiDeviceSnapshot>& devices, std::string_view tool);
// One to three recommendations; savings are shares of all the findings' cost.
std::vector<AiRecommendation> build_ai_recommendations(const std::vector<AiDeviceSnapshot>& devices,
                                                       const std::vector<WastedResource>& findings);

VEYDRIN_JSON_RECORD(AiRecommendation, required("id", &T::id), required("title", &T::title),
                    required("rationale", &T::rationale),
                    required("expected_monthly_savings", &T::expected_monthly_savings),
                    required("confidence", &T::confidence))
VEYDRIN_JSON_RECORD(AiRecommendationRow, required("recommendation", &T::recommendation),
                    required("findings", &T::findings),
                    required("estimated_monthly_waste", &T::estimated_monthly_waste))

}  // namespace veydrin::ai_runtime
