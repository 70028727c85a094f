// Oracle Cloud: a saved account's tenancy, user, key and region. The scan reads the credentials as a JSON text: members
// are taken when they are texts, else their defaults; credentials that are not JSON run no step. The user is read from
// `user_id` only. A refused or failed signed request fails the connection test; the monitor checks stopped instances
// and unattached block volumes.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/oracle/oracle_check_table.h"
#include "core/providers/oracle/oracle_scanner.h"

namespace veydrin::providers {
namespace {

using oracle::OracleScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kOracleSteps = scan::steps_of<oracle::kChecks>();

template <class Context>
oracle::OracleSettings settings(const Context& context) {
  return with_account(oracle::OracleSettings::with_endpoints(context.endpoints), context);
}

OracleScanner build_oracle(const json::Value& c, const scan::ScannerInputs& inputs) {
  return OracleScanner(json_text(c, "tenancy_id"), json_text(c, "user_id"), json_text(c, "fingerprint"),
                       json_text(c, "private_key"), json_text(c, "region", "us-ashburn-1"), settings(inputs));
}

OracleScanner probe_scanner(const accounts::CredentialFields& fields, const accounts::ProbeContext& context) {
  return OracleScanner(fields.get("tenancy_id"), fields.get("user_id"), fields.get("fingerprint"),
                       fields.get("private_key"), fields.get("region"), settings(context));
}

}  // namespace

ProviderDescription describe_oracle() {
  return {
      .key = "oracle",
      .label = "Oracle Cloud",
      .credential_form =
          CredentialForm{Reading::json_object,
                         {{"tenancy_id"}, {"user_id"}, {"fingerprint"}, {"private_key"}, {"region", "us-ashburn-1"}},
                         Fallback::none,
                         "Oracle Cloud Connection Successful!",
                         "Oracle Cloud Auth Failed: {}",
                         "Invalid Oracle Credentials"},
      .monitor_form =
          MonitorForm{MonitorReading::json,
                      {{"tenancy_id"}, {"user_id"}, {"fingerprint"}, {"private_key"}, {"region", "us-ashburn-1"}}},
      .scan = json_scan(&build_oracle, kOracleSteps),
      .probe = call_probe(&probe_scanner, &OracleScanner::scan_instances),
      .monitor = live_checks<OracleScanner, 5>(&OracleScanner::scan_instances, &OracleScanner::scan_block_volumes,
                                               &settings<monitor::LiveCheckContext>)};
}

}  // namespace veydrin::providers
