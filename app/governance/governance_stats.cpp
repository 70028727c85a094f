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

// The answer is built section by section: each history row inside the window is read once into
// the facts every section needs, then handed to one accumulator per section (the window's
// totals, the daily trend, providers, accounts, the error taxonomy); the lifecycle records have
// their own. Each accumulator writes its part of the answer at the end.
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

// What a finding adds to the savings: its monthly cost when that is a positive number.
double savings_of(const WastedResource& finding) {
  const double cost = finding.estimated_monthly_cost;
  return std::isfinite(cost) && cost > 0 ? cost : 0;
}

// The window of whole UTC days ending today, as day numbers since the epoch.
struct Window {
  std::int64_t days = 30;
  std::int64_t first_day = 0;
  std::int64_t today = 0;

  Window(std::optional<std::int64_t> asked, std::int64_t now)
      : days(asked ? std::clamp<std::int64_t>(*asked, 7, 90) : 30),
        first_day(now / day_seconds - days + 1),
        today(now / day_seconds) {}

  // The place of a moment's day in the window, or nothing outside it.
  std::optional<std::size_t> day_of(std::int64_t at) const {
    const std::int64_t day = floor_div(at, day_seconds);
    if (day < first_day || day > today) return std::nullopt;
    return static_cast<std::size_t>(day - first_day);
  }
};

// One history row inside the window, read once for every section.
struct ScanFacts {
  std::int64_t scanned_at = 0;
  std::vector<WastedResource> findings;
  json::Value meta;
  double savings = 0;
  std::int64_t attempted = 0;
  std::int64_t succeeded = 0;
  std::int64_t failed = 0;

  explicit ScanFacts(const store::ScanHistoryItem& row)
      : scanned_at(row.scanned_at), findings(parsed_findings(row.results_json)), meta(parsed_meta(row.scan_meta)) {
    for (const WastedResource& finding : findings) savings += savings_of(finding);
    attempted = meta_count(meta, "scan_checks_attempted");
    succeeded = meta_count(meta, "scan_checks_succeeded");
    failed = meta_count(meta, "scan_checks_failed");
  }
};

// Scan runs, findings, savings and check counts over a set of scans: the window's scorecard
// and each day of the trend.
struct ScanTotals {
  std::uint64_t scan_runs = 0;
  std::uint64_t positive_scan_runs = 0;
  std::uint64_t findings = 0;
  double savings = 0;
  std::int64_t attempted = 0;
  std::int64_t succeeded = 0;
  std::int64_t failed = 0;

  void add(const ScanFacts& scan) {
    scan_runs += 1;
    positive_scan_runs += scan.savings > 0 ? 1 : 0;
    findings += scan.findings.size();
    savings += scan.savings;
    attempted = saturating_add(attempted, std::max<std::int64_t>(scan.attempted, 0));
    succeeded = saturating_add(succeeded, std::max<std::int64_t>(scan.succeeded, 0));
    failed = saturating_add(failed, std::max<std::int64_t>(scan.failed, 0));
  }
};

// The scorecard's scan figures: the window's totals and the latest scan.
struct ScorecardTotals {
  ScanTotals totals;
  std::optional<std::int64_t> last_scan_at;

  void add(const ScanFacts& scan) {
    totals.add(scan);
    last_scan_at = std::max(last_scan_at.value_or(scan.scanned_at), scan.scanned_at);
  }

  void write(GovernanceScorecard& card) const {
    card.scan_runs = totals.scan_runs;
    card.findings = totals.findings;
    card.positive_scan_runs = totals.positive_scan_runs;
    card.scan_checks_attempted = totals.attempted;
    card.scan_checks_succeeded = totals.succeeded;
    card.scan_checks_failed = totals.failed;
    card.last_scan_at = last_scan_at;
    if (card.scan_runs > 0) {
      card.positive_scan_rate_pct = percent(card.positive_scan_runs, card.scan_runs);
      card.avg_savings_per_scan = two_decimals(totals.savings / static_cast<double>(card.scan_runs));
      card.avg_findings_per_scan =
          two_decimals(static_cast<double>(card.findings) / static_cast<double>(card.scan_runs));
    }
    card.identified_savings = two_decimals(totals.savings);
    card.estimated_co2e_kg_monthly = co2e_estimate(totals.savings);
    if (card.scan_checks_attempted > 0) {
      card.scan_check_success_rate_pct = percent(card.scan_checks_succeeded, card.scan_checks_attempted);
    }
  }
};

// One point per day of the window, days without scans included.
struct DailyTrend {
  std::vector<ScanTotals> days;

  explicit DailyTrend(const Window& window) : days(static_cast<std::size_t>(window.days)) {}

  void add(std::size_t day, const ScanFacts& scan) { days[day].add(scan); }

