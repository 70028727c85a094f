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

constexpr auto json_record(json::Type<ApiScanHistorySummary>) {
  using T = ApiScanHistorySummary;
  return json::record("ApiScanHistorySummary", std::tuple{
                                                   json::required("id", &T::id),
                                                   json::required("scanned_at", &T::scanned_at),
                                                   json::required("total_waste", &T::total_waste),
                                                   json::required("resource_count", &T::resource_count),
                                                   json::required("status", &T::status),
                                                   json::required("results_count", &T::results_count),
                                                   json::optional("scan_meta", &T::scan_meta),
                                                   json::required("check_failures", &T::check_failures),
                                               });
}

constexpr auto json_record(json::Type<ScanHistoryEntry>) {
  using T = ScanHistoryEntry;
  return json::record("ScanHistoryEntry",
                      std::tuple_cat(json::record_of<store::ScanHistoryItem>.fields,
                                     std::tuple{json::required("check_failures", &T::check_failures)}));
}

}  // namespace veydrin::store_commands
