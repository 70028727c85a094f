#include "app/governance/governance_stats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "app/governance/error_category.h"
#include "app/governance/governance_labels.h"
#include "core/json/value.h"
#include "core/model/wasted_resource.h"
#include "core/text/utf8.h"

namespace veydrin::governance {

namespace {

constexpr std::int64_t day_seconds = 86400;
constexpr double co2e_per_dollar = 0.42;

struct Category {
  std::string_view key;
  std::string_view label;
};
constexpr std::array<Category, 7> categories{{
    {"auth", "Authentication / Authorization"},
    {"network", "Network Connectivity"},
    {"timeout", "Timeout"},
    {"config", "Configuration"},
    {"rate_limit", "Rate Limited"},
    {"service", "Provider Service"},
    {"unknown", "Unknown"},
}};

std::size_t category_index(std::string_view key) {
  for (std::size_t i = 0; i < categories.size(); ++i) {
    if (categories[i].key == key) return i;
  }
  return categories.size() - 1;
}

// Halves away from zero, as every figure of the answer rounds.
double round_to(double value, double scale) { return std::round(value * scale) / scale; }
double two_decimals(double value) { return round_to(value, 100); }
double co2e_estimate(double savings) { return round_to(std::max(savings, 0.0) * co2e_per_dollar, 100); }
template <class A, class B>
double percent(A part, B whole) {
  return std::round(static_cast<double>(part) / static_cast<double>(whole) * 100 * 10) / 10;
}

std::int64_t floor_div(std::int64_t value, std::int64_t by) {
  const std::int64_t q = value / by;
  return (value % by < 0) ? q - 1 : q;
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? INT64_MAX : INT64_MIN;
  return sum;
}

std::string padded(std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// The UTC date of a day start, or its decimal seconds where the calendar ends.
std::pair<std::string, std::string> day_labels(std::int64_t day_ts) {
  // Days since 1970-01-01 to a proleptic Gregorian date (H. Hinnant's civil_from_days).
  std::int64_t z = floor_div(day_ts, day_seconds) + 719468;
  const std::int64_t era = floor_div(z, 146097);
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  if (year < -262144 || year > 262143) return {std::to_string(day_ts), std::to_string(day_ts)};
  std::string year_text = year < 0 ? "-" + padded(-year, 4) : (year > 9999 ? "+" : "") + padded(year, 4);
  std::string label = padded(month, 2) + "-" + padded(day, 2);
  return {label, year_text + "-" + label};
}

struct Totals {
  std::uint64_t scan_runs = 0;
  std::uint64_t positive_scan_runs = 0;
  std::uint64_t findings = 0;
  double savings = 0;
  std::int64_t attempted = 0;
  std::int64_t succeeded = 0;
  std::int64_t failed = 0;

  void add_scan(bool positive, std::uint64_t scan_findings, double scan_savings, std::int64_t a, std::int64_t s,
                std::int64_t f) {
    scan_runs += 1;
    positive_scan_runs += positive ? 1 : 0;
    findings += scan_findings;
    savings += scan_savings;
    attempted = saturating_add(attempted, std::max<std::int64_t>(a, 0));
    succeeded = saturating_add(succeeded, std::max<std::int64_t>(s, 0));
    failed = saturating_add(failed, std::max<std::int64_t>(f, 0));
  }
};

struct ProviderTotals {
  std::uint64_t scan_runs = 0;
  std::uint64_t findings = 0;
  double savings = 0;
  std::uint64_t positive_scan_runs = 0;
};

struct ScanProvider {
  const std::string* name;
  std::uint64_t findings = 0;
  double savings = 0;
};

// A check count of the summary: integers as they are (capped at the signed top), fractions
// rounded half away from zero with saturation, NaN and everything that is no number 0.
std::int64_t meta_count(const json::Value& meta, std::string_view key) {
  if (!meta.is_object()) return 0;
  const auto member = meta.find(key);
  if (member == meta.end()) return 0;
  if (member->is_number_unsigned()) {
    const auto n = member->get<std::uint64_t>();
    return n > static_cast<std::uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<std::int64_t>(n);
  }
  if (member->is_number_integer()) return member->get<std::int64_t>();
  if (!member->is_number_float()) return 0;
  const double f = member->get<double>();
  if (std::isnan(f)) return 0;
  const double rounded = std::round(f);
  if (rounded >= 9223372036854775808.0) return INT64_MAX;
  if (rounded < -9223372036854775808.0) return INT64_MIN;
  return static_cast<std::int64_t>(rounded);
}

json::Value parsed_meta(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  try {
    return json::parse(*text);
  } catch (const json::Error&) {
    return nullptr;
  }
}

std::vector<WastedResource> parsed_findings(const std::string& text) {
  try {
    return json::from_text<std::vector<WastedResource>>(text);
  } catch (const json::Error&) {
    return {};
  }
}

}  // namespace

GovernanceStatsResponse compute_governance_stats(std::span<const store::ScanHistoryItem> history,
                                                 std::span<const store::FindingLifecycleRecord> lifecycle,
                                                 std::optional<std::int64_t> window_days, std::int64_t now) {
  now = std::max<std::int64_t>(now, 0);
  const std::int64_t window = window_days ? std::clamp<std::int64_t>(*window_days, 7, 90) : 30;
  const std::int64_t today_number = now / day_seconds;
  const std::int64_t first_day_number = today_number - window + 1;

  GovernanceStatsResponse out;
  out.generated_at = now;
  out.window_days = window;
  out.window_end_ts = today_number * day_seconds;
  out.window_start_ts = first_day_number * day_seconds;

  std::vector<Totals> days(static_cast<std::size_t>(window));
  std::array<std::int64_t, categories.size()> category_counts{};
  std::map<std::string, ProviderTotals> providers;
  std::map<std::string, std::uint64_t> accounts;
  std::unordered_map<std::string, std::string> provider_names;  // as found -> as shown
  Totals window_totals;
  std::optional<std::int64_t> last_scan_at;

  std::vector<ScanProvider> scan_providers;
  std::set<std::string> scan_accounts;
  for (const store::ScanHistoryItem& row : history) {
    const std::int64_t day_number = floor_div(row.scanned_at, day_seconds);
    if (day_number < first_day_number || day_number > today_number) continue;

    const std::vector<WastedResource> findings = parsed_findings(row.results_json);
    scan_providers.clear();
    double scan_savings = 0;
    for (const WastedResource& finding : findings) {
      auto name = provider_names.find(finding.provider);
      if (name == provider_names.end()) {
        name = provider_names.emplace(finding.provider, normalize_governance_provider(finding.provider)).first;
      }
      auto entry = std::find_if(scan_providers.begin(), scan_providers.end(),
                                [&](const ScanProvider& p) { return *p.name == name->second; });
      if (entry == scan_providers.end()) entry = scan_providers.insert(scan_providers.end(), {&name->second});
      const double cost = finding.estimated_monthly_cost;
      const double contribution = std::isfinite(cost) && cost > 0 ? cost : 0;
      entry->findings += 1;
      entry->savings += contribution;
      scan_savings += contribution;
    }

    const json::Value meta = parsed_meta(row.scan_meta);
    const std::int64_t attempted = meta_count(meta, "scan_checks_attempted");
    const std::int64_t succeeded = meta_count(meta, "scan_checks_succeeded");
    const std::int64_t failed = meta_count(meta, "scan_checks_failed");

    std::map<std::string, std::int64_t> buckets = parse_governance_error_bucket_counts(meta);
    std::int64_t bucket_sum = 0;
    for (const auto& [key, count] : buckets) bucket_sum = saturating_add(bucket_sum, count);
    const std::int64_t failed_floor = std::max<std::int64_t>(failed, 0);
    if (bucket_sum < failed_floor) buckets["unknown"] += failed_floor - bucket_sum;
    for (const auto& [key, count] : buckets) {
      std::int64_t& total = category_counts[category_index(normalize_governance_error_category_key(key))];
      total = saturating_add(total, std::max<std::int64_t>(count, 0));
    }

    scan_accounts.clear();
    if (meta.is_object()) {
      const auto named = meta.find("scanned_accounts");
      if (named != meta.end() && named->is_array()) {
        for (const json::Value& account : *named) {
          if (!account.is_string()) continue;
          std::string label = normalize_governance_account_label(account.get_ref<const std::string&>());
          if (!label.empty()) scan_accounts.insert(std::move(label));
        }
      }
    }
    for (const std::string& account : scan_accounts) accounts[account] += 1;

    for (const ScanProvider& provider : scan_providers) {
      ProviderTotals& totals = providers[*provider.name];
      totals.scan_runs += 1;
      totals.findings += provider.findings;
      totals.savings += provider.savings;
      totals.positive_scan_runs += provider.savings > 0 ? 1 : 0;
    }

    const bool positive = scan_savings > 0;
    window_totals.add_scan(positive, findings.size(), scan_savings, attempted, succeeded, failed);
    days[static_cast<std::size_t>(day_number - first_day_number)].add_scan(positive, findings.size(), scan_savings,
                                                                           attempted, succeeded, failed);
    last_scan_at = std::max(last_scan_at.value_or(row.scanned_at), row.scanned_at);
  }

  GovernanceScorecard& card = out.scorecard;
  for (const store::FindingLifecycleRecord& record : lifecycle) {
    card.lifecycle_total += 1;
    if (record.status == "closed") {
      card.lifecycle_closed += 1;
      continue;
    }
    card.lifecycle_open += 1;
    if (record.status == "assigned") card.lifecycle_assigned += 1;
    if (record.status == "in_progress") card.lifecycle_in_progress += 1;
    if (record.status == "verified") card.lifecycle_verified += 1;
    if (record.due_at && *record.due_at < now) card.overdue_open += 1;
    if (record.reopen_reason && !text::trim(*record.reopen_reason).empty()) card.reopened_open += 1;
  }
  if (card.lifecycle_total > 0) card.closure_rate_pct = percent(card.lifecycle_closed, card.lifecycle_total);
  if (card.lifecycle_open > 0) {
    card.overdue_rate_pct = percent(card.overdue_open, card.lifecycle_open);
    card.reopened_rate_pct = percent(card.reopened_open, card.lifecycle_open);
  }

  out.daily.reserve(days.size());
  for (std::size_t j = 0; j < days.size(); ++j) {
    const Totals& day = days[j];
    GovernanceDailyPoint point;
    point.day_ts = out.window_start_ts + static_cast<std::int64_t>(j) * day_seconds;
    std::tie(point.day_label, point.day_date) = day_labels(point.day_ts);
    point.scan_runs = day.scan_runs;
    point.positive_scan_runs = day.positive_scan_runs;
    point.findings = day.findings;
    point.savings = two_decimals(day.savings);
    point.estimated_co2e_kg_monthly = co2e_estimate(day.savings);
    point.scan_checks_attempted = day.attempted;
    point.scan_checks_succeeded = day.succeeded;
    point.scan_checks_failed = day.failed;
    if (day.attempted > 0) point.check_success_rate_pct = percent(day.succeeded, day.attempted);
    out.daily.push_back(std::move(point));
  }

  for (const auto& [name, totals] : providers) {
    out.providers.push_back({.provider = name,
                             .scan_runs = totals.scan_runs,
                             .findings = totals.findings,
                             .savings = two_decimals(totals.savings),
                             .estimated_co2e_kg_monthly = co2e_estimate(totals.savings),
                             .positive_scan_runs = totals.positive_scan_runs});
  }
  std::stable_sort(out.providers.begin(), out.providers.end(), [](const auto& a, const auto& b) {
    if (a.savings != b.savings) return a.savings > b.savings;
    if (a.findings != b.findings) return a.findings > b.findings;
    return a.provider < b.provider;
  });

  for (const auto& [name, runs] : accounts) {
    out.accounts.push_back(
        {.account = name, .scan_runs = runs, .coverage_pct = percent(runs, window_totals.scan_runs)});
  }
  std::stable_sort(out.accounts.begin(), out.accounts.end(), [](const auto& a, const auto& b) {
    if (a.scan_runs != b.scan_runs) return a.scan_runs > b.scan_runs;
    return a.account < b.account;
  });

  GovernanceErrorTaxonomy& taxonomy = out.error_taxonomy;
  taxonomy.taxonomy_version = "v1";
  taxonomy.total_failed_checks = std::max<std::int64_t>(window_totals.failed, 0);
  for (std::size_t i = 0; i < categories.size(); ++i) {
    GovernanceErrorCategoryRow row{.category = std::string(categories[i].key),
                                   .label = std::string(categories[i].label),
                                   .count = std::max<std::int64_t>(category_counts[i], 0)};
    if (taxonomy.total_failed_checks >= 1) row.ratio_pct = percent(row.count, taxonomy.total_failed_checks);
    taxonomy.categories.push_back(std::move(row));
  }

  card.scan_runs = window_totals.scan_runs;
  card.findings = window_totals.findings;
  card.positive_scan_runs = window_totals.positive_scan_runs;
  card.scan_checks_attempted = window_totals.attempted;
  card.scan_checks_succeeded = window_totals.succeeded;
  card.scan_checks_failed = window_totals.failed;
  card.last_scan_at = last_scan_at;
  if (card.scan_runs > 0) {
    card.positive_scan_rate_pct = percent(card.positive_scan_runs, card.scan_runs);
    card.avg_savings_per_scan = two_decimals(window_totals.savings / static_cast<double>(card.scan_runs));
    card.avg_findings_per_scan = two_decimals(static_cast<double>(card.findings) / static_cast<double>(card.scan_runs));
  }
  card.identified_savings = two_decimals(window_totals.savings);
  card.estimated_co2e_kg_monthly = co2e_estimate(window_totals.savings);
  card.active_accounts = out.accounts.size();
  card.active_providers = out.providers.size();
  if (card.scan_checks_attempted > 0) {
    card.scan_check_success_rate_pct = percent(card.scan_checks_succeeded, card.scan_checks_attempted);
  }
  return out;
}

GovernanceTrendResponse trend_response(GovernanceStatsResponse stats) {
  return {stats.generated_at, stats.window_days, stats.window_start_ts, stats.window_end_ts, std::move(stats.daily)};
}

GovernanceErrorTaxonomyResponse error_taxonomy_response(GovernanceStatsResponse stats) {
  return {stats.generated_at, stats.window_days, stats.window_start_ts, stats.window_end_ts,
          std::move(stats.error_taxonomy)};
}

}  // namespace veydrin::governance
