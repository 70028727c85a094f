// Alibaba Cloud: a saved account's keys and region (fallback region by its form); its scan steps,
// each reporting a failure record with its res_type and api labels, the connection test's EIP
// listing (which fails on refused keys and on an error body) and the monitor's two checks.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/alibaba/alibaba_check_table.h"
#include "core/providers/alibaba/alibaba_scanner.h"

namespace veydrin::providers {
namespace {

using alibaba::AlibabaScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kAlibabaSteps = scan::steps_of<alibaba::kChecks>();

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
AlibabaScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return AlibabaScanner(fields.get("access_key_id"), fields.get("access_key_secret"), fields.get("region_id"),
                        endpoint_settings<AlibabaScanner>(context));
}

}  // namespace

ProviderDescription describe_alibaba() {
  return {.key = "alibaba",
          .label = "Alibaba Cloud",
          .credential_form = CredentialForm{Reading::json_object,
                                            {{"access_key_id"}, {"access_key_secret"}, {"region_id", "cn-hangzhou"}},
                                            Fallback::none,
                                            "Alibaba Cloud Connection Successful!",
                                            "Alibaba Auth Failed: {}",
                                            "Invalid Alibaba Credentials"},
          .monitor_form = MonitorForm{MonitorReading::json,
                                      {{"access_key_id"}, {"access_key_secret"}, {"region_id", "cn-hangzhou"}}},
          .scan = form_scan("alibaba", &make_scanner<scan::ScannerInputs>, kAlibabaSteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &AlibabaScanner::scan_eips),
          .monitor = signed_live_checks<AlibabaScanner, 3>(&AlibabaScanner::scan_disks, &AlibabaScanner::scan_eips)};
}

}  // namespace veydrin::providers