  std::vector<GovernanceDailyPoint> points(std::int64_t window_start_ts) const {
    std::vector<GovernanceDailyPoint> out;
    out.reserve(days.size());
    for (std::size_t j = 0; j < days.size(); ++j) {
      const ScanTotals& day = days[j];
      GovernanceDailyPoint point;
      point.day_ts = window_start_ts + static_cast<std::int64_t>(j) * day_seconds;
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
      out.push_back(std::move(point));
    }
    return out;
  }
};

// Scans, findings and savings per provider display name; a scan counts once for each provider
// it found something of.
class ProviderTable {
 public:
  void add(const ScanFacts& scan) {
    struct InScan {
      const std::string* name;
      std::uint64_t findings = 0;
      double savings = 0;
    };
    std::vector<InScan> in_scan;
    for (const WastedResource& finding : scan.findings) {
      const std::string& name = display_name(finding.provider);
      auto entry = std::find_if(in_scan.begin(), in_scan.end(), [&](const InScan& p) { return *p.name == name; });
      if (entry == in_scan.end()) entry = in_scan.insert(in_scan.end(), {&name});
      entry->findings += 1;
      entry->savings += savings_of(finding);
    }
    for (const InScan& provider : in_scan) {
      Totals& totals = providers_[*provider.name];
      totals.scan_runs += 1;
      totals.findings += provider.findings;
      totals.savings += provider.savings;
      totals.positive_scan_runs += provider.savings > 0 ? 1 : 0;
    }
  }

  // Highest savings first, then most findings, then by name.
  std::vector<GovernanceProviderRow> rows() const {
    std::vector<GovernanceProviderRow> out;
    for (const auto& [name, totals] : providers_) {
      out.push_back({.provider = name,
                     .scan_runs = totals.scan_runs,
                     .findings = totals.findings,
                     .savings = two_decimals(totals.savings),
                     .estimated_co2e_kg_monthly = co2e_estimate(totals.savings),
                     .positive_scan_runs = totals.positive_scan_runs});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      if (a.savings != b.savings) return a.savings > b.savings;
      if (a.findings != b.findings) return a.findings > b.findings;
      return a.provider < b.provider;
    });
    return out;
  }

 private:
  struct Totals {
    std::uint64_t scan_runs = 0;
    std::uint64_t findings = 0;
    double savings = 0;
    std::uint64_t positive_scan_runs = 0;
  };

  const std::string& display_name(const std::string& provider) {
    auto name = display_names_.find(provider);
    if (name == display_names_.end())
      name = display_names_.emplace(provider, normalize_governance_provider(provider)).first;
    return name->second;
  }

  std::map<std::string, Totals> providers_;
  std::unordered_map<std::string, std::string> display_names_;  // as found -> as shown
};

// The scans that read each account label, counted once per scan. An account a scan named but
// could not read (its `unread_accounts`) keeps its row, without that scan: a refused login is
// no coverage. Summaries from before that member read as every account read.
class AccountCoverage {
 public:
  void add(const ScanFacts& scan) {
    const std::set<std::string> named = labels(scan.meta, "scanned_accounts");
    const std::set<std::string> unread = labels(scan.meta, "unread_accounts");
    for (const std::string& account : named) runs_[account] += unread.contains(account) ? 0 : 1;
  }

  // Most scans first, then by label; coverage is the share of the window's scans.
  std::vector<GovernanceAccountRow> rows(std::uint64_t scan_runs) const {
    std::vector<GovernanceAccountRow> out;
    for (const auto& [name, runs] : runs_) {
      GovernanceAccountRow row{.account = name, .scan_runs = runs};
      if (scan_runs > 0) row.coverage_pct = percent(runs, scan_runs);
      out.push_back(std::move(row));
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
      if (a.scan_runs != b.scan_runs) return a.scan_runs > b.scan_runs;
      return a.account < b.account;
    });
    return out;
  }

  // The accounts at least one scan of the window read.
  std::uint64_t covered() const {
    return static_cast<std::uint64_t>(
        std::count_if(runs_.begin(), runs_.end(), [](const auto& entry) { return entry.second > 0; }));
  }

 private:
  // The tidied labels of a summary's array of account names; a label named twice counts once.
  static std::set<std::string> labels(const json::Value& meta, std::string_view key) {
    std::set<std::string> out;
    if (!meta.is_object()) return out;
    const auto named = meta.find(key);
    if (named == meta.end() || !named->is_array()) return out;
    for (const json::Value& account : *named) {
      if (!account.is_string()) continue;
      std::string label = normalize_governance_account_label(account.get_ref<const std::string&>());
      if (!label.empty()) out.insert(std::move(label));
    }
    return out;
  }

  std::map<std::string, std::uint64_t> runs_;
};

