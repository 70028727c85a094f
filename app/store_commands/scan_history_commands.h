#pragma once
// The scan history as the page lists and prunes it, the failure records of the newest scan for
// the results and dashboard pages, and the summary of one row that the local API's history list
// answers with.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/base/app_handle.h"
#include "app/jobs/check_failure_records.h"
#include "app/store/scan_results.h"
#include "core/json/value.h"

namespace veydrin::store_commands {

// A stored scan as the window lists it: the row, and the failure records of its summary.
struct ScanHistoryEntry : store::ScanHistoryItem {
  std::vector<jobs::CheckFailure> check_failures;

  bool operator==(const ScanHistoryEntry&) const = default;
};

// Every row, newest first, no paging.
std::vector<ScanHistoryEntry> get_scan_history_body(const base::AppHandle& app);
// The failure records of the newest completed scan; none when there is no such scan.
std::vector<jobs::CheckFailure> get_latest_scan_check_failures_body(const base::AppHandle& app);
// Null also when no row has that id; the current findings are not touched.
void delete_scan_history_body(const base::AppHandle& app, std::int64_t id);

struct ApiScanHistorySummary {
  std::int64_t id = 0;
  std::int64_t scanned_at = 0;
  double total_waste = 0;
  std::int64_t resource_count = 0;
  std::string status;
  std::uint64_t results_count = 0;       // elements of the stored findings array; 0 when it is not one
  std::optional<json::Value> scan_meta;  // the stored summary as a value; absent when missing, null or not JSON
  std::vector<jobs::CheckFailure> check_failures;  // of the stored summary

  bool operator==(const ApiScanHistorySummary&) const = default;
};

ApiScanHistorySummary map_scan_history_summary(store::ScanHistoryItem item);

}  // namespace veydrin::store_commands

template <>
struct veydrin::json::Record<veydrin::store_commands::ApiScanHistorySummary> {
  using T = store_commands::ApiScanHistorySummary;
  static constexpr std::string_view name = "ApiScanHistorySummary";
  static constexpr auto fields = std::tuple{
      required("id", &T::id),
      required("scanned_at", &T::scanned_at),
      required("total_waste", &T::total_waste),
      required("resource_count", &T::resource_count),
      required("status", &T::status),
      required("results_count", &T::results_count),
      optional("scan_meta", &T::scan_meta),
      required("check_failures", &T::check_failures),
  };
};

template <>
struct veydrin::json::Record<veydrin::store_commands::ScanHistoryEntry> {
  using T = store_commands::ScanHistoryEntry;
  static constexpr std::string_view name = "ScanHistoryEntry";
  static constexpr auto fields = std::tuple_cat(Record<store::ScanHistoryItem>::fields,
                                                std::tuple{required("check_failures", &T::check_failures)});
};
