#include "app/reports/report_source.h"

#include <algorithm>

#include "app/reports/report_findings.h"
#include "app/store/scan_results.h"

namespace veydrin::reports {

ReportSource collect_report_source(const store::StorePool& pool, std::optional<std::int64_t> scan_history_id,
                                   std::int64_t now) {
  std::vector<store::ScanHistoryItem> history = store::get_scan_history(pool);
  std::stable_sort(history.begin(), history.end(),
                   [](const auto& a, const auto& b) { return a.scanned_at > b.scanned_at; });
  const store::ScanHistoryItem* chosen = nullptr;
  if (scan_history_id) {
    const auto found =
        std::find_if(history.begin(), history.end(), [&](const auto& row) { return row.id == *scan_history_id; });
    if (found == history.end()) throw ReportRefusal(404, "scan history id not found");
    chosen = &*found;
  } else if (!history.empty()) {
    chosen = &history.front();
  }

  ReportSource source;
  if (chosen) {
    source.scan_history_id = chosen->id;
    source.scanned_at = chosen->scanned_at;
    source.total_waste = chosen->total_waste;
    source.scan_status = chosen->status;
    source.findings = parse_findings_array(chosen->results_json).value_or(std::vector<json::Value>{});
    return source;
  }
  source.scanned_at = now;
  source.scan_status = "current";
  for (const WastedResource& finding : store::get_scan_results(pool)) {
    source.total_waste += finding.estimated_monthly_cost;
    source.findings.push_back(json::to_value(finding));
  }
  return source;
}

}  // namespace veydrin::reports
