// Tencent Cloud: a saved account's keys and region (fallback region by its form); its scan steps,
// each reporting a failure record with its res_type and api labels, the connection test's EIP
// listing (which fails on refused keys and on an error body) and the monitor's two checks.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/tencent/tencent_check_table.h"
#include "core/providers/tencent/tencent_scanner.h"

namespace veydrin::providers {
namespace {

using tencent::TencentScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kTencentSteps = scan::steps_of<tencent::kChecks>();

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
TencentScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return TencentScanner(fields.get("secret_id"), fields.get("secret_key"), fields.get("region"),
                        endpoint_settings<TencentScanner>(context));
}

}  // namespace

ProviderDescription describe_tencent() {
  return {
      .key = "tencent",
      .label = "Tencent Cloud",
      .credential_form = CredentialForm{Reading::json_object,
                                        {{"secret_id"}, {"secret_key"}, {"region", "ap-guangzhou"}},
                                        Fallback::none,
                                        "Tencent Cloud Connection Successful!",
                                        "Tencent Cloud Auth Failed: {}",
                                        "Invalid Tencent Credentials"},
      .monitor_form = MonitorForm{MonitorReading::json, {{"secret_id"}, {"secret_key"}, {"region", "ap-guangzhou"}}},
      .scan = form_scan("tencent", &make_scanner<scan::ScannerInputs>, kTencentSteps),
      .probe = call_probe(&make_scanner<accounts::ProbeContext>, &TencentScanner::scan_eips),
      .monitor = signed_live_checks<TencentScanner, 3>(&TencentScanner::scan_cvm, &TencentScanner::scan_cbs)};
}

}  // namespace veydrin::providers
