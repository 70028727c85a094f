#pragma once
// Governance statistics: over a window of whole UTC days ending today, how the scans went and
// what they found (scorecard, daily trend, providers, accounts, failed checks by error category)
// and where the finding lifecycle stands. A pure function of the history rows, the lifecycle
// records, the asked window and the clock reading it is given; the report endpoints answer the
// whole result or one of its two envelopes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "app/store/governance_records.h"
#include "app/store/scan_results.h"
#include "core/json/codec.h"

namespace veydrin::governance {

struct GovernanceScorecard {
  std::uint64_t scan_runs = 0;
  std::uint64_t findings = 0;
  std::uint64_t positive_scan_runs = 0;
  double positive_scan_rate_pct = 0;
  double identified_savings = 0;
  double estimated_co2e_kg_monthly = 0;
  double avg_savings_per_scan = 0;
  double avg_findings_per_scan = 0;
  std::uint64_t active_accounts = 0;
  std::uint64_t active_providers = 0;
  std::int64_t scan_checks_attempted = 0;
  std::int64_t scan_checks_succeeded = 0;
  std::int64_t scan_checks_failed = 0;
  double scan_check_success_rate_pct = 0;
  std::optional<std::int64_t> last_scan_at;
  std::int64_t lifecycle_total = 0;
  std::int64_t lifecycle_open = 0;
  std::int64_t lifecycle_assigned = 0;
  std::int64_t lifecycle_in_progress = 0;
  std::int64_t lifecycle_verified = 0;
  std::int64_t lifecycle_closed = 0;
  std::int64_t overdue_open = 0;
  std::int64_t reopened_open = 0;
  double closure_rate_pct = 0;
  double overdue_rate_pct = 0;
  double reopened_rate_pct = 0;

  bool operator==(const GovernanceScorecard&) const = default;
};

struct GovernanceDailyPoint {
  std::int64_t day_ts = 0;
  std::string day_label;  // "%m-%d" (UTC)
  std::string day_date;   // "%Y-%m-%d" (UTC)
  std::uint64_t scan_runs = 0;
  std::uint64_t positive_scan_runs = 0;
  std::uint64_t findings = 0;
  double savings = 0;
  double estimated_co2e_kg_monthly = 0;
  std::int64_t scan_checks_attempted = 0;
  std::int64_t scan_checks_succeeded = 0;
  std::int64_t scan_checks_failed = 0;
  double check_success_rate_pct = 0;

  bool operator==(const GovernanceDailyPoint&) const = default;
};

struct GovernanceProviderRow {
  std::string provider;
  std::uint64_t scan_runs = 0;
  std::uint64_t findings = 0;
  double savings = 0;
  double estimated_co2e_kg_monthly = 0;
  std::uint64_t positive_scan_runs = 0;

  bool operator==(const GovernanceProviderRow&) const = default;
};

struct GovernanceAccountRow {
  std::string account;
  std::uint64_t scan_runs = 0;
  double coverage_pct = 0;

  bool operator==(const GovernanceAccountRow&) const = default;
};

struct GovernanceErrorCategoryRow {
  std::string category;
  std::string label;
  std::int64_t count = 0;
  double ratio_pct = 0;

  bool operator==(const GovernanceErrorCategoryRow&) const = default;
};

struct GovernanceErrorTaxonomy {
  std::string taxonomy_version;
  std::int64_t total_failed_checks = 0;
  std::vector<GovernanceErrorCategoryRow> categories;

  bool operator==(const GovernanceErrorTaxonomy&) const = default;
};

struct GovernanceStatsResponse {
  std::int64_t generated_at = 0;
  std::int64_t window_days = 0;
  std::int64_t window_start_ts = 0;
  std::int64_t window_end_ts = 0;  // today's UTC midnight: the start of the window's last day
  GovernanceScorecard scorecard;
  std::vector<GovernanceDailyPoint> daily;
  std::vector<GovernanceProviderRow> providers;
  std::vector<GovernanceAccountRow> accounts;
  GovernanceErrorTaxonomy error_taxonomy;

