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

constexpr auto json_record(json::Type<GovernanceScorecard>) {
  using T = GovernanceScorecard;
  return json::record("GovernanceScorecard",
                      std::tuple{
                          json::required("scan_runs", &T::scan_runs),
                          json::required("findings", &T::findings),
                          json::required("positive_scan_runs", &T::positive_scan_runs),
                          json::required("positive_scan_rate_pct", &T::positive_scan_rate_pct),
                          json::required("identified_savings", &T::identified_savings),
                          json::required("estimated_co2e_kg_monthly", &T::estimated_co2e_kg_monthly),
                          json::required("avg_savings_per_scan", &T::avg_savings_per_scan),
                          json::required("avg_findings_per_scan", &T::avg_findings_per_scan),
                          json::required("active_accounts", &T::active_accounts),
                          json::required("active_providers", &T::active_providers),
                          json::required("scan_checks_attempted", &T::scan_checks_attempted),
                          json::required("scan_checks_succeeded", &T::scan_checks_succeeded),
                          json::required("scan_checks_failed", &T::scan_checks_failed),
                          json::required("scan_check_success_rate_pct", &T::scan_check_success_rate_pct),
                          json::optional("last_scan_at", &T::last_scan_at),
                          json::required("lifecycle_total", &T::lifecycle_total),
                          json::required("lifecycle_open", &T::lifecycle_open),
                          json::required("lifecycle_assigned", &T::lifecycle_assigned),
                          json::required("lifecycle_in_progress", &T::lifecycle_in_progress),
                          json::required("lifecycle_verified", &T::lifecycle_verified),
                          json::required("lifecycle_closed", &T::lifecycle_closed),
                          json::required("overdue_open", &T::overdue_open),
                          json::required("reopened_open", &T::reopened_open),
                          json::required("closure_rate_pct", &T::closure_rate_pct),
                          json::required("overdue_rate_pct", &T::overdue_rate_pct),
                          json::required("reopened_rate_pct", &T::reopened_rate_pct),
                      });
}

constexpr auto json_record(json::Type<GovernanceDailyPoint>) {
  using T = GovernanceDailyPoint;
  return json::record("GovernanceDailyPoint",
                      std::tuple{
                          json::required("day_ts", &T::day_ts),
                          json::required("day_label", &T::day_label),
                          json::required("day_date", &T::day_date),
                          json::required("scan_runs", &T::scan_runs),
                          json::required("positive_scan_runs", &T::positive_scan_runs),
                          json::required("findings", &T::findings),
                          json::required("savings", &T::savings),
                          json::required("estimated_co2e_kg_monthly", &T::estimated_co2e_kg_monthly),
                          json::required("scan_checks_attempted", &T::scan_checks_attempted),
                          json::required("scan_checks_succeeded", &T::scan_checks_succeeded),
                          json::required("scan_checks_failed", &T::scan_checks_failed),
                          json::required("check_success_rate_pct", &T::check_success_rate_pct),
                      });
}

constexpr auto json_record(json::Type<GovernanceProviderRow>) {
  using T = GovernanceProviderRow;
  return json::record("GovernanceProviderRow",
                      std::tuple{
                          json::required("provider", &T::provider),
                          json::required("scan_runs", &T::scan_runs),
                          json::required("findings", &T::findings),
                          json::required("savings", &T::savings),
                          json::required("estimated_co2e_kg_monthly", &T::estimated_co2e_kg_monthly),
                          json::required("positive_scan_runs", &T::positive_scan_runs),
                      });
}

constexpr auto json_record(json::Type<GovernanceAccountRow>) {
  using T = GovernanceAccountRow;
  return json::record("GovernanceAccountRow", std::tuple{
                                                  json::required("account", &T::account),
                                                  json::required("scan_runs", &T::scan_runs),
                                                  json::required("coverage_pct", &T::coverage_pct),
                                              });
}

constexpr auto json_record(json::Type<GovernanceErrorCategoryRow>) {
  using T = GovernanceErrorCategoryRow;
  return json::record("GovernanceErrorCategoryRow", std::tuple{
                                                        json::required("category", &T::category),
                                                        json::required("label", &T::label),
                                                        json::required("count", &T::count),
                                                        json::required("ratio_pct", &T::ratio_pct),
                                                    });
}

constexpr auto json_record(json::Type<GovernanceErrorTaxonomy>) {
  using T = GovernanceErrorTaxonomy;
  return json::record("GovernanceErrorTaxonomy", std::tuple{
                                                     json::required("taxonomy_version", &T::taxonomy_version),
                                                     json::required("total_failed_checks", &T::total_failed_checks),
                                                     json::required("categories", &T::categories),
                                                 });
}

constexpr auto json_record(json::Type<GovernanceStatsResponse>) {
  using T = GovernanceStatsResponse;
  return json::record("GovernanceStatsResponse", std::tuple{
                                                     json::required("generated_at", &T::generated_at),
                                                     json::required("window_days", &T::window_days),
                                                     json::required("window_start_ts", &T::window_start_ts),
                                                     json::required("window_end_ts", &T::window_end_ts),
                                                     json::required("scorecard", &T::scorecard),
                                                     json::required("daily", &T::daily),
                                                     json::required("providers", &T::providers),
                                                     json::required("accounts", &T::accounts),
                                                     json::required("error_taxonomy", &T::error_taxonomy),
                                                 });
}

constexpr auto json_record(json::Type<GovernanceTrendResponse>) {
  using T = GovernanceTrendResponse;
  return json::record("GovernanceTrendResponse", std::tuple{
                                                     json::required("generated_at", &T::generated_at),
                                                     json::required("window_days", &T::window_days),
                                                     json::required("window_start_ts", &T::window_start_ts),
                                                     json::required("window_end_ts", &T::window_end_ts),
                                                     json::required("daily", &T::daily),
                                                 });
}

constexpr auto json_record(json::Type<GovernanceErrorTaxonomyResponse>) {
  using T = GovernanceErrorTaxonomyResponse;
  return json::record("GovernanceErrorTaxonomyResponse", std::tuple{
                                                             json::required("generated_at", &T::generated_at),
                                                             json::required("window_days", &T::window_days),
                                                             json::required("window_start_ts", &T::window_start_ts),
                                                             json::required("window_end_ts", &T::window_end_ts),
                                                             json::required("error_taxonomy", &T::error_taxonomy),
                                                         });
}

}  // namespace veydrin::governance
