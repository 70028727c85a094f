#include "app/scan/after_scan.h"

#include "app/notifications/scan_dispatch.h"

namespace veydrin::scan {
namespace {

// The ids under which the scan covered its accounts, in the order the routing reads them.
std::vector<std::string> scanned_account_ids(const ScanState& scan) {
  std::vector<std::string> ids;
  for (const std::string& profile : scan.aws_profiles) ids.push_back("aws_local:" + profile);
  for (const auto& account : scan.accounts) ids.push_back(account.id);
  if (scan.request.include_kubernetes) ids.emplace_back("kubernetes:local");
  if (scan.request.include_ai_runtime) ids.emplace_back("ai-runtime:local");
  return ids;
}

}  // namespace

void dispatch_scan_notifications(const ScanState& scan, const CompletedScan& completed) {
  try {
    notifications::dispatch_scan_notifications(scan.store, scan.environment,
                                               {.findings = scan.totals.findings,
                                                .scan_id = completed.scan_id,
                                                .checks_attempted = scan.totals.attempted,
                                                .checks_succeeded = scan.totals.succeeded,
                                                .checks_failed = scan.totals.failed,
                                                .scanned_account_ids = scanned_account_ids(scan)});
  } catch (const std::exception&) {
    // Notifications never fail the scan.
  }
}

void start_post_scan_metric_refresh(const ScanState& scan) {
  if (scan.endpoints.metric_refresh) scan.endpoints.metric_refresh(scan.app);
}

}  // namespace veydrin::scan