  bool operator==(const GovernanceStatsResponse&) const = default;
};

struct GovernanceTrendResponse {
  std::int64_t generated_at = 0;
  std::int64_t window_days = 0;
  std::int64_t window_start_ts = 0;
  std::int64_t window_end_ts = 0;
  std::vector<GovernanceDailyPoint> daily;

  bool operator==(const GovernanceTrendResponse&) const = default;
};

struct GovernanceErrorTaxonomyResponse {
  std::int64_t generated_at = 0;
  std::int64_t window_days = 0;
  std::int64_t window_start_ts = 0;
  std::int64_t window_end_ts = 0;
  GovernanceErrorTaxonomy error_taxonomy;

  bool operator==(const GovernanceErrorTaxonomyResponse&) const = default;
};

// `now` is the clock reading (Unix seconds, 0 before the epoch); `window_days` is clamped to
// 7..90, 30 when absent. Rows outside the window are skipped; lifecycle records all count.
GovernanceStatsResponse compute_governance_stats(std::span<const store::ScanHistoryItem> history,
                                                 std::span<const store::FindingLifecycleRecord> lifecycle,
                                                 std::optional<std::int64_t> window_days, std::int64_t now);

GovernanceTrendResponse trend_response(GovernanceStatsResponse stats);
GovernanceErrorTaxonomyResponse error_taxonomy_response(GovernanceStatsResponse stats);

}  // namespace veydrin::governance

template <>
struct veydrin::json::Record<veydrin::governance::GovernanceScorecard> {
  using T = governance::GovernanceScorecard;
  static constexpr std::string_view name = "GovernanceScorecard";
  static constexpr auto fields = std::tuple{
      required("scan_runs", &T::scan_runs),
      required("findings", &T::findings),
      required("positive_scan_runs", &T::positive_scan_runs),
      required("positive_scan_rate_pct", &T::positive_scan_rate_pct),
      required("identified_savings", &T::identified_savings),
      required("estimated_co2e_kg_monthly", &T::estimated_co2e_kg_monthly),
      required("avg_savings_per_scan", &T::avg_savings_per_scan),
      required("avg_findings_per_scan", &T::avg_findings_per_scan),
      required("active_accounts", &T::active_accounts),
      required("active_providers", &T::active_providers),
      required("scan_checks_attempted", &T::scan_checks_attempted),
      required("scan_checks_succeeded", &T::scan_checks_succeeded),
      required("scan_checks_failed", &T::scan_checks_failed),
      required("scan_check_success_rate_pct", &T::scan_check_success_rate_pct),
      optional("last_scan_at", &T::last_scan_at),
      required("lifecycle_total", &T::lifecycle_total),
      required("lifecycle_open", &T::lifecycle_open),
      required("lifecycle_assigned", &T::lifecycle_assigned),
      required("lifecycle_in_progress", &T::lifecycle_in_progress),
      required("lifecycle_verified", &T::lifecycle_verified),
      required("lifecycle_closed", &T::lifecycle_closed),
      required("overdue_open", &T::overdue_open),
      required("reopened_open", &T::reopened_open),
      required("closure_rate_pct", &T::closure_rate_pct),
      required("overdue_rate_pct", &T::overdue_rate_pct),
      required("reopened_rate_pct", &T::reopened_rate_pct),
  };
};

template <>
struct veydrin::json::Record<veydrin::governance::GovernanceDailyPoint> {
  using T = governance::GovernanceDailyPoint;
  static constexpr std::string_view name = "GovernanceDailyPoint";
  static constexpr auto fields = std::tuple{
      required("day_ts", &T::day_ts),
      required("day_label", &T::day_label),
      required("day_date", &T::day_date),
      required("scan_runs", &T::scan_runs),
      required("positive_scan_runs", &T::positive_scan_runs),
      required("findings", &T::findings),
      required("savings", &T::savings),
      required("estimated_co2e_kg_monthly", &T::estimated_co2e_kg_monthly),
      required("scan_checks_attempted", &T::scan_checks_attempted),
      required("scan_checks_succeeded", &T::scan_checks_succeeded),
      required("scan_checks_failed", &T::scan_checks_failed),
      required("check_success_rate_pct", &T::check_success_rate_pct),
  };
};

