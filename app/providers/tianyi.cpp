// Tianyi Cloud: a saved account's access key, secret key and region (fallback region by its form);
// its scan steps, whose failures are reported plainly, the connection test's one real listing (which fails when the
// cloud refuses the keys) and the monitor's two checks.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/tianyi/tianyi_scanner.h"

namespace veydrin::providers {
namespace {

using scan::Step;
using tianyi::TianyiScanner;

constexpr Step<TianyiScanner> kTianyiSteps[] = {
    {{"tianyi_host_idle", "Tianyi {}: Scanning Cloud Hosts..."}, [](const TianyiScanner& s) { return s.judge_host(); }},
    {{"tianyi_disk_orphan", "Tianyi {}: Scanning Hard Disks..."},
     [](const TianyiScanner& s) { return s.judge_disk(); }},
    {{"tianyi_eip_unused", "Tianyi {}: Checking EIPs..."}, [](const TianyiScanner& s) { return s.scan_eip(); }},
    {{"tianyi_lb_idle", "Tianyi {}: Checking Load Balancers..."}, [](const TianyiScanner& s) { return s.scan_lb(); }},
    {{"tianyi_oos_unused", "Tianyi {}: Scanning OOS Buckets..."}, [](const TianyiScanner& s) { return s.scan_oos(); }},
};

}  // namespace

ProviderDescription describe_tianyi() {
  return {.key = "tianyi",
          .label = "Tianyi Cloud",
          .credential_form = CredentialForm{Reading::json_object,
                                            {{"access_key"}, {"secret_key"}, {"region", "cn-east-1"}},
                                            Fallback::none,
                                            "Tianyi Cloud Connection Successful!",
                                            "Tianyi Cloud Auth Failed: {}",
                                            "Invalid Tianyi Credentials"},
          .monitor_form = MonitorForm{MonitorReading::json, {{"access_key"}, {"secret_key"}, {"region", "cn-east-1"}}},
          .scan = form_scan("tianyi", &key_pair_scanner<TianyiScanner, scan::ScannerInputs>, kTianyiSteps),
          .probe = call_probe(&key_pair_scanner<TianyiScanner, accounts::ProbeContext>, &TianyiScanner::scan_host),
          .monitor = signed_live_checks<TianyiScanner, 3>(&TianyiScanner::scan_host, &TianyiScanner::scan_disk)};
}

}  // namespace veydrin::providers
