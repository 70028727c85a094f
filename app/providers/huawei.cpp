// Huawei Cloud: a saved account's keys and region (fallback region by its form); its scan steps,
// each reporting a failure record with its res_type and api labels, the connection test's EIP
// listing (which fails on refused keys and on an error body) and the monitor's two checks.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/huawei/huawei_check_table.h"
#include "core/providers/huawei/huawei_scanner.h"

namespace veydrin::providers {
namespace {

using huawei::HuaweiScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kHuaweiSteps = scan::steps_of<huawei::kChecks>();

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
HuaweiScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return HuaweiScanner(fields.get("access_key"), fields.get("secret_key"), fields.get("region"),
                       fields.get("project_id"), endpoint_settings<HuaweiScanner>(context));
}

}  // namespace

ProviderDescription describe_huawei() {
  return {.key = "huawei",
          .label = "Huawei Cloud",
          .credential_form = CredentialForm{Reading::json_object,
                                            {{"access_key"}, {"secret_key"}, {"region", "cn-north-4"}, {"project_id"}},
                                            Fallback::none,
                                            "Huawei Cloud Connection Successful!",
                                            "Huawei Cloud Auth Failed: {}",
                                            "Invalid Huawei Credentials"},
          .monitor_form = MonitorForm{MonitorReading::json,
                                      {{"access_key"}, {"secret_key"}, {"region", "cn-north-4"}, {"project_id"}}},
          .scan = form_scan("huawei", &make_scanner<scan::ScannerInputs>, kHuaweiSteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &HuaweiScanner::scan_eips),
          .monitor = signed_live_checks<HuaweiScanner, 4>(&HuaweiScanner::scan_ecs, &HuaweiScanner::scan_evs)};
}

}  // namespace veydrin::providers
