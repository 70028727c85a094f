#include "app/analyst/analyst_drilldown.h"

#include <algorithm>
#include <utility>

#include "app/store/scan_results.h"
#include "core/text/utf8.h"

namespace veydrin::analyst {

namespace {

std::optional<Dimension> dimension_named(std::string_view name) {
  if (name == "account") return Dimension::Account;
  if (name == "provider") return Dimension::Provider;
  if (name == "resource_type") return Dimension::ResourceType;
  return std::nullopt;
}

std::optional<std::string> unless_empty(const std::string& text) {
  if (text.empty()) return std::nullopt;
  return text;
}

std::string label_of(Dimension dimension, const AiAnalystDrilldownRow& first, const std::string& key) {
  switch (dimension) {
    case Dimension::Provider:
      return first.provider;
    case Dimension::ResourceType:
      return first.resource_type;
    case Dimension::Account:
      return first.account_name.value_or(first.account_id.value_or(key));
  }
  return key;
}

}  // namespace

AiAnalystDrilldownResponse drill_into(std::int64_t window_days, AiAnalystSource source, std::string dimension,
                                      std::string key) {
  AiAnalystDrilldownResponse response{.window_days = window_days,
                                      .basis = std::move(source.basis),
                                      .latest_scan_id = source.history_id,
                                      .latest_scan_at = source.scanned_at,
                                      .dimension = std::move(dimension),
                                      .selected_key = std::move(key),
                                      .notes = std::move(source.notes)};
  const auto chosen = dimension_named(response.dimension);
  if (chosen) {
    for (auto& finding : source.findings) {
      const auto bucket = bucket_of(*chosen, finding, source.attribution);
      if (!bucket || bucket->key != response.selected_key) continue;
      AiAnalystDrilldownRow row;
      if (const auto it = source.attribution.find(jobs::resource_attribution_key(finding));
          it != source.attribution.end()) {
        row.account_id = unless_empty(it->second.account_id);
        row.account_name = unless_empty(it->second.account_name);
      }
      row.provider = std::move(finding.provider);
      row.region = std::move(finding.region);
      row.resource_type = std::move(finding.resource_type);
      row.resource_id = std::move(finding.id);
      row.details = std::move(finding.details);
      row.action_type = std::move(finding.action_type);
      row.estimated_monthly_waste = finding.estimated_monthly_cost;
      response.rows.push_back(std::move(row));
    }
  }
  std::stable_sort(response.rows.begin(), response.rows.end(),
                   [](const AiAnalystDrilldownRow& a, const AiAnalystDrilldownRow& b) {
                     if (!waste_equal(a.estimated_monthly_waste, b.estimated_monthly_waste))
                       return waste_before(a.estimated_monthly_waste, b.estimated_monthly_waste);
                     if (a.provider != b.provider) return a.provider < b.provider;
                     return a.resource_id < b.resource_id;
                   });
  response.selected_label =
      response.rows.empty() ? response.selected_key : label_of(*chosen, response.rows.front(), response.selected_key);
  for (const auto& row : response.rows)
    if (row.estimated_monthly_waste > 0) response.total_monthly_waste += row.estimated_monthly_waste;
  response.total_findings = static_cast<std::int64_t>(response.rows.size());
  return response;
}

AiAnalystDrilldownResponse drilldown_from_store(const store::StorePool& pool, std::int64_t window_days,
                                                std::string_view dimension, std::string_view key, std::int64_t now) {
  std::string normal_dimension = text::to_lower_unicode(text::trim(dimension));
  std::string trimmed_key(text::trim(key));
  AiAnalystSource source = latest_ai_source_for_window(store::get_scan_history(pool), window_days, now);
  if (!source.history_id) {
    std::vector<WastedResource> current = store::get_scan_results(pool);
    if (!current.empty()) {
      source.findings = std::move(current);
      source.basis = "current_findings_fallback";
      source.notes.push_back(
          "No completed historical scan was found in the selected window. Showing current findings.");
    }
  }
  return drill_into(window_days, std::move(source), std::move(normal_dimension), std::move(trimmed_key));
}

}  // namespace veydrin::analyst
