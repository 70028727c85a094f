// Azure: a saved account's service principal and subscription; its scan steps, the connection
// test's public IP listing, the monitor's idle machines and disks, and the "Azure" cleanup.
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/azure/azure_check_table.h"
#include "core/providers/azure/azure_scanner.h"

namespace veydrin::providers {
namespace {

using azure::AzureScanner;
using cleanup::CleanupContext;
using scan::Step;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kAzureSteps = scan::steps_of<azure::kChecks>();

AzureScanner build_azure(const scan::ScannerInputs& inputs) {
  auto fields = scan_credentials("azure", inputs.credentials);
  return AzureScanner(
      {fields.get("subscription_id"), fields.get("tenant_id"), fields.get("client_id"), fields.get("client_secret")},
      inputs.policy, with_account(azure::AzureSettings::with_endpoints(inputs.endpoints), inputs));
}

std::string probe_azure(const accounts::CredentialFields& fields, const accounts::ProbeContext& context) {
  azure::AzureCredentials credentials{fields.get("subscription_id"), fields.get("tenant_id"), fields.get("client_id"),
                                      fields.get("client_secret")};
  AzureScanner(credentials, std::nullopt,
               with_account(azure::AzureSettings::with_endpoints(context.endpoints), context))
      .scan_public_ips();
  return "";
}

monitor::LiveScanner azure_live_checks(const std::vector<std::string>& values, const monitor::LiveCheckContext& c) {
  azure::AzureCredentials credentials{values.at(0), values.at(1), values.at(2), values.at(3)};
  auto scanner = std::make_shared<const AzureScanner>(
      std::move(credentials), c.policy, with_account(azure::AzureSettings::with_endpoints(c.endpoints), c));
  // The live view shows what the machine check could judge; an unread CPU shows nothing.
  return [scanner](monitor::LiveCheckRun& run) {
    run.check([&] { return scanner->scan_idle_vms().found; });
    run.check([&] { return scanner->scan_disks().found; });
  };
}

// The operation the check rows name for the finding's kind deletes the single resource it names,
// in the subscription that found it, through that account's proxy route; another kind is
// not offered.
std::optional<CleanupResult> clean_azure_finding(const CleanupContext& context, const WastedResource& finding) {
  const auto* operation = cleanup_operation_of(azure::kChecks, finding.resource_type);
  if (!operation) return std::nullopt;
  const auto [fields, route] = attributed_account(context, "azure", finding);
  azure::AzureScanner scanner(
      {fields.get("subscription_id"), fields.get("tenant_id"), fields.get("client_id"), fields.get("client_secret")},
      std::nullopt,
      routed(azure::AzureSettings::with_endpoints(context.endpoints.endpoints), route,
             context.endpoints.extra_ca_file));
  return operation->clean(scanner, finding);
}

}  // namespace

ProviderDescription describe_azure() {
  return {.key = "azure",
          .label = "Azure",
          .finding_provider = "Azure",
          .credential_form = CredentialForm{Reading::typed_record,
                                            {{"subscription_id"}, {"tenant_id"}, {"client_id"}, {"client_secret"}},
                                            Fallback::none,
                                            "Azure Connection Successful!",
                                            "Azure Auth Failed: {}",
                                            "Invalid Azure Credentials Format"},
          .monitor_form = MonitorForm{MonitorReading::azure_record,
                                      {{"subscription_id"}, {"tenant_id"}, {"client_id"}, {"client_secret"}}},
          .scan = scan::provider_scan(&build_azure, std::span<const Step<AzureScanner>>(kAzureSteps)),
          .probe = probe_azure,
          .monitor = azure_live_checks,
          .cleanup = clean_azure_finding,
          .cleanup_kinds = {cleanup_kinds_of(azure::kChecks)}};
}

}  // namespace veydrin::providers
