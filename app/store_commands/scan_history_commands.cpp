#include "app/store_commands/scan_history_commands.h"

#include "app/store_commands/store_command.h"
#include "core/json/text_source.h"

namespace veydrin::store_commands {

namespace {

// The number of elements when the text is one JSON array, else 0. Counts without building the
// findings: a history row can hold a whole scan.
std::uint64_t array_length(std::string_view text) {
  try {
    json::TextSource source(text);
    if (source.peek() != json::Token::Array) return 0;
    std::uint64_t count = 0;
    source.begin_array();
    while (source.next_element()) {
      source.skip_value();
      ++count;
    }
    source.end_array();
    source.finish();
    return count;
  } catch (const json::Error&) {
    return 0;
  }
}

std::optional<json::Value> parse_meta(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  try {
    json::Value value = json::parse(*text);
    if (value.is_null()) return std::nullopt;
    return value;
  } catch (const json::Error&) {
    return std::nullopt;
  }
}

}  // namespace

std::vector<ScanHistoryEntry> get_scan_history_body(const base::AppHandle& app) {
  std::vector<store::ScanHistoryItem> rows =
      with_store(app, [](const store::StorePool& pool) { return store::get_scan_history(pool); });
  std::vector<ScanHistoryEntry> entries;
  entries.reserve(rows.size());
  for (auto& row : rows) {
    auto failures = jobs::scan_meta_check_failures(row.scan_meta);
    entries.push_back({std::move(row), std::move(failures)});
  }
  return entries;
}

std::vector<jobs::CheckFailure> get_latest_scan_check_failures_body(const base::AppHandle& app) {
  return jobs::scan_meta_check_failures(
      with_store(app, [](const store::StorePool& pool) { return store::latest_completed_scan_meta(pool); }));
}

void delete_scan_history_body(const base::AppHandle& app, std::int64_t id) {
  with_store(app, [&](const store::StorePool& pool) { store::delete_scan_history(pool, id); });
}

ApiScanHistorySummary map_scan_history_summary(store::ScanHistoryItem item) {
  auto failures = jobs::scan_meta_check_failures(item.scan_meta);
  return {.id = item.id,
          .scanned_at = item.scanned_at,
          .total_waste = item.total_waste,
          .resource_count = item.resource_count,
          .status = std::move(item.status),
          .results_count = array_length(item.results_json),
          .scan_meta = parse_meta(item.scan_meta),
          .check_failures = std::move(failures)};
}

}  // namespace veydrin::store_commands
