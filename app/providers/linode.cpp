// Linode: a saved account's token (JSON member or the trimmed text); its scan steps, the connection
// test's instance listing and the monitor's instances and volumes.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/linode/linode_check_table.h"
#include "core/providers/linode/linode_scanner.h"

namespace veydrin::providers {
namespace {

using linode::LinodeScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kLinodeSteps = scan::steps_of<linode::kChecks>();

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
LinodeScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return LinodeScanner(fields.get("token"), api_options("linode", context));
}

}  // namespace

ProviderDescription describe_linode() {
  return {.key = "linode",
          .label = "Linode",
          .credential_form = CredentialForm{Reading::json_or_token,
                                            {{"token"}},
                                            Fallback::trimmed_text,
                                            "Linode Connection Successful!",
                                            "Linode Auth Failed: {}"},
          .monitor_form = MonitorForm{MonitorReading::json_or_token, {{"token"}}},
          .scan = form_scan("linode", &make_scanner<scan::ScannerInputs>, kLinodeSteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &LinodeScanner::scan_instances),
          .monitor = live_checks<LinodeScanner, 1>(&LinodeScanner::scan_instances, &LinodeScanner::scan_volumes)};
}

}  // namespace veydrin::providers
