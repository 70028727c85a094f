#include "app/reports/ai_governance.h"

#include <array>
#include <map>

#include "app/base/startup_log.h"
#include "app/reports/report_findings.h"
#include "core/text/utf8.h"

namespace veydrin::reports {

namespace {

struct AiCategoryTest {
  std::string_view phrase;  // empty: matches anything
  AiCategory category;
};

constexpr std::array ai_categories{
    AiCategoryTest{"idle gpu", {"idle_gpu", "Reclaim idle GPU windows and shift low-priority jobs to batch windows."}},
    AiCategoryTest{
        "stranded gpu memory",
        {"memory_stranded", "Match GPU memory footprint and compute profile to smaller or more suitable shapes."}},
    AiCategoryTest{"power inefficiency",
                   {"power_inefficient", "Apply power/thermal guardrails for low-throughput workloads."}},
    AiCategoryTest{"", {"other_ai_runtime", "Review AI runtime findings and map to owner + execution queue."}},
};

}  // namespace

AiCategory classify_ai_category(std::string_view resource_type) {
  const std::string type = text::to_lower_ascii(resource_type);
  for (const auto& test : ai_categories) {
    if (type.find(test.phrase) != std::string::npos) return test.category;
  }
  return ai_categories.back().category;
}

AiGovernanceReportResponse compute_ai_governance_report(std::span<const store::ScanHistoryItem> history,
                                                        std::optional<std::int64_t> window_days, std::int64_t now) {
  const RollingWindow window = rolling_window(window_days, now, 1, 365);
  std::map<std::string, WasteTally> categories, providers, recommendations;
  AiGovernanceReportResponse report;
  report.window_days = window.days;
  for_each_windowed_finding(history, window, [&](const json::Value& finding) {
    const std::string_view provider = finding_text(finding, "provider");
    if (!text::equals_ignore_ascii_case(provider, "ai-runtime")) return;
    const double waste = counted_waste(finding);
    const AiCategory category = classify_ai_category(finding_text(finding, "resource_type"));
    categories[std::string(category.key)].add(waste);
    providers[std::string(provider)].add(waste);
    recommendations[std::string(category.recommendation)].add(waste);
    ++report.total_findings;
    report.total_estimated_monthly_waste += waste;
  });
  report.categories = ranked_rows<AiCategoryRow>(categories, [](const std::string& key, const WasteTally& t) {
    return AiCategoryRow{key, t.findings, t.estimated_monthly_waste};
  });
  report.providers = ranked_rows<AiProviderRow>(providers, [](const std::string& key, const WasteTally& t) {
    return AiProviderRow{key, t.findings, t.estimated_monthly_waste};
  });
  report.recommendations =
      ranked_rows<AiRecommendationRow>(recommendations, [](const std::string& key, const WasteTally& t) {
        return AiRecommendationRow{key, t.findings, t.estimated_monthly_waste};
      });
  report.generated_at = static_cast<std::uint64_t>(now);
  return report;
}

AiGovernanceReportResponse ai_governance_report_from_store(const store::StorePool& pool,
                                                           std::optional<std::int64_t> window_days) {
  const auto history = store::get_scan_history(pool);
  return compute_ai_governance_report(history, window_days, base::now_unix_ts());
}

}  // namespace veydrin::reports
