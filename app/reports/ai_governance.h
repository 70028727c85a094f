#pragma once
// The AI-governance report: the local GPU host findings (provider "ai-runtime") of the completed
// scans of a rolling window, counted and added up by category, provider and recommendation.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/scan_results.h"
#include "core/json/record_macro.h"

namespace veydrin::reports {

struct AiCategoryRow {
  std::string category;
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
};
struct AiProviderRow {
  std::string provider;
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
};
struct AiRecommendationRow {
  std::string recommendation;
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
};

struct AiGovernanceReportResponse {
  std::uint64_t generated_at = 0;
  std::int64_t window_days = 0;
  std::uint64_t total_findings = 0;
  double total_estimated_monthly_waste = 0;
  std::vector<AiCategoryRow> categories;
  std::vector<AiProviderRow> providers;
  std::vector<AiRecommendationRow> recommendations;
};

struct AiCategory {
  std::string_view key;
  std::string_view recommendation;
};
// The category of an AI finding's resource type (first match of the phrases, any ASCII case).
AiCategory classify_ai_category(std::string_view resource_type);

// `history` newest first; the window is 30 days when absent, clamped to 1..365.
AiGovernanceReportResponse compute_ai_governance_report(std::span<const store::ScanHistoryItem> history,
                                                        std::optional<std::int64_t> window_days, std::int64_t now);
AiGovernanceReportResponse ai_governance_report_from_store(const store::StorePool& pool,
                                                           std::optional<std::int64_t> window_days);

VEYDRIN_JSON_RECORD(AiCategoryRow, required("category", &T::category), required("findings", &T::findings),
                    required("estimated_monthly_waste", &T::estimated_monthly_waste))
VEYDRIN_JSON_RECORD(AiProviderRow, required("provider", &T::provider), required("findings", &T::findings),
                    required("estimated_monthly_waste", &T::estimated_monthly_waste))
VEYDRIN_JSON_RECORD(AiRecommendationRow, required("recommendation", &T::recommendation),
                    required("findings", &T::findings),
                    required("estimated_monthly_waste", &T::estimated_monthly_waste))
VEYDRIN_JSON_RECORD(AiGovernanceReportResponse, required("generated_at", &T::generated_at),
                    required("window_days", &T::window_days), required("total_findings", &T::total_findings),
                    required("total_estimated_monthly_waste", &T::total_estimated_monthly_waste),
                    required("categories", &T::categories), required("providers", &T::providers),
                    required("recommendations", &T::recommendations))

}  // namespace veydrin::reports
