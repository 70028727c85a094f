// Akamai (the Linode API under its own name): a saved account's token; its scan steps, the
// connection test's token check and the monitor's instances and volumes.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/akamai/akamai_check_table.h"
#include "core/providers/akamai/akamai_scanner.h"

namespace veydrin::providers {
namespace {

using akamai::AkamaiScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kAkamaiSteps = scan::steps_of<akamai::kChecks>();

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
AkamaiScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return AkamaiScanner(fields.get("token"), api_options("akamai", context));
}

}  // namespace

ProviderDescription describe_akamai() {
  return {.key = "akamai",
          .label = "Akamai Connected Cloud",
          .credential_form = CredentialForm{Reading::json_or_token,
                                            {{"token"}},
                                            Fallback::trimmed_text,
                                            "Akamai Connection Successful!",
                                            "Akamai Auth Failed: {}"},
          .monitor_form = MonitorForm{MonitorReading::json_or_token, {{"token"}}},
          .scan = form_scan("akamai", &make_scanner<scan::ScannerInputs>, kAkamaiSteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &AkamaiScanner::check_auth),
          .monitor = live_checks<AkamaiScanner, 1>(&AkamaiScanner::scan_instances, &AkamaiScanner::scan_volumes)};
}

}  // namespace veydrin::providers
