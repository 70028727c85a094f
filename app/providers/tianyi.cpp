// Tianyi Cloud: a saved account's access key, secret key and region (fallback region by its form);
// its scan steps, whose failures are reported plainly, the connection test's one real listing (which fails when the
// cloud refuses the keys) and the monitor's two checks.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/tianyi/tianyi_check_table.h"
#include "core/providers/tianyi/tianyi_scanner.h"

namespace veydrin::providers {
namespace {

using tianyi::TianyiScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kTianyiSteps = scan::steps_of<tianyi::kChecks>();

// Every call names the region by its resource pool id: a region's name ("cn-east-1") makes each
// call fail. The failure says so and where the id is found.
constexpr std::string_view kRegionNote =
    " (the region field takes the resource pool ID, regionID, not the region's name: the console's resource pool "
    "list or the OpenAPI call /v4/region/list-regions names it)";

accounts::Probe host_listing_probe() {
  auto probe = call_probe(&key_pair_scanner<TianyiScanner, accounts::ProbeContext>, &TianyiScanner::judge_host);
  return [probe](const accounts::CredentialFields& fields, const accounts::ProbeContext& context) {
    try {
      return probe(fields, context);
    } catch (const std::exception& e) {
      throw std::runtime_error(e.what() + std::string(kRegionNote));
    }
  };
}

}  // namespace

ProviderDescription describe_tianyi() {
  return {.key = "tianyi",
          .label = "Tianyi Cloud",
          .credential_form = CredentialForm{Reading::json_object,
                                            {{"access_key"}, {"secret_key"}, {"region", "cn-east-1"}},
                                            Fallback::none,
                                            "Tianyi Cloud Connection Successful!",
                                            "Tianyi Cloud Auth Failed: {}",
                                            "Invalid Tianyi Credentials"},
          .monitor_form = MonitorForm{MonitorReading::json, {{"access_key"}, {"secret_key"}, {"region", "cn-east-1"}}},
          .scan = form_scan("tianyi", &key_pair_scanner<TianyiScanner, scan::ScannerInputs>, kTianyiSteps),
          .probe = host_listing_probe(),
          .monitor = signed_live_checks<TianyiScanner, 3>(&TianyiScanner::judge_host, &TianyiScanner::judge_disk)};
}

}  // namespace veydrin::providers
