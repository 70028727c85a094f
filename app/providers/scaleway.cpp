// Scaleway: a saved account's token and zones; its scan steps, the connection test's token check and
// the monitor's instances and volumes.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/scaleway/scaleway_scanner.h"

namespace veydrin::providers {
namespace {

using scaleway::ScalewayScanner;
using scan::Step;

constexpr Step<ScalewayScanner> kScalewaySteps[] = {
    {{"scw_server_idle", "Scaleway {}: Scanning Instances..."},
     [](const ScalewayScanner& s) { return s.judge_servers(); }},
    {{"scw_volume_orphan", "Scaleway {}: Scanning Volumes..."},
     [](const ScalewayScanner& s) { return s.judge_volumes(); }},
    {{"scw_ip_unused", "Scaleway {}: Checking Public IPs..."}, [](const ScalewayScanner& s) { return s.judge_ips(); }},
    {{"scw_snapshot_old", "Scaleway {}: Scanning Snapshots..."},
     [](const ScalewayScanner& s) { return s.judge_snapshots(); }},
};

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
          .monitor = live_checks<ScalewayScanner, 2>(&ScalewayScanner::scan_servers, &ScalewayScanner::scan_volumes)};
}

}  // namespace veydrin::providers
