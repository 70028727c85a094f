#include "app/scan/unread_scan.h"

#include "app/base/startup_log.h"
#include "app/store/settings.h"
#include "core/json/writer.h"

namespace veydrin::scan {

std::string unread_scan_record(const ScanState& scan, std::string_view error) {
  std::string out;
  json::Writer w(out);
  w.begin_object();
  w.key("check_failures");
  jobs::write_scan_meta_check_failures(w, scan.totals.check_failures);
  w.key("error");
  w.string(error);
  w.key("scanned_accounts");
  w.begin_array();
  for (const auto& name : jobs::scanned_account_names(scan.aws_profiles, scan.accounts, scan.request.include_kubernetes,
                                                      scan.request.kube_context, scan.request.include_ai_runtime))
    w.string(name);
  w.end_array();
  w.key("scanned_at");
  w.integer(base::now_unix_ts());
  w.end_object();
  return out;
}

void remember_unread_scan(const ScanState& scan, std::string_view error) noexcept {
  try {
    store::save_setting(scan.store, kLastUnreadScanSetting, unread_scan_record(scan, error));
  } catch (...) {
    // The scan's error text still tells why; only the window's list of reasons is missing.
  }
}

void forget_unread_scan(const ScanState& scan) noexcept {
  try {
    if (!store::get_setting(scan.store, kLastUnreadScanSetting).empty())
      store::save_setting(scan.store, kLastUnreadScanSetting, "");
  } catch (...) {
    // The window shows the older scan's reasons until a later scan clears them.
  }
}

}  // namespace veydrin::scan
