// The "Azure" and "GCP" cleanup rows. A finding carries no account: the first saved account of
// the provider is used, and a finding is skipped when there is none or its credentials cannot
// be read. Azure deletes the single resource the finding names in that subscription; Google
// Cloud deletes disks and releases addresses through Compute Engine, and skips other kinds.
#include <stdexcept>

#include "app/accounts/credential_forms.h"
#include "app/cleanup/provider_cleanups.h"
#include "core/providers/azure/azure_scanner.h"
#include "core/providers/gcp/gcp_scanner.h"

namespace veydrin::cleanup {
namespace {

// The fields of the first saved account of the provider, or nullopt when there is none or its
// credentials cannot be read (later accounts are never tried).
std::optional<accounts::CredentialFields> first_account_fields(const CleanupContext& context,
                                                               std::string_view provider_key) {
  for (const auto& account : context.accounts) {
    if (account.provider != provider_key) continue;
    try {
      return accounts::read_credentials(*accounts::find_credential_form(provider_key), account.credentials);
    } catch (const std::runtime_error&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

CleanupOutcome clean_azure_finding(const CleanupContext& context, const WastedResource& finding) {
  auto fields = first_account_fields(context, "azure");
  if (!fields) return CleanupOutcome::skipped;
  auto settings = azure::AzureSettings::with_endpoints(context.endpoints.endpoints);
  settings.extra_ca_file = context.endpoints.extra_ca_file;
  azure::AzureScanner scanner({fields->get("subscription_id"), fields->get("tenant_id"), fields->get("client_id"),
                               fields->get("client_secret")},
                              std::nullopt, std::move(settings));
  scanner.delete_finding(finding);
  return CleanupOutcome::cleaned;
}

CleanupOutcome clean_gcp_finding(const CleanupContext& context, const WastedResource& finding) {
  const bool disk = finding.resource_type == "Persistent Disk";
  if (!disk && finding.resource_type != "External IP") return CleanupOutcome::skipped;
  auto fields = first_account_fields(context, "gcp");
  if (!fields) return CleanupOutcome::skipped;
  auto settings = gcp::GcpSettings::with_endpoints(context.endpoints.endpoints);
  settings.extra_ca_file = context.endpoints.extra_ca_file;
  gcp::GcpScanner scanner(
      {fields->get("project_id"), fields->get("private_key"), fields->get("client_email"), fields->get("token_uri")},
      std::move(settings));
  if (disk)
    scanner.delete_disk(finding.region, finding.id);
  else
    scanner.release_address(finding.region, finding.id);
  return CleanupOutcome::cleaned;
}

}  // namespace veydrin::cleanup
