// Akamai (the Linode API under its own name): a saved account's token; its scan steps, the
// connection test's token check and the monitor's instances and volumes.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/akamai/akamai_scanner.h"

namespace veydrin::providers {
namespace {

using akamai::AkamaiScanner;
using scan::Step;

// Steps 3 to 7 run the Linode check on the inner scanner and rename what it finds; an error
// passes on unchanged.
constexpr Step<AkamaiScanner> kAkamaiSteps[] = {
    {{"akamai_instance_idle", "Akamai {}: Scanning Instances..."},
     [](const AkamaiScanner& s) { return s.scan_instances(); }},
    {{"akamai_volume_orphan", "Akamai {}: Checking Volumes..."},
     [](const AkamaiScanner& s) { return s.scan_volumes(); }},
    {{"akamai_ip_unused", "Akamai {}: Checking Reserved IPs..."},
     [](const AkamaiScanner& s) { return AkamaiScanner::normalize_provider(s.inner().scan_ips()); }},
    {{"akamai_lb_idle", "Akamai {}: Checking NodeBalancers..."},
     [](const AkamaiScanner& s) { return AkamaiScanner::normalize_result(s.inner().scan_nodebalancers()); }},
    {{"akamai_snapshot_old", "Akamai {}: Checking Snapshots..."},
     [](const AkamaiScanner& s) { return AkamaiScanner::normalize_provider(s.inner().scan_snapshots()); }},
    {{"akamai_instance_oversized", "Akamai {}: Finding Oversized Instances..."},
     [](const AkamaiScanner& s) { return AkamaiScanner::normalize_result(s.inner().scan_oversized_instances()); }},
    {{"akamai_obj_unused", "Akamai {}: Checking Object Storage..."},
     [](const AkamaiScanner& s) { return AkamaiScanner::normalize_provider(s.inner().scan_buckets()); }},
};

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
