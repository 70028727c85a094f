// Tencent Cloud: a saved account's keys and region (fallback region by its form); its scan steps,
// each reporting a failure record with its res_type and api labels, the connection test's EIP
// listing (which fails on refused keys and on an error body) and the monitor's two checks.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/tencent/tencent_scanner.h"

namespace veydrin::providers {
namespace {

using tencent::TencentScanner;
using enum scan::FailureReport;
using scan::Step;

constexpr Step<TencentScanner> kTencentSteps[] = {
    {{"tc_cvm_idle", "Tencent {}: Scanning CVM...", record, "cvm_idle", "cvm:DescribeInstances"},
     [](const TencentScanner& s) { return s.scan_cvm(); }},
    {{"tc_cbs_orphan", "Tencent {}: Scanning CBS Disks...", record, "cbs_orphan", "cbs:DescribeDisks"},
     [](const TencentScanner& s) { return s.scan_cbs(); }},
    {{"tc_eip_unused", "Tencent {}: Checking EIPs...", record, "eip_unused", "vpc:DescribeAddresses"},
     [](const TencentScanner& s) { return s.scan_eips(); }},
    {{"tc_clb_idle", "Tencent {}: Checking CLB...", record, "clb_idle", "clb:DescribeLoadBalancers"},
     [](const TencentScanner& s) { return s.scan_clb(); }},
    {{"tc_cdb_idle", "Tencent {}: Checking CDB...", record, "cdb_idle", "cdb:DescribeDBInstances"},
     [](const TencentScanner& s) { return s.scan_cdb(); }},
    {{"tc_cos_unused", "Tencent {}: Checking COS Buckets...", record, "cos_unused",
      "cos:ListBuckets+GetBucketLifecycle"},
     [](const TencentScanner& s) { return s.scan_cos(); }},
};

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
TencentScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return TencentScanner(fields.get("secret_id"), fields.get("secret_key"), fields.get("region"),
                        endpoint_settings<TencentScanner>(context));
}

}  // namespace

ProviderDescription describe_tencent() {
  return {
      .key = "tencent",
      .label = "Tencent Cloud",
      .credential_form = CredentialForm{Reading::json_object,
                                        {{"secret_id"}, {"secret_key"}, {"region", "ap-guangzhou"}},
                                        Fallback::none,
                                        "Tencent Cloud Connection Successful!",
                                        "Tencent Cloud Auth Failed: {}",
                                        "Invalid Tencent Credentials"},
      .monitor_form = MonitorForm{MonitorReading::json, {{"secret_id"}, {"secret_key"}, {"region", "ap-guangzhou"}}},
      .scan = form_scan("tencent", &make_scanner<scan::ScannerInputs>, kTencentSteps),
      .probe = call_probe(&make_scanner<accounts::ProbeContext>, &TencentScanner::scan_eips),
      .monitor = signed_live_checks<TencentScanner, 3>(&TencentScanner::scan_cvm, &TencentScanner::scan_cbs)};
}

}  // namespace veydrin::providers
