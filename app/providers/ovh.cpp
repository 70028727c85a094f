// OVHcloud: a saved account's application keys, consumer key, endpoint and project (credentials that
// are not a JSON object fail the account with the form's text); the regional hosts come from the
// endpoint map (tests) or are the provider's own. Its scan steps, the connection test's project
// check (the project shows in the success text) and the monitor's instances and volumes.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/ovh/ovh_check_table.h"
#include "core/providers/ovh/ovh_scanner.h"

namespace veydrin::providers {
namespace {

using ovh::OvhScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kOvhSteps = scan::steps_of<ovh::kChecks>();

template <class Context>
ovh::OvhSettings settings(const Context& context) {
  return with_account(ovh::OvhSettings::with_endpoints(context.endpoints), context);
}

// The scanner over the account's fields, for a scan or a probe.
template <class Context>
OvhScanner make_scanner(const accounts::CredentialFields& fields, const Context& context) {
  return OvhScanner(fields.get("application_key"), fields.get("application_secret"), fields.get("consumer_key"),
                    fields.get("endpoint"), fields.get("project_id"), settings(context));
}

}  // namespace

ProviderDescription describe_ovh() {
  return {.key = "ovh",
          .label = "OVHcloud",
          .credential_form =
              CredentialForm{
                  Reading::json_object,
                  {{"application_key"}, {"application_secret"}, {"consumer_key"}, {"endpoint", "eu"}, {"project_id"}},
                  Fallback::none,
                  "OVHcloud Connection Successful! (project: {})",
                  "OVHcloud Auth Failed: {}",
                  "Invalid OVHcloud Credentials"},
          .monitor_form =
              MonitorForm{
                  MonitorReading::json,
                  {{"application_key"}, {"application_secret"}, {"consumer_key"}, {"endpoint", "eu"}, {"project_id"}}},
          .scan = form_scan("ovh", &make_scanner<scan::ScannerInputs>, kOvhSteps),
          .probe = call_probe(&make_scanner<accounts::ProbeContext>, &OvhScanner::check_connection),
          .monitor = live_checks<OvhScanner, 5>(&OvhScanner::judge_instances, &OvhScanner::judge_volumes,
                                                &settings<monitor::LiveCheckContext>)};
}

}  // namespace veydrin::providers
