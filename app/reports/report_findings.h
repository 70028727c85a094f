#pragma once
// Reading stored findings as the reports see them: generic JSON values (a history row keeps its
// findings as written), a text member or the empty text, and one reading of a finding's cost.
// Figures are gathered in tallies and ranked the same way by every report.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/store/scan_results.h"
#include "core/json/value.h"

namespace veydrin::reports {

// The elements of a history row's `results_json`; nothing when the text is not a JSON array.
std::optional<std::vector<json::Value>> parse_findings_array(std::string_view results_json);

// The member when it is a JSON string; otherwise, or when `finding` is no object, empty.
std::string_view finding_text(const json::Value& finding, std::string_view member);

// "estimated_monthly_cost": a JSON number, or a text that is wholly a decimal literal (sign,
// digits, fraction, exponent). Anything else reads as 0, the words for infinity and
// not-a-number, hexadecimal and out-of-range values included.
double finding_cost(const json::Value& finding);
// The cost a report adds up: negative costs count as 0.
double counted_waste(const json::Value& finding);

// A window of days back from `now` to the second: 30 when absent, clamped to min..max.
struct RollingWindow {
  std::int64_t days = 30;
  std::int64_t cutoff = 0;  // rows at or after this second count
};
RollingWindow rolling_window(std::optional<std::int64_t> window_days, std::int64_t now, std::int64_t min_days,
                             std::int64_t max_days);

// Calls `visit` with each finding of the rows that count for a windowed report (completed in any
// ASCII case, not older than the cut-off), rows and findings in stored order. A row whose
// findings are not a JSON array adds nothing.
void for_each_windowed_finding(std::span<const store::ScanHistoryItem> history, const RollingWindow& window,
                               const std::function<void(const json::Value&)>& visit);

struct WasteTally {
  std::int64_t findings = 0;
  double estimated_monthly_waste = 0;
  void add(double waste) {
    ++findings;
    estimated_monthly_waste += waste;
  }
};

// The rows of a tally, ranked by waste (descending), then count (descending), then the key
// ascending (the map's order; texts by bytes), at most `cap` of them.
template <class Row, class Key, class MakeRow>
std::vector<Row> ranked_rows(const std::map<Key, WasteTally>& tallies, MakeRow make_row,
                             std::size_t cap = std::numeric_limits<std::size_t>::max()) {
  std::vector<const std::pair<const Key, WasteTally>*> order;
  order.reserve(tallies.size());
  for (const auto& entry : tallies) order.push_back(&entry);
  std::stable_sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
    if (a->second.estimated_monthly_waste != b->second.estimated_monthly_waste)
      return a->second.estimated_monthly_waste > b->second.estimated_monthly_waste;
    return a->second.findings > b->second.findings;
  });
  if (order.size() > cap) order.resize(cap);
  std::vector<Row> rows;
  rows.reserve(order.size());
  for (const auto* entry : order) rows.push_back(make_row(entry->first, entry->second));
  return rows;
}

}  // namespace veydrin::reports
