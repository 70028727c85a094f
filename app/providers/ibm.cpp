// IBM Cloud: a saved account's API key, region and Object Storage instance. The scan reads the credentials as a JSON
// text: members are taken when they are texts, else their defaults; credentials that are not JSON run no step. The
// connection test needs IAM to accept the key and shows what Object Storage then answers; the monitor checks stopped
// instances and unattached volumes of the account's region.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/ibm/ibm_check_table.h"
#include "core/providers/ibm/ibm_scanner.h"

namespace veydrin::providers {
namespace {

using ibm::IbmScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kIbmSteps = scan::steps_of<ibm::kChecks>();

template <class Context>
ibm::IbmSettings settings(const Context& context) {
  return with_account(ibm::IbmSettings::with_endpoints(context.endpoints), context);
}

IbmScanner build_ibm(const json::Value& c, const scan::ScannerInputs& inputs) {
  return IbmScanner(json_text(c, "api_key"), json_text(c, "region", "us-south"), json_text(c, "cos_endpoint"),
                    json_text(c, "cos_service_instance_id"), settings(inputs));
}

IbmScanner probe_scanner(const accounts::CredentialFields& fields, const accounts::ProbeContext& context) {
  return IbmScanner(fields.get("api_key"), fields.get("region"), fields.get("cos_endpoint"),
                    fields.get("cos_service_instance_id"), settings(context));
}

}  // namespace

ProviderDescription describe_ibm() {
  return {
      .key = "ibm",
      .label = "IBM Cloud",
      .credential_form =
          CredentialForm{Reading::json_object,
                         {{"api_key"}, {"region", "us-south"}, {"cos_endpoint"}, {"cos_service_instance_id"}},
                         Fallback::none,
                         "IBM Cloud Connection Successful! {}",
                         "IBM Cloud Auth Failed: {}",
                         "Invalid IBM Cloud Credentials"},
      .monitor_form = MonitorForm{MonitorReading::json,
                                  {{"api_key"}, {"region", "us-south"}, {"cos_endpoint"}, {"cos_service_instance_id"}}},
      .scan = json_scan(&build_ibm, kIbmSteps),
      .probe = call_probe(&probe_scanner, &IbmScanner::check_cos_access_summary),
      .monitor = live_checks<IbmScanner, 4>(&IbmScanner::scan_instances, &IbmScanner::scan_block_storage,
                                            &settings<monitor::LiveCheckContext>)};
}

}  // namespace veydrin::providers
