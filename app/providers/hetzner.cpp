// Hetzner: a saved account's token, the whole text untrimmed as the connection test reads it, so scan
// and test agree; its scan steps, the connection test's token check and the monitor's servers and
// volumes (the monitor trims the text).
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/hetzner/hetzner_check_table.h"
#include "core/providers/hetzner/hetzner_scanner.h"

namespace veydrin::providers {
namespace {

using hetzner::HetznerScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kHetznerSteps = scan::steps_of<hetzner::kChecks>();

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
HetznerScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return HetznerScanner(fields.get("token"), api_options("hetzner", context));
}

}  // namespace

ProviderDescription describe_hetzner() {
  return {.key = "hetzner",
          .label = "Hetzner",
          .credential_form = CredentialForm{Reading::bare_token,
                                            {{"token"}},
                                            Fallback::none,
                                            "Hetzner Connection Successful!",
                                            "Hetzner Auth Failed: {}"},
          .monitor_form = MonitorForm{MonitorReading::token, {{"token"}}},
          .scan = form_scan("hetzner", &make_scanner<scan::ScannerInputs>, kHetznerSteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &HetznerScanner::check_auth),
          .monitor = live_checks<HetznerScanner, 1>(&HetznerScanner::judge_servers, &HetznerScanner::judge_volumes)};
}

}  // namespace veydrin::providers
