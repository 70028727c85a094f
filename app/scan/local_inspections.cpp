// The Kubernetes and GPU-host inspections of a scan, each one counted check before the cloud
// accounts: findings attributed to their pseudo-account, or a recorded failure and the scan
// goes on.
#include "app/base/startup_log.h"
#include "app/base/telemetry.h"
#include "app/jobs/check_failure_records.h"
#include "app/scan/scan_phases.h"
#include "core/ai_runtime/ai_findings.h"
#include "core/ai_runtime/gpu_probe.h"
#include "core/json/value.h"
#include "core/k8s/kubeconfig_path.h"
#include "core/k8s/kubernetes_scan.h"
#include "core/text/utf8.h"
#include "platform/known_folders.h"

namespace veydrin::scan {

namespace {

const base::LocalTools& tools_of(const ScanState& scan) {
  static const base::LocalTools program_tools;
  return scan.endpoints.local_tools ? *scan.endpoints.local_tools : program_tools;
}

void record_failure(ScanState& scan, const std::string& label, const std::string& error, json::Value event) {
  scan.totals.failed += 1;
  scan.credential_failures.push(label, error);
  scan.totals.check_failures.push_back(jobs::unrun_failure(event["provider"].get<std::string>(),
                                                           event["account"].get<std::string>(),
                                                           event["res_type"].get<std::string>(), error));
  event["error"] = jobs::compact_scan_error(error);
  base::report_telemetry(scan.store, "app_scan_error", std::move(event));
}

// An inspection that answered succeeded, unless it left something unjudged: then it failed,
// the findings it could judge still count and the scan's history keeps why.
void count_answered(ScanState& scan, std::string provider, std::string account, std::string check,
                    const std::vector<Unjudged>& unjudged) {
  if (unjudged.empty()) {
    scan.totals.succeeded += 1;
    return;
  }
  scan.totals.failed += 1;
  scan.totals.partly_judged += 1;
  scan.totals.check_failures.push_back(
      jobs::unjudged_failure(std::move(provider), std::move(account), std::move(check), unjudged));
}

void scan_kubernetes(ScanState& scan) {
  const auto& context = scan.request.kube_context;
  const std::string context_shown = context.value_or("auto");
  scan.totals.attempted += 1;
  const auto kubeconfig = k8s::resolve_kubeconfig_path(scan.request.kubeconfig_path, platform::known_folders().home);
  scan.announce("Kubernetes: Scanning cluster context" + (context ? " '" + *context + "'" : std::string()) + "...");
  try {
    auto [findings, unjudged] = k8s::scan_kubernetes_via_kubectl(tools_of(scan).kubectl(), kubeconfig, context);
    count_answered(scan, "kubernetes", context_shown, "k8s_native", unjudged);
    const std::size_t start = scan.totals.findings.size();
    scan.totals.findings.insert(scan.totals.findings.end(), findings.begin(), findings.end());
    jobs::attribute_results_for_account(scan.totals.findings, start, "kubernetes:local",
                                        "Kubernetes (" + context.value_or("active context") + ")", scan.attribution);
    base::log_startup_event("kubernetes scan completed: kubeconfig=" + text::to_valid_utf8(kubeconfig.native()) +
                            " context=" + context_shown + " findings=" + std::to_string(findings.size()));
  } catch (const std::exception& e) {
    record_failure(scan, "Kubernetes (local kubeconfig)", e.what(),
                   json::Value{{"provider", "kubernetes"},
                               {"account", context_shown},
                               {"res_type", "k8s_native"},
                               {"api", "kubectl:get"}});
    scan.announce("Kubernetes: Native scan failed. Continuing cloud scans...");
    scan.unread_accounts.push_back(jobs::kubernetes_scanned_name(context));
  }
}

void scan_ai_runtime(ScanState& scan) {
  scan.totals.attempted += 1;
  scan.announce("AI Runtime: Probing local GPU devices...");
  try {
    const auto probe = ai_runtime::probe_ai_devices(tools_of(scan).gpu_tools());
    const auto [findings, unjudged] = ai_runtime::judge_ai_devices(probe.devices, probe.probe);
    count_answered(scan, "ai-runtime", "local", "gpu_runtime", unjudged);
    const std::size_t start = scan.totals.findings.size();
    scan.totals.findings.insert(scan.totals.findings.end(), findings.begin(), findings.end());
    jobs::attribute_results_for_account(scan.totals.findings, start, "ai-runtime:local", "AI Runtime (local)",
                                        scan.attribution);
    base::log_startup_event("ai runtime scan completed: probe=" + probe.probe + " devices=" +
                            std::to_string(probe.devices.size()) + " findings=" + std::to_string(findings.size()));
  } catch (const std::exception& e) {
    record_failure(
        scan, "AI Runtime (local GPU)", e.what(),
        json::Value{
            {"provider", "ai-runtime"}, {"account", "local"}, {"res_type", "gpu_runtime"}, {"api", "nvidia-smi"}});
    scan.unread_accounts.emplace_back(jobs::kAiRuntimeScannedName);
  }
}

}  // namespace

void scan_local_inspections(ScanState& scan) {
  if (scan.request.include_kubernetes) scan_kubernetes(scan);
  if (scan.request.include_ai_runtime) scan_ai_runtime(scan);
}

}  // namespace veydrin::scan
