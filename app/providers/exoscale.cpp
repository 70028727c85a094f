// Exoscale: a saved account's key pair and endpoint (credentials that are not a JSON object fail the
// account with the form's text); its scan steps, the connection test's signed check and the
// monitor's instances and volumes.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/exoscale/exoscale_check_table.h"
#include "core/providers/exoscale/exoscale_scanner.h"

namespace veydrin::providers {
namespace {

using exoscale::ExoscaleScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kExoscaleSteps = scan::steps_of<exoscale::kChecks>();

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
ExoscaleScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return ExoscaleScanner(fields.get("api_key"), fields.get("secret_key"), fields.get("endpoint"),
                         api_options("exoscale", context));
}

}  // namespace

ProviderDescription describe_exoscale() {
  return {
      .key = "exoscale",
      .label = "Exoscale",
      .credential_form = CredentialForm{Reading::json_object,
                                        {{"api_key"}, {"secret_key"}, {"endpoint"}},
                                        Fallback::none,
                                        "Exoscale Connection Successful!",
                                        "Exoscale Auth Failed: {}",
                                        "Invalid Exoscale Credentials"},
      .monitor_form = MonitorForm{MonitorReading::json, {{"api_key"}, {"secret_key"}, {"endpoint"}}},
      .scan = form_scan("exoscale", &make_scanner<scan::ScannerInputs>, kExoscaleSteps),
      .probe = call_probe(&make_scanner<accounts::ProbeContext>, &ExoscaleScanner::check_auth),
      .monitor = live_checks<ExoscaleScanner, 3>(&ExoscaleScanner::judge_instances, &ExoscaleScanner::judge_volumes)};
}

}  // namespace veydrin::providers
