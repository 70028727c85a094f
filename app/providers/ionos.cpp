// IONOS: a saved account's token and endpoint; its scan steps, the connection test's token check and
// the monitor's servers and volumes.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/ionos/ionos_scanner.h"

namespace veydrin::providers {
namespace {

using ionos::IonosScanner;
using scan::Step;

constexpr Step<IonosScanner> kIonosSteps[] = {
    {{"ionos_instance_idle", "IONOS {}: Scanning Instances..."},
     [](const IonosScanner& s) { return s.judge_servers(); }},
    {{"ionos_volume_orphan", "IONOS {}: Scanning Volumes..."}, [](const IonosScanner& s) { return s.scan_volumes(); }},
    {{"ionos_ipblock_unused", "IONOS {}: Checking IP Blocks..."},
     [](const IonosScanner& s) { return s.judge_ipblocks(); }},
    {{"ionos_snapshot_old", "IONOS {}: Scanning Snapshots..."},
     [](const IonosScanner& s) { return s.scan_snapshots(); }},
};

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
          .monitor = live_checks<IonosScanner, 2>(&IonosScanner::scan_servers, &IonosScanner::scan_volumes)};
}

}  // namespace veydrin::providers
