// DigitalOcean: a saved account's bare token; its scan steps, the connection test's token check and
// the monitor's droplets and volumes.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/net/error.h"
#include "core/providers/digitalocean/digitalocean_check_table.h"
#include "core/providers/digitalocean/digitalocean_scanner.h"

namespace veydrin::providers {
namespace {

using digitalocean::DigitalOceanScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kDigitalOceanSteps = scan::steps_of<digitalocean::kChecks>();

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
DigitalOceanScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return DigitalOceanScanner(fields.get("token"), api_options("digitalocean", context));
}

// A token the API refuses fails the test. The failure text names no cause, so the answer's
// status goes with the failure (0 when none came) for the scan's record to tell.
std::string probe_digitalocean(const accounts::CredentialFields& fields, const accounts::ProbeContext& context) {
  const long status = digitalocean::account_status(fields.get("token"), api_options("digitalocean", context));
  if (status < 200 || status > 299)
    throw net::Error(net::ErrorKind::service, "the token was not accepted", static_cast<int>(status));
  return "";
}

}  // namespace

ProviderDescription describe_digitalocean() {
  return {.key = "digitalocean",
          .label = "DigitalOcean",
          .credential_form = CredentialForm{Reading::json_or_token,
                                            {{"token"}},
                                            Fallback::whole_text,
                                            "DigitalOcean Connection Successful!",
                                            "DigitalOcean Auth Failed"},
          .monitor_form = MonitorForm{MonitorReading::json_or_token, {{"token"}}},
          .scan = form_scan("digitalocean", &make_scanner<scan::ScannerInputs>, kDigitalOceanSteps),
          .probe = probe_digitalocean,
          .monitor = live_checks<DigitalOceanScanner, 1>(&DigitalOceanScanner::scan_droplets,
                                                         &DigitalOceanScanner::scan_volumes)};
}

}  // namespace veydrin::providers
