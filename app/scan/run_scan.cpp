#include "app/scan/run_scan.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "app/accounts/aws_profile_files.h"
#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/base/telemetry.h"
#include "app/jobs/demo_data.h"
#include "app/scan/after_scan.h"
#include "app/scan/scan_phases.h"
#include "app/scan/step_estimate.h"
#include "app/store/policies.h"
#include "app/store/scan_results.h"
#include "app/store/settings.h"
#include "core/json/value.h"

namespace veydrin::scan {
namespace {

constexpr std::uint64_t kDefaultRequestTimeout = 10;

// Decimal digits with an optional leading "+"; anything else is the default.
std::uint64_t parse_request_timeout(const std::string& text) {
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || digits.front() == '-' || error != std::errc() || end != digits.data() + digits.size())
    return kDefaultRequestTimeout;
  return value;
}

template <class T, class Read>
T or_default(Read read, T fallback) {
  try {
    return read();
  } catch (const std::exception&) {
    return fallback;
  }
}

// Profile names in first-seen order: a profile named twice is scanned once, so its findings and
// savings are not counted twice.
std::vector<std::string> without_repeats(std::vector<std::string> names) {
  std::set<std::string> seen;
  std::erase_if(names, [&](const std::string& name) { return !seen.insert(name).second; });
  return names;
}

void set_up(ScanState& scan) {
  const auto& pool = scan.store;
  scan.thresholds = jobs::ScanThresholds::read(pool);
  scan.request_timeout =
      parse_request_timeout(or_default<std::string>([&] { return store::get_setting(pool, "api_timeout"); }, "10"));
  for (auto& policy : or_default<std::vector<Policy>>([&] { return store::list_policies(pool); }, {}))
    if (policy.is_active) scan.custom_policies.push_back(std::move(policy));
  scan.aws_profiles =
      without_repeats(jobs::resolve_aws_profiles_to_scan(scan.request.selected_accounts, scan.request.aws_profile));
  scan.aws_profile_index = jobs::build_aws_local_profile_map(
      or_default<std::vector<accounts::AwsProfile>>([] { return accounts::AwsProfileFiles().list_profiles(); }, {}));
  scan.accounts = jobs::filter_cloud_profiles_by_selection(
      or_default<std::vector<store::CloudProfile>>([&] { return store::list_cloud_profiles(pool); }, {}),
      scan.request.selected_accounts);
  scan.aws_proxy_assignments = accounts::load_account_proxy_assignments(pool);
  for (const auto& name : scan.aws_profiles) {
    std::string id = std::string(jobs::aws_local_prefix) + name;
    scan.enabled_rules[id] = load_account_enabled_rules(pool, id);
  }
  for (const auto& account : scan.accounts)
    scan.enabled_rules[account.id] = load_account_enabled_rules(pool, account.id);

  std::int64_t timeout_secs = static_cast<std::int64_t>(std::min<std::uint64_t>(scan.request_timeout, INT64_MAX));
  for (const auto& account : scan.accounts)
    if (account.timeout_seconds) timeout_secs = std::max(timeout_secs, *account.timeout_seconds);
  const std::uint64_t estimated = estimate_scan_steps(scan.aws_profiles, scan.accounts, scan.enabled_rules);
  scan.progress.emplace(scan.app, estimated);
  base::log_startup_event(
      "scan started: accounts_total=" + std::to_string(scan.aws_profiles.size() + scan.accounts.size()) +
      " aws_local=" + std::to_string(scan.aws_profiles.size()) +
      " cloud_profiles=" + std::to_string(scan.accounts.size()) + " estimated_steps=" + std::to_string(estimated) +
      " timeout_secs=" + std::to_string(timeout_secs));
}

std::uint64_t elapsed_ms(const ScanState& scan) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - scan.started).count();
}

void record_usage_events(const ScanState& scan, const CompletedScan& completed) {
  const auto& findings = scan.totals.findings;
  json::Value providers = json::Value::array();
  std::set<std::string_view> seen;
  for (const auto& finding : findings)
    if (seen.insert(finding.provider).second) providers.push_back(finding.provider);
  base::report_telemetry(
      scan.store, "app_scan_complete",
      json::Value{
          {"providers", std::move(providers)}, {"savings", completed.total_savings}, {"count", findings.size()}});
  const std::size_t provider_count = scan.accounts.size() + (scan.request.aws_profile ? 1 : 0);
  base::report_telemetry(scan.store, "app_scan_performance",
                         json::Value{{"duration_ms", elapsed_ms(scan)},
                                     {"provider_count", provider_count},
                                     {"resource_count", findings.size()},
                                     {"selected_subset", scan.request.selected_accounts.has_value()}});
}

}  // namespace

jobs::ScanOutcome run_scan(const base::AppHandle& app, const ScanRequest& request, const ScanEndpoints& endpoints) {
  store::StorePool pool = base::open_store(app.state()->db_path);
  if (request.demo_mode) {
    auto findings = jobs::generate_demo_data();
    store::save_scan_results(pool, findings, endpoints.findings_save);
    return findings;
  }
  ScanState scan{.app = app,
                 .store = std::move(pool),
                 .request = request,
                 .endpoints = endpoints,
                 .environment = endpoints.environment ? *endpoints.environment : env::process_environment(),
                 .started = std::chrono::steady_clock::now()};
  set_up(scan);
  scan_local_inspections(scan);
  scan_aws_profiles(scan);
  scan_saved_accounts(scan);
  const CompletedScan completed = complete_scan(scan);
  dispatch_scan_notifications(scan, completed);
  start_post_scan_metric_refresh(scan);
  record_usage_events(scan, completed);
  scan.progress->emit_complete("Scan complete. Preparing results...");
  return {std::move(scan.totals.findings), std::move(scan.totals.check_failures)};
}

}  // namespace veydrin::scan
