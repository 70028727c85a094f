// IONOS: a saved account's token and endpoint; its scan steps, the connection test's token check and
// the monitor's servers and volumes.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/ionos/ionos_check_table.h"
#include "core/providers/ionos/ionos_scanner.h"

namespace veydrin::providers {
namespace {

using ionos::IonosScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kIonosSteps = scan::steps_of<ionos::kChecks>();

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
IonosScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return IonosScanner(fields.get("token"), fields.get("endpoint"), api_options("ionos", context));
}

}  // namespace

ProviderDescription describe_ionos() {
  return {.key = "ionos",
          .label = "IONOS Cloud",
          .credential_form = CredentialForm{Reading::json_or_token,
                                            {{"token"}, {"endpoint"}},
                                            Fallback::whole_text,
                                            "IONOS Connection Successful!",
                                            "IONOS Auth Failed: {}"},
          .monitor_form = MonitorForm{MonitorReading::json_or_token, {{"token"}, {"endpoint"}}},
          .scan = form_scan("ionos", &make_scanner<scan::ScannerInputs>, kIonosSteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &IonosScanner::check_auth),
          .monitor = live_checks<IonosScanner, 2>(&IonosScanner::judge_servers, &IonosScanner::judge_volumes)};
}

}  // namespace veydrin::providers
