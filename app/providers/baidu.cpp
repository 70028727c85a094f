// Baidu AI Cloud: a saved account's access key, secret key and region (fallback region by its form);
// its scan steps, each reporting a failure record with its res_type and api labels, the connection test's one real
// listing (which fails when the cloud refuses the keys) and the monitor's two checks.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/baidu/baidu_check_table.h"
#include "core/providers/baidu/baidu_scanner.h"

namespace veydrin::providers {
namespace {

using baidu::BaiduScanner;

// The CDS and EIP labels name BCC although their checks call other services: fixed labels.
// The steps, in their order, from the check table beside the scanner.
constexpr auto kBaiduSteps = scan::steps_of<baidu::kChecks>();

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