// Failed checks by error category. A scan's failed checks that its buckets do not account for
// are counted as unknown.
class ErrorTaxonomyCounts {
 public:
  void add(const ScanFacts& scan) {
    std::map<std::string, std::int64_t> buckets = parse_governance_error_bucket_counts(scan.meta);
    std::int64_t bucket_sum = 0;
    for (const auto& [key, count] : buckets) bucket_sum = saturating_add(bucket_sum, count);
    const std::int64_t failed_floor = std::max<std::int64_t>(scan.failed, 0);
    if (bucket_sum < failed_floor) buckets["unknown"] += failed_floor - bucket_sum;
    for (const auto& [key, count] : buckets) {
      std::int64_t& total = counts_[category_index(normalize_governance_error_category_key(key))];
      total = saturating_add(total, std::max<std::int64_t>(count, 0));
    }
  }

  GovernanceErrorTaxonomy taxonomy(std::int64_t failed_checks) const {
    GovernanceErrorTaxonomy out;
    out.taxonomy_version = "v1";
    out.total_failed_checks = std::max<std::int64_t>(failed_checks, 0);
    for (std::size_t i = 0; i < categories.size(); ++i) {
      GovernanceErrorCategoryRow row{.category = std::string(categories[i].key),
                                     .label = std::string(categories[i].label),
                                     .count = std::max<std::int64_t>(counts_[i], 0)};
      if (out.total_failed_checks >= 1) row.ratio_pct = percent(row.count, out.total_failed_checks);
      out.categories.push_back(std::move(row));
    }
    return out;
  }

 private:
  std::array<std::int64_t, categories.size()> counts_{};
};

// Where the finding lifecycle stands, over every record whatever its date.
struct LifecycleCounts {
  std::int64_t now = 0;
  std::int64_t total = 0;
  std::int64_t open = 0;
  std::int64_t assigned = 0;
  std::int64_t in_progress = 0;
  std::int64_t verified = 0;
  std::int64_t closed = 0;
  std::int64_t overdue_open = 0;
  std::int64_t reopened_open = 0;

  void add(const store::FindingLifecycleRecord& record) {
    total += 1;
    if (record.status == "closed") {
      closed += 1;
      return;
    }
    open += 1;
    if (record.status == "assigned") assigned += 1;
    if (record.status == "in_progress") in_progress += 1;
    if (record.status == "verified") verified += 1;
    if (record.due_at && *record.due_at < now) overdue_open += 1;
    if (record.reopen_reason && !text::trim(*record.reopen_reason).empty()) reopened_open += 1;
  }

  void write(GovernanceScorecard& card) const {
    card.lifecycle_total = total;
    card.lifecycle_open = open;
    card.lifecycle_assigned = assigned;
    card.lifecycle_in_progress = in_progress;
    card.lifecycle_verified = verified;
    card.lifecycle_closed = closed;
    card.overdue_open = overdue_open;
    card.reopened_open = reopened_open;
    if (total > 0) card.closure_rate_pct = percent(closed, total);
    if (open > 0) {
      card.overdue_rate_pct = percent(overdue_open, open);
      card.reopened_rate_pct = percent(reopened_open, open);
    }
  }
};

}  // namespace

GovernanceStatsResponse compute_governance_stats(std::span<const store::ScanHistoryItem> history,
                                                 std::span<const store::FindingLifecycleRecord> lifecycle,
                                                 std::optional<std::int64_t> window_days, std::int64_t now) {
  now = std::max<std::int64_t>(now, 0);
  const Window window(window_days, now);

  ScorecardTotals scorecard;
  DailyTrend daily(window);
  ProviderTable providers;
  AccountCoverage accounts;
  ErrorTaxonomyCounts errors;
  for (const store::ScanHistoryItem& row : history) {
    const std::optional<std::size_t> day = window.day_of(row.scanned_at);
    if (!day) continue;
    const ScanFacts scan(row);
    scorecard.add(scan);
    daily.add(*day, scan);
    providers.add(scan);
    accounts.add(scan);
    errors.add(scan);
  }
  LifecycleCounts lifecycle_counts{.now = now};
  for (const store::FindingLifecycleRecord& record : lifecycle) lifecycle_counts.add(record);

  GovernanceStatsResponse out;
  out.generated_at = now;
  out.window_days = window.days;
  out.window_end_ts = window.today * day_seconds;
  out.window_start_ts = window.first_day * day_seconds;
  out.daily = daily.points(out.window_start_ts);
  out.providers = providers.rows();
  out.accounts = accounts.rows(scorecard.totals.scan_runs);
  out.error_taxonomy = errors.taxonomy(scorecard.totals.failed);
  scorecard.write(out.scorecard);
  lifecycle_counts.write(out.scorecard);
  out.scorecard.active_accounts = accounts.covered();
  out.scorecard.active_providers = out.providers.size();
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
