#pragma once
// What one call of run_scan builds in its setup and every phase reads or extends: settings,
// accounts, enabled rules, and the growing findings, attribution, counters and credential
// failures. It lives for one call.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/accounts/connection_probes.h"
#include "app/base/app_handle.h"
#include "app/base/local_tools.h"
#include "app/jobs/attribution.h"
#include "app/jobs/check_results.h"
#include "app/jobs/scan_entry.h"
#include "app/jobs/scan_progress.h"
#include "app/jobs/scan_selection.h"
#include "app/jobs/scan_thresholds.h"
#include "app/scan/rule_gating.h"
#include "app/scan/step_protocol.h"
#include "app/store/cloud_profiles.h"
#include "app/store/scan_results.h"
#include "app/store/store_pool.h"
#include "core/model/policy.h"

namespace veydrin::scan {

// The arguments of one scan, as the scan command and scan jobs pass them.
using ScanRequest = jobs::ScanOptions;

// Where a scan's outside calls go. The defaults are the program's own; tests point them at
// their fakes on 127.0.0.1.
struct ScanEndpoints {
  env::Environment* environment = nullptr;        // the process overlay when null
  const accounts::ProbeTable* probes = nullptr;   // credential pre-checks; built-in when null
  const ProviderScanTable* providers = nullptr;   // saved-account scans; built-in when null
  const base::LocalTools* local_tools = nullptr;  // kubectl and the GPU tools; the program's when null
  std::string extra_ca_file;
  net::EndpointOverrides endpoints;  // by provider key and service (AWS: service prefix)
  // Started on the side once a scan has stored its results; none when empty.
  std::function<void(const base::AppHandle&)> metric_refresh;
  // Looks on at the scan's save of its findings; none when null.
  store::FindingsSaveWatch* findings_save = nullptr;
};

struct ScanState {
  const base::AppHandle& app;
  store::StorePool store;
  const ScanRequest& request;
  const ScanEndpoints& endpoints;
  env::Environment& environment;
  std::chrono::steady_clock::time_point started;

  jobs::ScanThresholds thresholds;
  std::uint64_t request_timeout = 10;
  std::vector<Policy> custom_policies;  // active ones only; the AWS scanner reads them
  std::vector<std::string> aws_profiles;
  std::map<std::string, jobs::AwsLocalProfile> aws_profile_index;
  std::vector<store::CloudProfile> accounts;
  std::map<std::string, std::string> aws_proxy_assignments;
  std::map<std::string, EnabledRules, std::less<>> enabled_rules;

  jobs::ScanTotals totals;  // the findings and the three check counters
  jobs::AttributionMap attribution;
  jobs::CredentialFailures credential_failures;
  // The `scanned_accounts` names of the accounts the scan could not read: the login was
  // refused, no scanner could be built, or not one of the checks that ran answered.
  std::vector<std::string> unread_accounts;
  std::optional<jobs::ScanProgressEmitter> progress;  // made once the step estimate is known

  // Sends one "scan-progress" event; a delivery failure is dropped.
  void announce(const std::string& message) const;
  const EnabledRules& rules_of(const std::string& account_id) const;
  jobs::FailureSink failure_sink() const { return {store, app.runtime()}; }
  // An account or inspection that could not be scanned: one failed check, reported plainly as
  // "{label}: {reason}", and a credential failure entry.
  void count_unscanned(const std::string& label, const std::string& reason);

  // The check counters when an account's checks start, to tell afterwards whether any read it.
  struct ReadMark {
    std::uint64_t attempted = 0;
    std::uint64_t answered = 0;
  };
  ReadMark read_mark() const;
  // Notes the account `name` as unread when checks ran since `mark` and none of them answered.
  void note_unread_since(const ReadMark& mark, std::string name);
};

}  // namespace veydrin::scan
