#pragma once
// The local analyst's view of a window of days: which stored findings it reads (the newest
// completed scan of the window, else the current findings), what they cost against the scan
// before, and their breakdowns by account, provider and resource type. Everything is computed
// afresh from the store on each call; nothing outside the machine is asked.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/jobs/attribution.h"
#include "app/store/scan_results.h"
#include "core/json/codec.h"
#include "core/model/wasted_resource.h"

namespace veydrin::analyst {

struct AiAnalystBreakdownRow {
  std::string key;
  std::string label;
  double estimated_monthly_waste = 0;
  std::int64_t findings = 0;
  double share_pct = 0;  // of the summary's total, in percent, not rounded
  std::optional<double> delta_monthly_waste;
  std::optional<std::int64_t> delta_findings;

  bool operator==(const AiAnalystBreakdownRow&) const = default;
};

struct AiAnalystSummary {
  std::int64_t window_days = 0;
  std::string basis;  // "latest_scan_in_window", "current_findings_fallback" or "empty"
  std::optional<std::int64_t> latest_scan_id;
  std::optional<std::int64_t> latest_scan_at;
  std::uint64_t scan_count_in_window = 0;
  double total_monthly_waste = 0;
  std::int64_t total_findings = 0;
  std::optional<std::int64_t> previous_scan_id;
  std::optional<std::int64_t> previous_scan_at;
  std::optional<double> previous_total_monthly_waste;
  std::optional<std::int64_t> previous_total_findings;
  std::optional<double> delta_monthly_waste;
  std::optional<std::int64_t> delta_findings;
  std::vector<std::string> scanned_accounts;
  std::vector<AiAnalystBreakdownRow> accounts;
  std::vector<AiAnalystBreakdownRow> providers;
  std::vector<AiAnalystBreakdownRow> resource_types;
  std::vector<std::string> notes;

  bool operator==(const AiAnalystSummary&) const = default;
};

// Where the analyst's findings come from.
struct AiAnalystSource {
  std::optional<std::int64_t> history_id;
  std::optional<std::int64_t> scanned_at;
  std::string basis;
  std::vector<WastedResource> findings;
  jobs::AttributionMap attribution;
  std::vector<std::string> notes;
};

// Absent gives 30 days; otherwise 1..365.
std::int64_t clamp_window_days(std::optional<std::int64_t> window_days);

// The newest completed scan at or after now − window × 86,400 s; "empty" when there is none.
// Findings that cannot be read give none and a note carrying the reader's message.
AiAnalystSource latest_ai_source_for_window(const std::vector<store::ScanHistoryItem>& history,
                                            std::int64_t window_days, std::int64_t now);

// Trimmed, fully lower-cased, every character but an ASCII letter or digit as "_", "_" trimmed.
std::string normalize_ai_bucket_key(std::string_view text);

enum class Dimension { Account, Provider, ResourceType };

struct BucketRef {
  std::string key;
  std::string label;
};

// The bucket a finding falls into for one dimension, or none. The summary groups by it and the
// drill-down selects by it, so every bucket the summary shows opens to its findings.
std::optional<BucketRef> bucket_of(Dimension dimension, const WastedResource& finding,
                                   const jobs::AttributionMap& attribution);

struct Bucket {
  std::string label;
  double waste = 0;
  std::int64_t count = 0;
};
using BucketMap = std::map<std::string, Bucket, std::less<>>;

std::vector<AiAnalystBreakdownRow> build_ai_breakdown_rows(BucketMap current, const BucketMap* previous,
                                                           double total_monthly_waste);

AiAnalystSummary compute_ai_analyst_summary(
    std::int64_t window_days, std::string basis, std::optional<std::int64_t> latest_scan_id,
    std::optional<std::int64_t> latest_scan_at, std::optional<std::int64_t> previous_scan_id,
    std::optional<std::int64_t> previous_scan_at, std::optional<std::vector<WastedResource>> previous_findings,
    std::uint64_t scan_count_in_window, std::vector<std::string> scanned_accounts, std::vector<WastedResource> findings,
    const jobs::AttributionMap& attribution, const std::optional<jobs::AttributionMap>& previous_attribution,
    std::vector<std::string> notes);

// The summary of the stored data at `now`; a store failure is thrown unchanged.
AiAnalystSummary summary_from_store(const store::StorePool& pool, std::int64_t window_days, std::int64_t now);

// Descending waste where NaN equals NaN and ranks after every number: a strict weak ordering.
bool waste_before(double a, double b);
bool waste_equal(double a, double b);

constexpr auto json_record(json::Type<AiAnalystBreakdownRow>) {
  using T = AiAnalystBreakdownRow;
  return json::record("AiAnalystBreakdownRow",
                      std::tuple{
                          json::required("key", &T::key),
                          json::required("label", &T::label),
                          json::required("estimated_monthly_waste", &T::estimated_monthly_waste),
                          json::required("findings", &T::findings),
                          json::required("share_pct", &T::share_pct),
                          json::optional("delta_monthly_waste", &T::delta_monthly_waste),
                          json::optional("delta_findings", &T::delta_findings),
                      });
}

constexpr auto json_record(json::Type<AiAnalystSummary>) {
  using T = AiAnalystSummary;
  return json::record("AiAnalystSummary",
                      std::tuple{
                          json::required("window_days", &T::window_days),
                          json::required("basis", &T::basis),
                          json::optional("latest_scan_id", &T::latest_scan_id),
                          json::optional("latest_scan_at", &T::latest_scan_at),
                          json::required("scan_count_in_window", &T::scan_count_in_window),
                          json::required("total_monthly_waste", &T::total_monthly_waste),
                          json::required("total_findings", &T::total_findings),
                          json::optional("previous_scan_id", &T::previous_scan_id),
                          json::optional("previous_scan_at", &T::previous_scan_at),
                          json::optional("previous_total_monthly_waste", &T::previous_total_monthly_waste),
                          json::optional("previous_total_findings", &T::previous_total_findings),
                          json::optional("delta_monthly_waste", &T::delta_monthly_waste),
                          json::optional("delta_findings", &T::delta_findings),
                          json::required("scanned_accounts", &T::scanned_accounts),
                          json::required("accounts", &T::accounts),
                          json::required("providers", &T::providers),
                          json::required("resource_types", &T::resource_types),
                          json::required("notes", &T::notes),
                      });
}

}  // namespace veydrin::analyst
