#pragma once
// The one way into the scan routine. The IPC command `run_scan` and every scan job call
// run_scan here; the scan routine installs itself at start-up, and tests install their own.
// The routine returns the findings and failure records or throws its error text.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "app/jobs/check_failure_records.h"
#include "core/model/wasted_resource.h"

namespace veydrin::jobs {

// What one scan covers, as the command and the jobs pass it on.
struct ScanOptions {
  std::optional<std::string> aws_profile;
  std::optional<std::string> aws_region;
  std::optional<std::vector<std::string>> selected_accounts;  // absent and empty differ
  bool demo_mode = false;
  bool include_kubernetes = false;
  std::optional<std::string> kubeconfig_path;
  std::optional<std::string> kube_context;
  bool include_ai_runtime = false;

  bool operator==(const ScanOptions&) const = default;
};

// What a scan gives back: the findings it could judge, and the records of the checks that could
// not judge everything or could not run.
struct ScanOutcome {
  std::vector<WastedResource> findings;
  std::vector<CheckFailure> check_failures;

  ScanOutcome() = default;
  // A routine that has no failure records to tell (demonstration data, fakes) gives its findings.
  ScanOutcome(std::vector<WastedResource> found) : findings(std::move(found)) {}  // NOLINT: the one adapter
  ScanOutcome(std::vector<WastedResource> found, std::vector<CheckFailure> failures)
      : findings(std::move(found)), check_failures(std::move(failures)) {}
};

using ScanRoutine = std::function<ScanOutcome(const base::AppHandle&, const ScanOptions&)>;

// Replaces the routine (an empty one restores "not available").
void install_scan_routine(ScanRoutine routine);
// Runs one whole scan on the calling thread. Without a routine it fails with
// "run_scan is not available in this build yet".
ScanOutcome run_scan(const base::AppHandle& app, const ScanOptions& options);

// The IPC command `run_scan`: hands the eight arguments to the routine and answers its findings
// or its error text unchanged.
std::vector<WastedResource> run_scan_body(const base::AppHandle& app, std::optional<std::string> aws_profile,
                                          std::optional<std::string> aws_region,
                                          std::optional<std::vector<std::string>> selected_accounts, bool demo_mode,
                                          bool include_kubernetes, std::optional<std::string> kubeconfig_path,
                                          std::optional<std::string> kube_context, bool include_ai_runtime);

}  // namespace veydrin::jobs
