// Scaleway: a saved account's token and zones; its scan steps, the connection test's token check and
// the monitor's instances and volumes.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/scaleway/scaleway_check_table.h"
#include "core/providers/scaleway/scaleway_scanner.h"

namespace veydrin::providers {
namespace {

using scaleway::ScalewayScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kScalewaySteps = scan::steps_of<scaleway::kChecks>();

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
ScalewayScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return ScalewayScanner(fields.get("token"), fields.get("zones"), api_options("scaleway", context));
}

}  // namespace

ProviderDescription describe_scaleway() {
  return {.key = "scaleway",
          .label = "Scaleway",
          .credential_form = CredentialForm{Reading::json_or_token,
                                            {{"token"}, {"zones"}},
                                            Fallback::whole_text,
                                            "Scaleway Connection Successful!",
                                            "Scaleway Auth Failed: {}"},
          .monitor_form = MonitorForm{MonitorReading::json_or_token, {{"token"}, {"zones"}}},
          .scan = form_scan("scaleway", &make_scanner<scan::ScannerInputs>, kScalewaySteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &ScalewayScanner::check_auth),
          .monitor = live_checks<ScalewayScanner, 2>(&ScalewayScanner::judge_servers, &ScalewayScanner::judge_volumes)};
}

}  // namespace veydrin::providers
