// The end of a scan: findings marked as handled are dropped, a scan that collected nothing fails
// as a whole, and otherwise its summary, history row and findings are stored together.
#include <algorithm>

#include "app/base/startup_log.h"
#include "app/governance/error_category.h"
#include "app/scan/scan_phases.h"
#include "app/scan/unread_scan.h"
#include "app/store/audit_log.h"
#include "app/store/rows_by_finding.h"
#include "app/store/scan_results.h"
#include "core/json/number_format.h"
#include "core/json/writer.h"
#include "core/k8s/kubeconfig_path.h"
#include "core/providers/aws/scanner.h"
#include "core/text/utf8.h"
#include "platform/known_folders.h"

namespace veydrin::scan {
namespace {

// A mark that names an account leaves out that account's finding alone; one without an account
// every finding of its id.
void drop_handled_findings(ScanState& scan) {
  std::vector<store::HandledMark> handled;
  try {
    handled = store::get_handled_marks(scan.store);
  } catch (const std::exception&) {
    return;  // nothing is dropped when the handled list cannot be read
  }
  if (handled.empty()) return;
  const store::RowsByFinding<store::HandledMark> marks(std::move(handled));
  std::erase_if(scan.totals.findings, [&](const WastedResource& finding) { return marks.find(finding) != nullptr; });
}

void audit(const ScanState& scan, const std::string& details) {
  try {
    store::record_audit_log(scan.store, "SCAN", "System", details);
  } catch (const std::exception&) {
    // An audit row that cannot be written does not change the scan's outcome.
  }
}

std::string money(double value) { return json::format_fixed(value, 2); }

std::string full_disk_text(const std::filesystem::path& db_path, std::string_view cause) {
  return "The scan's findings could not be saved: the disk that holds the data file (" +
         text::to_valid_utf8(db_path.native()) +
         ") is full. The findings saved before are kept; free some space and scan again. (" + std::string(cause) + ")";
}

}  // namespace

std::string build_scan_meta(const ScanState& scan, const std::map<std::string, std::uint64_t>& error_buckets) {
  const auto& request = scan.request;
  auto elapsed = std::chrono::steady_clock::now() - scan.started;
  std::string out;
  json::Writer w(out);
  // Members in byte order of their keys, as the stored text has always listed them.
  w.begin_object();
  w.key("ai_runtime");
  w.begin_object();
  w.key("included");
  w.boolean(request.include_ai_runtime);
  w.key("probe");
  w.string("nvidia-smi");
  w.end_object();
  w.key("duration_ms");
  w.unsigned_integer(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
  w.key("kubernetes");
  w.begin_object();
  w.key("context");
  if (request.kube_context) {
    w.string(*request.kube_context);
  } else {
    w.null();
  }
  w.key("included");
  w.boolean(request.include_kubernetes);
  w.key("kubeconfig_path");
  if (request.include_kubernetes) {
    // The writer turns bytes of the path that are not UTF-8 into U+FFFD.
    w.string(k8s::resolve_kubeconfig_path(request.kubeconfig_path, platform::known_folders().home).native());
  } else {
    w.null();
  }
  w.end_object();
  w.key("resource_attribution");
  w.begin_object();
  for (const auto& [key, attribution] : scan.attribution) {
    w.key(key);
    w.begin_object();
    w.key("account_id");
    w.string(attribution.account_id);
    w.key("account_name");
    w.string(attribution.account_name);
    w.end_object();
  }
  w.end_object();
  // Checks that could not judge everything they saw, or could not run, and why.
  w.key("scan_check_failures");
  jobs::write_scan_meta_check_failures(w, scan.totals.check_failures);
  w.key("scan_checks_attempted");
  w.unsigned_integer(scan.totals.attempted);
  w.key("scan_checks_failed");
  w.unsigned_integer(scan.totals.failed);
  w.key("scan_checks_succeeded");
  w.unsigned_integer(scan.totals.succeeded);
  w.key("scan_error_buckets");
  w.begin_object();
  for (const auto& [category, count] : error_buckets) {
    w.key(category);
    w.unsigned_integer(count);
  }
  w.end_object();
  w.key("scan_error_taxonomy_version");
  w.string("v1");
  w.key("scanned_accounts");
  w.begin_array();
  for (const auto& name : jobs::scanned_account_names(scan.aws_profiles, scan.accounts, request.include_kubernetes,
                                                      request.kube_context, request.include_ai_runtime))
    w.string(name);
  w.end_array();
  // Written only when some account could not be read: older summaries read as all read.
  if (!scan.unread_accounts.empty()) {
    w.key("unread_accounts");
    w.begin_array();
    for (const auto& name : scan.unread_accounts) w.string(name);
    w.end_array();
  }
  w.end_object();
  return out;
}

CompletedScan complete_scan(ScanState& scan) {
  drop_handled_findings(scan);
  const auto& names = jobs::scanned_account_names(scan.aws_profiles, scan.accounts, scan.request.include_kubernetes,
                                                  scan.request.kube_context, scan.request.include_ai_runtime);
  std::string accounts_text;
  for (const auto& name : names) accounts_text += (accounts_text.empty() ? "" : ", ") + name;
  if (accounts_text.empty()) accounts_text = "none";
  const auto summary = scan.credential_failures.summary();
  const auto& totals = scan.totals;

  if (totals.attempted == 0) {
    base::log_startup_event("scan aborted: attempted=0 accounts=[" + accounts_text + "]");
    audit(scan, "Scan failed before execution. attempted=0 succeeded=0 failed=0 accounts=[" + accounts_text + "]");
    throw std::runtime_error(
        "No active checks were executed for the selected accounts. Please enable rules and verify account "
        "configuration.");
  }
  // A check that answered but left something unjudged still collected data: its findings are kept.
  if (totals.succeeded == 0 && totals.partly_judged == 0) {
    const std::string counts = "attempted=" + std::to_string(totals.attempted);
    const std::string failures =
        "credential_failures=[" + summary.value_or("none") + "] accounts=[" + accounts_text + "]";
    base::log_startup_event("scan failed: " + counts + " failed=" + std::to_string(totals.failed) + " " + failures);
    audit(scan, "Scan failed: zero successful checks. " + counts +
                    " succeeded=0 failed=" + std::to_string(totals.failed) + " " + failures);
    const std::string error =
        "No cloud data was collected due to connectivity or account configuration issues. Please verify "
        "credentials/network and try again. Attempted checks: " +
        std::to_string(totals.attempted) + ", failed checks: " + std::to_string(totals.failed) + "." +
        (summary ? " Credential validation failures: " + *summary + "." : "");
    remember_unread_scan(scan, error);
    throw std::runtime_error(error);
  }

  const std::string scan_meta =
      build_scan_meta(scan, governance::scan_error_buckets(scan.totals.check_failures, totals.failed));
  double total_savings = 0;
  for (const auto& finding : totals.findings) total_savings += finding.estimated_monthly_cost;
  const auto count = static_cast<std::int64_t>(totals.findings.size());

  // The history row and the findings are one change: a failed save leaves neither.
  std::optional<std::int64_t> history_id;
  try {
    history_id = store::save_scan_outcome(scan.store, totals.findings, total_savings, count, scan_meta,
                                          scan.endpoints.findings_save);
  } catch (const store::Error& e) {
    if (!e.full()) throw;
    base::log_startup_event(std::string("scan results not saved: the disk is full: ") + e.what());
    throw std::runtime_error(full_disk_text(scan.store.path(), e.what()));
  }
  CompletedScan completed{
      history_id ? "scan-history-" + std::to_string(*history_id) : "scan-" + std::to_string(base::now_unix_ts()),
      total_savings};
  forget_unread_scan(scan);
  audit(scan,
        "Scan completed. Found " + std::to_string(count) + " items, $" + money(total_savings) + " potential savings.");
  base::log_startup_event(
      "scan completed: findings=" + std::to_string(count) + " total_savings=" + money(total_savings) +
      " attempted_checks=" + std::to_string(totals.attempted) +
      " succeeded_checks=" + std::to_string(totals.succeeded) + " failed_checks=" + std::to_string(totals.failed));
  return completed;
}

}  // namespace veydrin::scan
