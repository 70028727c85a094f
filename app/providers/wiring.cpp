#include "app/providers/wiring.h"

#include <algorithm>
#include <stdexcept>

#include "app/accounts/aws_profile_files.h"
#include "app/accounts/proxy_route.h"
#include "app/accounts/proxy_url.h"
#include "app/providers/registry.h"

namespace veydrin::providers {

net::ApiOptions api_options(std::string_view provider_key, const scan::ScannerInputs& inputs) {
  net::ApiOptions options = with_account(net::ApiOptions{}, inputs);
  options.base_url = inputs.endpoints.base_url(provider_key, net::kApiService, "");
  return options;
}

net::ApiOptions api_options(std::string_view provider_key, const accounts::ProbeContext& context) {
  net::ApiOptions options = with_account(net::ApiOptions{}, context);
  options.base_url = context.endpoints.base_url(provider_key, net::kApiService, "");
  return options;
}

net::ApiOptions api_options(const monitor::LiveCheckContext& context) {
  net::ApiOptions options = with_account(net::ApiOptions{}, context);
  options.base_url = context.base_url;
  return options;
}

accounts::CredentialFields scan_credentials(std::string_view provider_key, const std::string& credentials) {
  const auto* form = find_credential_form(provider_key);
  if (!form || form->fields.empty()) throw std::logic_error("no credential form for " + std::string(provider_key));
  return accounts::read_credentials(*form, credentials);
}

std::string scan_token(std::string_view provider_key, const std::string& credentials) {
  return scan_credentials(provider_key, credentials).get(find_credential_form(provider_key)->fields.front().name);
}

std::string json_text(const json::Value& value, std::string_view name, std::string_view fallback) {
  if (value.is_object())
    if (auto it = value.find(std::string(name)); it != value.end() && it->is_string()) return it->get<std::string>();
  return std::string(fallback);
}

namespace {

// The accounts of the provider that could hold any of its resources.
std::size_t accounts_of_provider(const cleanup::CleanupContext& context, std::string_view provider_key) {
  if (provider_key != "aws")
    return static_cast<std::size_t>(std::ranges::count(context.accounts, provider_key, &store::CloudProfile::provider));
  const auto home = context.environment.get("HOME");
  if (!home || home->empty()) return 0;
  try {
    return accounts::AwsProfileFiles(std::filesystem::path(*home) / ".aws").list_profiles().size();
  } catch (const std::exception&) {
    return 0;  // files that cannot be read name no profile
  }
}

}  // namespace

std::optional<jobs::ScanFindingAttribution> finding_account(const cleanup::CleanupContext& context,
                                                            std::string_view provider_key,
                                                            const WastedResource& finding) {
  if (finding.account_id && !finding.account_id->empty())
    return jobs::ScanFindingAttribution{*finding.account_id, finding.account_name.value_or("")};
  if (accounts_of_provider(context, provider_key) > 1)
    throw std::runtime_error("Scan again: more than one account could hold this resource.");
  auto attributed = context.attribution.find(jobs::resource_attribution_key(finding));
  if (attributed == context.attribution.end()) return std::nullopt;
  return attributed->second;
}

CleanupAccount attributed_account(const cleanup::CleanupContext& context, std::string_view provider_key,
                                  const WastedResource& finding) {
  const auto attributed = finding_account(context, provider_key, finding);
  if (!attributed)
    throw std::runtime_error(
        "The latest scan does not name the account that found this finding; scan again before "
        "cleaning it up");
  const auto& [account_id, account_name] = *attributed;
  const std::string named = account_name.empty() ? account_id : account_name;
  auto account = std::ranges::find_if(context.accounts, [&](const store::CloudProfile& saved) {
    return saved.id == account_id && saved.provider == provider_key;
  });
  if (account == context.accounts.end())
    throw std::runtime_error("The account that found this finding, " + named + ", is no longer saved");
  CleanupAccount found;
  try {
    found.fields = accounts::read_credentials(*find_credential_form(provider_key), account->credentials);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("The credentials of " + named +
                             ", the account that found this finding, cannot be read: " + e.what());
  }
  accounts::ProxyRoute route = accounts::resolve_proxy_runtime(context.pool, account->proxy_profile_id);
  if (route.mode == "custom") route.url = accounts::normalize_custom_proxy_url(route.url);
  found.route = accounts::to_net_route(route);
  return found;
}

}  // namespace veydrin::providers
