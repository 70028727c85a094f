#pragma once
// Reading the fixtures that a screen's paged view and the screen's own functions are both
// checked against (tests/ui/*_view_fixture.json).
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/store_commands/enriched_scan_results.h"
#include "core/json/value.h"

namespace veydrin::store_commands::testing {

inline json::Value read_view_fixture(const char* path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return json::parse(text.str());
}

// A fixture finding names only what matters to it; every other row member is empty.
inline EnrichedScanResult fixture_finding(json::Value record) {
  for (const char* key : {"region", "details", "action_type", "detection_reason", "evidence_summary", "action_caution",
                          "estimation_rationale", "confidence_level", "review_priority"})
    if (!record.contains(key)) record[key] = "";
  for (const char* key : {"owner_assigned", "is_overdue", "was_reopened"})
    if (!record.contains(key)) record[key] = false;
  return json::from_value<EnrichedScanResult>(record);
}

// The ids (first column) of a keys+rows table's rows, in order.
inline std::vector<std::string> row_ids(const json::Value& table) {
  std::vector<std::string> out;
  for (const json::Value& row : table.at("rows")) out.push_back(row.at(0).get<std::string>());
  return out;
}

}  // namespace veydrin::store_commands::testing
