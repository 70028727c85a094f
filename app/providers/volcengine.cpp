// Volcengine: a saved account's access key, secret key and region (fallback region by its form);
// its scan steps, whose failures are reported plainly, the connection test's one real listing (which fails when the
// cloud refuses the keys) and the monitor's two checks.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/volcengine/volcengine_check_table.h"
#include "core/providers/volcengine/volcengine_scanner.h"

namespace veydrin::providers {
namespace {

using volcengine::VolcengineScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kVolcengineSteps = scan::steps_of<volcengine::kChecks>();

}  // namespace

ProviderDescription describe_volcengine() {
  return {
      .key = "volcengine",
      .label = "Volcengine",
      .credential_form = CredentialForm{Reading::json_object,
                                        {{"access_key"}, {"secret_key"}, {"region", "cn-beijing"}},
                                        Fallback::none,
                                        "Volcengine Connection Successful!",
                                        "Volcengine Auth Failed: {}",
                                        "Invalid Volcengine Credentials"},
      .monitor_form = MonitorForm{MonitorReading::json, {{"access_key"}, {"secret_key"}, {"region", "cn-beijing"}}},
      .scan = form_scan("volcengine", &key_pair_scanner<VolcengineScanner, scan::ScannerInputs>, kVolcengineSteps),
      .probe = call_probe(&key_pair_scanner<VolcengineScanner, accounts::ProbeContext>, &VolcengineScanner::scan_eips),
      .monitor =
          signed_live_checks<VolcengineScanner, 3>(&VolcengineScanner::scan_instances, &VolcengineScanner::scan_ebs)};
}

}  // namespace veydrin::providers
