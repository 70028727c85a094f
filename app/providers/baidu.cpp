// Baidu AI Cloud: a saved account's access key, secret key and region (fallback region by its form);
// its scan steps, each reporting a failure record with its res_type and api labels, the connection test's one real
// listing (which fails when the cloud refuses the keys) and the monitor's two checks.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/baidu/baidu_scanner.h"

namespace veydrin::providers {
namespace {

using baidu::BaiduScanner;
using enum scan::FailureReport;
using scan::Step;

// The CDS and EIP labels name BCC although their checks call other services: fixed labels.
constexpr Step<BaiduScanner> kBaiduSteps[] = {
    {{"bd_bcc_idle", "Baidu {}: Scanning BCC Instances...", record, "bcc_idle", "bcc:ListInstances"},
     [](const BaiduScanner& s) { return s.scan_bcc(); }},
    {{"bd_cds_orphan", "Baidu {}: Scanning CDS Disks...", record, "cds_orphan", "bcc:ListVolumes"},
     [](const BaiduScanner& s) { return s.scan_cds(); }},
    {{"bd_eip_unused", "Baidu {}: Checking EIPs...", record, "eip_unused", "bcc:ListEip"},
     [](const BaiduScanner& s) { return s.scan_eips(); }},
    {{"bd_blb_idle", "Baidu {}: Checking BLB...", record, "blb_idle", "blb:ListLoadBalancer"},
     [](const BaiduScanner& s) { return s.scan_blb(); }},
    {{"bd_bos_unused", "Baidu {}: Analyzing Storage (BOS)...", record, "bos_unused",
      "bos:ListBuckets+GetBucketLifecycle"},
     [](const BaiduScanner& s) { return s.scan_bos(); }},
};

}  // namespace

ProviderDescription describe_baidu() {
  return {.key = "baidu",
          .label = "Baidu AI Cloud",
          .credential_form = CredentialForm{Reading::json_object,
                                            {{"access_key"}, {"secret_key"}, {"region", "bj"}},
                                            Fallback::none,
                                            "Baidu AI Cloud Connection Successful!",
                                            "Baidu AI Cloud Auth Failed: {}",
                                            "Invalid Baidu Credentials"},
          .monitor_form = MonitorForm{MonitorReading::json, {{"access_key"}, {"secret_key"}, {"region", "bj"}}},
          .scan = form_scan("baidu", &key_pair_scanner<BaiduScanner, scan::ScannerInputs>, kBaiduSteps),
          .probe = call_probe(&key_pair_scanner<BaiduScanner, accounts::ProbeContext>, &BaiduScanner::scan_eips),
          .monitor = signed_live_checks<BaiduScanner, 3>(&BaiduScanner::scan_bcc, &BaiduScanner::scan_cds)};
}

}  // namespace veydrin::providers
