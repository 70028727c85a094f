#include "app/analyst/analyst_summary.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/json/error.h"
#include "core/text/utf8.h"

namespace veydrin::analyst {

namespace {

constexpr std::int64_t seconds_per_day = 86'400;

bool in_window(const store::ScanHistoryItem& row, std::int64_t cutoff) {
  return text::equals_ignore_ascii_case(row.status, "completed") && row.scanned_at >= cutoff;
}

std::vector<const store::ScanHistoryItem*> rows_in_window(const std::vector<store::ScanHistoryItem>& history,
                                                          std::int64_t window_days, std::int64_t now) {
  const std::int64_t cutoff = now - window_days * seconds_per_day;
  std::vector<const store::ScanHistoryItem*> rows;
  for (const auto& row : history)
    if (in_window(row, cutoff)) rows.push_back(&row);
  return rows;
}

// A negative or NaN cost adds nothing to a waste total.
double counted_waste(double cost) { return cost > 0 ? cost : 0.0; }

double total_waste_of(const std::vector<WastedResource>& findings) {
  double total = 0;
  for (const auto& finding : findings) total += counted_waste(finding.estimated_monthly_cost);
  return total;
}

std::optional<BucketRef> text_bucket(std::string_view text) {
  const std::string_view label = text::trim(text);
  if (label.empty()) return std::nullopt;
  std::string key = normalize_ai_bucket_key(label);
  if (key.empty()) key = "unknown";
  return BucketRef{std::move(key), std::string(label)};
}

void add_to(BucketMap& buckets, BucketRef ref, double cost) {
  auto [it, inserted] = buckets.try_emplace(std::move(ref.key));
  if (inserted) it->second.label = std::move(ref.label);
  it->second.waste += counted_waste(cost);
  it->second.count += 1;
}

struct DimensionBuckets {
  BucketMap accounts, providers, resource_types;
};

void add_finding(DimensionBuckets& buckets, const WastedResource& finding, const jobs::AttributionMap* attribution) {
  if (attribution && !attribution->empty())
    if (auto ref = bucket_of(Dimension::Account, finding, *attribution))
      add_to(buckets.accounts, std::move(*ref), finding.estimated_monthly_cost);
  static const jobs::AttributionMap none;
  if (auto ref = bucket_of(Dimension::Provider, finding, none))
    add_to(buckets.providers, std::move(*ref), finding.estimated_monthly_cost);
  if (auto ref = bucket_of(Dimension::ResourceType, finding, none))
    add_to(buckets.resource_types, std::move(*ref), finding.estimated_monthly_cost);
}

std::optional<std::vector<WastedResource>> read_findings(const std::string& results_json, std::string* error) {
  try {
    return json::from_text<std::vector<WastedResource>>(results_json);
  } catch (const json::Error& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
}

}  // namespace

std::int64_t clamp_window_days(std::optional<std::int64_t> window_days) {
  if (!window_days) return 30;
  return std::clamp<std::int64_t>(*window_days, 1, 365);
}

bool waste_equal(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

bool waste_before(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a > b;
}

AiAnalystSource latest_ai_source_for_window(const std::vector<store::ScanHistoryItem>& history,
                                            std::int64_t window_days, std::int64_t now) {
  const auto rows = rows_in_window(history, window_days, now);
  if (rows.empty()) return {.basis = "empty"};
  const store::ScanHistoryItem& newest = *rows.front();
  AiAnalystSource source{.history_id = newest.id, .scanned_at = newest.scanned_at, .basis = "latest_scan_in_window"};
  std::string error;
  if (auto findings = read_findings(newest.results_json, &error)) {
    source.findings = std::move(*findings);
  } else {
    source.notes.push_back("Stored scan payload could not be fully parsed: " + error);
  }
  source.attribution = jobs::extract_scan_meta_attribution(newest.scan_meta);
  return source;
}

std::string normalize_ai_bucket_key(std::string_view text) {
  const std::string lowered = text::to_lower_unicode(text::trim(text));
  std::string key;
  key.reserve(lowered.size());
  for (char32_t c : text::to_scalars(lowered)) {
    const bool ascii_alnum = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    key += ascii_alnum ? static_cast<char>(c) : '_';
  }
  const auto first = key.find_first_not_of('_');
  if (first == std::string::npos) return {};
  return key.substr(first, key.find_last_not_of('_') - first + 1);
}

std::optional<BucketRef> bucket_of(Dimension dimension, const WastedResource& finding,
                                   const jobs::AttributionMap& attribution) {
  switch (dimension) {
    case Dimension::Provider:
      return text_bucket(finding.provider);
    case Dimension::ResourceType:
      return text_bucket(finding.resource_type);
    case Dimension::Account: {
      const auto it = attribution.find(jobs::resource_attribution_key(finding));
      if (it == attribution.end()) return std::nullopt;
      const std::string_view id = text::trim(it->second.account_id);
      const std::string_view name = text::trim(it->second.account_name);
      const std::string_view label = name.empty() ? id : name;
      if (label.empty()) return std::nullopt;
      std::string key = id.empty() ? normalize_ai_bucket_key(label) : std::string(id);
      if (key.empty()) key = "unknown";
      return BucketRef{std::move(key), std::string(label)};
    }
  }
  return std::nullopt;
}

std::vector<AiAnalystBreakdownRow> build_ai_breakdown_rows(BucketMap current, const BucketMap* previous,
                                                           double total_monthly_waste) {
  std::vector<AiAnalystBreakdownRow> rows;
  rows.reserve(current.size());
  for (auto& [key, bucket] : current) {
    AiAnalystBreakdownRow row{.key = key,
                              .label = std::move(bucket.label),
                              .estimated_monthly_waste = bucket.waste,
                              .findings = bucket.count,
                              .share_pct = total_monthly_waste > 0 ? bucket.waste / total_monthly_waste * 100 : 0.0};
    if (previous) {
      if (const auto before = previous->find(key); before != previous->end()) {
        row.delta_monthly_waste = bucket.waste - before->second.waste;
        row.delta_findings = bucket.count - before->second.count;
      }
    }
    rows.push_back(std::move(row));
  }
  std::stable_sort(rows.begin(), rows.end(), [](const AiAnalystBreakdownRow& a, const AiAnalystBreakdownRow& b) {
    if (!waste_equal(a.estimated_monthly_waste, b.estimated_monthly_waste))
      return waste_before(a.estimated_monthly_waste, b.estimated_monthly_waste);
    if (a.findings != b.findings) return a.findings > b.findings;
    return a.label < b.label;
  });
  return rows;
}

AiAnalystSummary compute_ai_analyst_summary(
    std::int64_t window_days, std::string basis, std::optional<std::int64_t> latest_scan_id,
    std::optional<std::int64_t> latest_scan_at, std::optional<std::int64_t> previous_scan_id,
    std::optional<std::int64_t> previous_scan_at, std::optional<std::vector<WastedResource>> previous_findings,
    std::uint64_t scan_count_in_window, std::vector<std::string> scanned_accounts, std::vector<WastedResource> findings,
    const jobs::AttributionMap& attribution, const std::optional<jobs::AttributionMap>& previous_attribution,
    std::vector<std::string> notes) {
  AiAnalystSummary summary{.window_days = window_days,
                           .basis = std::move(basis),
                           .latest_scan_id = latest_scan_id,
                           .latest_scan_at = latest_scan_at,
                           .scan_count_in_window = scan_count_in_window,
                           .total_monthly_waste = total_waste_of(findings),
                           .total_findings = static_cast<std::int64_t>(findings.size()),
                           .previous_scan_id = previous_scan_id,
                           .previous_scan_at = previous_scan_at,
                           .scanned_accounts = std::move(scanned_accounts)};
  DimensionBuckets previous;
  if (previous_findings) {
    summary.previous_total_monthly_waste = total_waste_of(*previous_findings);
    summary.previous_total_findings = static_cast<std::int64_t>(previous_findings->size());
    summary.delta_monthly_waste = summary.total_monthly_waste - *summary.previous_total_monthly_waste;
    summary.delta_findings = summary.total_findings - *summary.previous_total_findings;
    const jobs::AttributionMap* previous_map = previous_attribution ? &*previous_attribution : nullptr;
    for (const auto& finding : *previous_findings) add_finding(previous, finding, previous_map);
  }
  DimensionBuckets current;
  for (const auto& finding : findings) add_finding(current, finding, &attribution);

  summary.notes = std::move(notes);
  if (summary.total_findings == 0)
    summary.notes.push_back("No findings are available in the selected analyst window yet.");
  const double total = summary.total_monthly_waste;
  const auto rows = [total](BucketMap& now, const BucketMap& before) {
    return build_ai_breakdown_rows(std::move(now), before.empty() ? nullptr : &before, total);
  };
  summary.accounts = rows(current.accounts, previous.accounts);
  summary.providers = rows(current.providers, previous.providers);
  summary.resource_types = rows(current.resource_types, previous.resource_types);
  return summary;
}

AiAnalystSummary summary_from_store(const store::StorePool& pool, std::int64_t window_days, std::int64_t now) {
  const std::vector<store::ScanHistoryItem> history = store::get_scan_history(pool);
  const auto rows = rows_in_window(history, window_days, now);
  std::optional<std::int64_t> previous_id, previous_at;
  std::optional<std::vector<WastedResource>> previous_findings;
  std::optional<jobs::AttributionMap> previous_attribution;
  if (rows.size() >= 2) {
    const store::ScanHistoryItem& previous = *rows[1];
    previous_id = previous.id;
    previous_at = previous.scanned_at;
    previous_attribution = jobs::extract_scan_meta_attribution(previous.scan_meta);
    previous_findings = read_findings(previous.results_json, nullptr);
  }
  AiAnalystSource source = latest_ai_source_for_window(history, window_days, now);
  if (source.history_id) {
    // The source row is the newest in the window, read above with the rest of the history.
    std::vector<std::string> accounts = jobs::extract_scan_meta_accounts(rows.front()->scan_meta);
    return compute_ai_analyst_summary(window_days, std::move(source.basis), source.history_id, source.scanned_at,
                                      previous_id, previous_at, std::move(previous_findings), rows.size(),
                                      std::move(accounts), std::move(source.findings), source.attribution,
                                      previous_attribution, std::move(source.notes));
  }
  std::vector<WastedResource> current = store::get_scan_results(pool);
  const bool empty = current.empty();
  return compute_ai_analyst_summary(
      window_days, empty ? "empty" : "current_findings_fallback", std::nullopt, std::nullopt, std::nullopt,
      std::nullopt, std::nullopt, 0, {}, std::move(current), {}, std::nullopt,
      {empty ? "Run a scan to populate AI Analyst with local findings."
             : "No completed historical scan was found in the selected window. Showing the current findings table "
               "instead."});
}

}  // namespace veydrin::analyst
