#include "app/providers/wiring.h"

#include <stdexcept>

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
  const auto* form = accounts::find_credential_form(provider_key);
  if (!form || form->fields.empty()) throw std::logic_error("no credential form for " + std::string(provider_key));
  return accounts::read_credentials(*form, credentials);
}

std::string scan_token(std::string_view provider_key, const std::string& credentials) {
  return scan_credentials(provider_key, credentials)
      .get(accounts::find_credential_form(provider_key)->fields.front().name);
}

std::string json_text(const json::Value& value, std::string_view name, std::string_view fallback) {
  if (value.is_object())
    if (auto it = value.find(std::string(name)); it != value.end() && it->is_string()) return it->get<std::string>();
  return std::string(fallback);
}

std::optional<accounts::CredentialFields> first_account_fields(const cleanup::CleanupContext& context,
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

}  // namespace veydrin::providers
