// Alibaba Cloud: a saved account's keys and region (fallback region by its form); its scan steps,
// each reporting a failure record with its res_type and api labels, the connection test's EIP
// listing (which fails on refused keys and on an error body) and the monitor's two checks.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/alibaba/alibaba_scanner.h"

namespace veydrin::providers {
namespace {

using alibaba::AlibabaScanner;
using enum scan::FailureReport;
using scan::Step;

constexpr Step<AlibabaScanner> kAlibabaSteps[] = {
    {{"ali_disk_orphan", "Alibaba {}: Scanning Disks...", record, "ecs_disk_orphan", "ecs:DescribeDisks"},
     [](const AlibabaScanner& s) { return s.scan_disks(); }},
    {{"ali_eip_unused", "Alibaba {}: Scanning EIPs...", record, "eip_unused", "vpc:DescribeEipAddresses"},
     [](const AlibabaScanner& s) { return s.scan_eips(); }},
    {{"ali_oss_unused", "Alibaba {}: Checking OSS...", record, "oss_unused", "oss:ListBuckets+GetBucketLifecycle"},
     [](const AlibabaScanner& s) { return s.scan_oss_buckets(); }},
    {{"ali_snapshot_old", "Alibaba {}: Scanning Snapshots...", record, "snapshot_old", "ecs:DescribeSnapshots"},
     [](const AlibabaScanner& s) { return s.scan_snapshots(); }},
    {{"ali_slb_idle", "Alibaba {}: Checking SLB...", record, "slb_idle", "slb:DescribeLoadBalancers"},
     [](const AlibabaScanner& s) { return s.scan_slb(); }},
    {{"ali_rds_idle", "Alibaba {}: Checking RDS...", record, "rds_idle", "rds:DescribeDBInstances+cms:QueryMetric"},
     [](const AlibabaScanner& s) { return s.scan_rds(); }},
};

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
AlibabaScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return AlibabaScanner(fields.get("access_key_id"), fields.get("access_key_secret"), fields.get("region_id"),
                        endpoint_settings<AlibabaScanner>(context));
}

}  // namespace

ProviderDescription describe_alibaba() {
  return {.key = "alibaba",
          .label = "Alibaba Cloud",
          .credential_form = CredentialForm{Reading::json_object,
                                            {{"access_key_id"}, {"access_key_secret"}, {"region_id", "cn-hangzhou"}},
                                            Fallback::none,
                                            "Alibaba Cloud Connection Successful!",
                                            "Alibaba Auth Failed: {}",
                                            "Invalid Alibaba Credentials"},
          .monitor_form = MonitorForm{MonitorReading::json,
                                      {{"access_key_id"}, {"access_key_secret"}, {"region_id", "cn-hangzhou"}}},
          .scan = form_scan("alibaba", &make_scanner<scan::ScannerInputs>, kAlibabaSteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &AlibabaScanner::scan_eips),
          .monitor = signed_live_checks<AlibabaScanner, 3>(&AlibabaScanner::scan_disks, &AlibabaScanner::scan_eips)};
}

}  // namespace veydrin::providers