template <>
struct veydrin::json::Record<veydrin::governance::GovernanceProviderRow> {
  using T = governance::GovernanceProviderRow;
  static constexpr std::string_view name = "GovernanceProviderRow";
  static constexpr auto fields = std::tuple{
      required("provider", &T::provider),
      required("scan_runs", &T::scan_runs),
      required("findings", &T::findings),
      required("savings", &T::savings),
      required("estimated_co2e_kg_monthly", &T::estimated_co2e_kg_monthly),
      required("positive_scan_runs", &T::positive_scan_runs),
  };
};

template <>
struct veydrin::json::Record<veydrin::governance::GovernanceAccountRow> {
  using T = governance::GovernanceAccountRow;
  static constexpr std::string_view name = "GovernanceAccountRow";
  static constexpr auto fields = std::tuple{
      required("account", &T::account),
      required("scan_runs", &T::scan_runs),
      required("coverage_pct", &T::coverage_pct),
  };
};

template <>
struct veydrin::json::Record<veydrin::governance::GovernanceErrorCategoryRow> {
  using T = governance::GovernanceErrorCategoryRow;
  static constexpr std::string_view name = "GovernanceErrorCategoryRow";
  static constexpr auto fields = std::tuple{
      required("category", &T::category),
      required("label", &T::label),
      required("count", &T::count),
      required("ratio_pct", &T::ratio_pct),
  };
};

template <>
struct veydrin::json::Record<veydrin::governance::GovernanceErrorTaxonomy> {
  using T = governance::GovernanceErrorTaxonomy;
  static constexpr std::string_view name = "GovernanceErrorTaxonomy";
  static constexpr auto fields = std::tuple{
      required("taxonomy_version", &T::taxonomy_version),
      required("total_failed_checks", &T::total_failed_checks),
      required("categories", &T::categories),
  };
};

template <>
struct veydrin::json::Record<veydrin::governance::GovernanceStatsResponse> {
  using T = governance::GovernanceStatsResponse;
  static constexpr std::string_view name = "GovernanceStatsResponse";
  static constexpr auto fields = std::tuple{
      required("generated_at", &T::generated_at),
      required("window_days", &T::window_days),
      required("window_start_ts", &T::window_start_ts),
      required("window_end_ts", &T::window_end_ts),
      required("scorecard", &T::scorecard),
      required("daily", &T::daily),
      required("providers", &T::providers),
      required("accounts", &T::accounts),
      required("error_taxonomy", &T::error_taxonomy),
  };
};

template <>
struct veydrin::json::Record<veydrin::governance::GovernanceTrendResponse> {
  using T = governance::GovernanceTrendResponse;
  static constexpr std::string_view name = "GovernanceTrendResponse";
  static constexpr auto fields = std::tuple{
      required("generated_at", &T::generated_at),
      required("window_days", &T::window_days),
      required("window_start_ts", &T::window_start_ts),
      required("window_end_ts", &T::window_end_ts),
      required("daily", &T::daily),
  };
};

template <>
struct veydrin::json::Record<veydrin::governance::GovernanceErrorTaxonomyResponse> {
  using T = governance::GovernanceErrorTaxonomyResponse;
  static constexpr std::string_view name = "GovernanceErrorTaxonomyResponse";
  static constexpr auto fields = std::tuple{
      required("generated_at", &T::generated_at),       required("window_days", &T::window_days),
      required("window_start_ts", &T::window_start_ts), required("window_end_ts", &T::window_end_ts),
      required("error_taxonomy", &T::error_taxonomy),
  };
};
