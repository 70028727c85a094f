// Huawei Cloud: a saved account's keys and region (fallback region by its form); its scan steps,
// each reporting a failure record with its res_type and api labels, the connection test's EIP
// listing (which fails on refused keys and on an error body) and the monitor's two checks.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/huawei/huawei_scanner.h"

namespace veydrin::providers {
namespace {

using huawei::HuaweiScanner;
using enum scan::FailureReport;
using scan::Step;

constexpr Step<HuaweiScanner> kHuaweiSteps[] = {
    {{"hw_ecs_idle", "Huawei {}: Scanning ECS...", record, "ecs_idle", "ecs:ListServersDetails"},
     [](const HuaweiScanner& s) { return s.scan_ecs(); }},
    {{"hw_evs_orphan", "Huawei {}: Scanning EVS Disks...", record, "evs_orphan", "evs:ListVolumes"},
     [](const HuaweiScanner& s) { return s.scan_evs(); }},
    {{"hw_eip_unused", "Huawei {}: Checking EIPs...", record, "eip_unused", "vpc:ListPublicips"},
     [](const HuaweiScanner& s) { return s.scan_eips(); }},
    {{"hw_rds_idle", "Huawei {}: Checking RDS...", record, "rds_idle", "rds:ListInstances"},
     [](const HuaweiScanner& s) { return s.scan_rds(); }},
    {{"hw_elb_idle", "Huawei {}: Checking Load Balancers...", record, "elb_idle", "elb:ListLoadBalancers"},
     [](const HuaweiScanner& s) { return s.scan_load_balancers(); }},
    {{"hw_obs_unused", "Huawei {}: Checking OBS Lifecycle...", record, "obs_unused",
      "obs:ListBuckets+GetBucketLifecycle"},
     [](const HuaweiScanner& s) { return s.scan_obs(); }},
};

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
HuaweiScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return HuaweiScanner(fields.get("access_key"), fields.get("secret_key"), fields.get("region"),
                       fields.get("project_id"), endpoint_settings<HuaweiScanner>(context));
}

}  // namespace

ProviderDescription describe_huawei() {
  return {.key = "huawei",
          .label = "Huawei Cloud",
          .credential_form = CredentialForm{Reading::json_object,
                                            {{"access_key"}, {"secret_key"}, {"region", "cn-north-4"}, {"project_id"}},
                                            Fallback::none,
                                            "Huawei Cloud Connection Successful!",
                                            "Huawei Cloud Auth Failed: {}",
                                            "Invalid Huawei Credentials"},
          .monitor_form = MonitorForm{MonitorReading::json,
                                      {{"access_key"}, {"secret_key"}, {"region", "cn-north-4"}, {"project_id"}}},
          .scan = form_scan("huawei", &make_scanner<scan::ScannerInputs>, kHuaweiSteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &HuaweiScanner::scan_eips),
          .monitor = signed_live_checks<HuaweiScanner, 4>(&HuaweiScanner::scan_ecs, &HuaweiScanner::scan_evs)};
}

}  // namespace veydrin::providers
