// Vultr: a saved account's API key (JSON member or the trimmed text); its scan steps, the connection
// test's instance listing and the monitor's instances and block storage.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/vultr/vultr_check_table.h"
#include "core/providers/vultr/vultr_scanner.h"

namespace veydrin::providers {
namespace {

using vultr::VultrScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kVultrSteps = scan::steps_of<vultr::kChecks>();

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
VultrScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return VultrScanner(fields.get("api_key"), api_options("vultr", context));
}

}  // namespace

// The label table has no row for Vultr: its label is made from the key.
ProviderDescription describe_vultr() {
  return {.key = "vultr",
          .label = {},
          .credential_form = CredentialForm{Reading::json_or_token,
                                            {{"api_key"}},
                                            Fallback::trimmed_text,
                                            "Vultr Connection Successful!",
                                            "Vultr Auth Failed: {}"},
          .monitor_form = MonitorForm{MonitorReading::json_or_token, {{"api_key"}}},
          .scan = form_scan("vultr", &make_scanner<scan::ScannerInputs>, kVultrSteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &VultrScanner::scan_instances),
          .monitor = live_checks<VultrScanner, 1>(&VultrScanner::scan_instances, &VultrScanner::scan_blocks)};
}

}  // namespace veydrin::providers
