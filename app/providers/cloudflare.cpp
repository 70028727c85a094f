// Cloudflare: a saved account's API token and account id. The scan reads the credentials as a JSON text: members are
// taken when they are texts, else their defaults; credentials that are not JSON run no step.
// A refused zone list fails the connection test; the monitor checks DNS and R2.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/cloudflare/cloudflare_check_table.h"
#include "core/providers/cloudflare/cloudflare_scanner.h"

namespace veydrin::providers {
namespace {

using cloudflare::CloudflareScanner;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kCloudflareSteps = scan::steps_of<cloudflare::kChecks>();

CloudflareScanner build_cloudflare(const json::Value& c, const scan::ScannerInputs& inputs) {
  return CloudflareScanner(json_text(c, "token"), json_text(c, "account_id"), api_options("cloudflare", inputs));
}

CloudflareScanner probe_scanner(const accounts::CredentialFields& fields, const accounts::ProbeContext& context) {
  return CloudflareScanner(fields.get("token"), fields.get("account_id"), api_options("cloudflare", context));
}

}  // namespace

ProviderDescription describe_cloudflare() {
  return {.key = "cloudflare",
          .label = "Cloudflare",
          .credential_form = CredentialForm{Reading::json_object,
                                            {{"token"}, {"account_id"}},
                                            Fallback::none,
                                            "Cloudflare Connection Successful!",
                                            "Cloudflare Auth Failed: {}",
                                            "Invalid Cloudflare Credentials"},
          .monitor_form = MonitorForm{MonitorReading::json, {{"token"}, {"account_id"}}},
          .scan = json_scan(&build_cloudflare, kCloudflareSteps),
          .probe = call_probe(&probe_scanner, &CloudflareScanner::scan_dns),
          .monitor = live_checks<CloudflareScanner, 2>(&CloudflareScanner::scan_dns, &CloudflareScanner::scan_r2)};
}

}  // namespace veydrin::providers
