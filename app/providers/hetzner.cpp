// Hetzner: a saved account's token, the whole text untrimmed as the connection test reads it, so scan
// and test agree; its scan steps, the connection test's token check and the monitor's servers and
// volumes (the monitor trims the text).
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/hetzner/hetzner_scanner.h"

namespace veydrin::providers {
namespace {

using hetzner::HetznerScanner;
using scan::Step;

constexpr Step<HetznerScanner> kHetznerSteps[] = {
    {{"hetzner_server_idle", "Hetzner {}: Scanning Servers..."},
     [](const HetznerScanner& s) { return s.judge_servers(); }},
    {{"hetzner_volume_orphan", "Hetzner {}: Scanning Volumes..."},
     [](const HetznerScanner& s) { return s.judge_volumes(); }},
    {{"hetzner_ip_unused", "Hetzner {}: Checking Floating IPs..."},
     [](const HetznerScanner& s) { return s.judge_floating_ips(); }},
    {{"hetzner_snapshot_old", "Hetzner {}: Scanning Snapshots..."},
     [](const HetznerScanner& s) { return s.judge_snapshots(); }},
};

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
          .monitor = live_checks<HetznerScanner, 1>(&HetznerScanner::scan_servers, &HetznerScanner::scan_volumes)};
}

}  // namespace veydrin::providers
