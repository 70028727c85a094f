// The selected saved accounts, one after another: announce, check the credentials under a time
// limit, apply the account's proxy, and run its provider's steps.
#include <algorithm>

#include "app/accounts/connection_check.h"
#include "app/accounts/proxy_environment.h"
#include "app/accounts/proxy_url.h"
#include "app/base/telemetry.h"
#include "app/providers/provider_labels.h"
#include "app/providers/registry.h"
#include "app/scan/scan_phases.h"
#include "core/json/value.h"

namespace veydrin::scan {
namespace {

constexpr std::int64_t kMinPrecheckSeconds = 5;
constexpr std::int64_t kMaxPrecheckSeconds = 45;

std::int64_t precheck_limit_seconds(const store::CloudProfile& account, std::uint64_t request_timeout) {
  std::int64_t wanted = account.timeout_seconds
                            ? *account.timeout_seconds
                            : static_cast<std::int64_t>(std::min<std::uint64_t>(request_timeout, kMaxPrecheckSeconds));
  return std::clamp(wanted, kMinPrecheckSeconds, kMaxPrecheckSeconds);
}

void check_credentials(ScanState& scan, const store::CloudProfile& account, std::int64_t limit_seconds) {
  accounts::ConnectionTestRequest request{account.provider, account.credentials, std::nullopt, true,
                                          account.proxy_profile_id};
  if (account.provider == "aws") request.region = accounts::extract_aws_region_hint(account.credentials);
  accounts::ConnectionTestOptions options;
  options.probes = scan.endpoints.probes;
  options.extra_ca_file = scan.endpoints.extra_ca_file;
  options.endpoints = scan.endpoints.endpoints;
  try {
    accounts::test_connection_within(scan.app.runtime(), scan.store, scan.environment, std::move(request),
                                     std::move(options), std::chrono::seconds(limit_seconds));
  } catch (const accounts::ConnectionTestTimeout&) {
    throw std::runtime_error("Credential validation timed out after " + std::to_string(limit_seconds) + "s");
  }
}

void scan_saved_account(ScanState& scan, const store::CloudProfile& account) {
  const std::size_t start = scan.totals.findings.size();
  const std::string label = providers::provider_label(account.provider);
  const std::string account_label = providers::cloud_account_attribution(account).account_name;
  scan.announce("Scanning " + account.provider + " account '" + account.name + "'...");
  const ScanPolicy policy = scan.thresholds.resolve_account_scan_policy(account.provider, account.policy_custom);
  EnabledRules rules = scan.rules_of(account.id);

  scan.announce(label + " " + account.name + ": Validating credentials...");
  scan.totals.attempted += 1;
  const std::int64_t limit = precheck_limit_seconds(account, scan.request_timeout);
  try {
    check_credentials(scan, account, limit);
    scan.totals.succeeded += 1;
  } catch (const std::exception& e) {
    scan.totals.failed += 1;
    scan.credential_failures.push(account_label, e.what());
    scan.totals.check_failures.push_back(
        jobs::unrun_failure(account.provider, account.name, "credentials", e.what(), jobs::refusal_status(e)));
    base::report_telemetry(
        scan.store, "app_scan_auth_error",
        json::Value{
            {"provider", account.provider}, {"account", account.name}, {"error", jobs::compact_scan_error(e.what())}});
    scan.announce(label + " " + account.name + ": Credential validation failed. Skipping account.");
    scan.unread_accounts.push_back(jobs::cloud_scanned_name(account));
    return;
  }
  const ScanState::ReadMark checks_start = scan.read_mark();

  accounts::ProxyRoute route = accounts::resolve_proxy_runtime(scan.store, account.proxy_profile_id);
  if (route.mode == "custom") route.url = accounts::normalize_custom_proxy_url(route.url);
  {
    auto proxy_guard = accounts::apply_proxy_env_with_guard(scan.environment, route.mode, route.url);
    const ProviderScanTable& providers =
        scan.endpoints.providers ? *scan.endpoints.providers : providers::provider_scans();
    auto provider = providers.find(account.provider);
    std::string unavailable;
    if (provider == providers.end()) {
      unavailable = "no scanner is known for the provider key \"" + account.provider + "\"";
    } else if (!provider->second) {
      unavailable = kScanningNotAvailable;
    } else {
      AccountRun run{scan, account.provider, label, account.name, std::move(rules), route};
      ScannerInputs inputs{account.credentials,          policy,           accounts::to_net_route(route),
                           scan.endpoints.extra_ca_file, scan.environment, scan.endpoints.endpoints};
      try {
        provider->second(run, inputs);
      } catch (const std::exception& e) {
        // The scanner could not be built from the credentials: no step ran.
        unavailable = std::string("the scanner cannot be built from the credentials: ") + e.what();
      }
    }
    if (!unavailable.empty()) {
      scan.count_unscanned(account_label, unavailable);
      scan.totals.check_failures.push_back(jobs::unrun_failure(account.provider, account.name, "scanner", unavailable));
    }
    jobs::attribute_results_for_account(scan.totals.findings, start, account.id, account_label, scan.attribution);
  }
  scan.note_unread_since(checks_start, jobs::cloud_scanned_name(account));
}

}  // namespace

void scan_saved_accounts(ScanState& scan) {
  for (const auto& account : scan.accounts) scan_saved_account(scan, account);
}

}  // namespace veydrin::scan
