#include "app/accounts/account_commands.h"

#include "app/accounts/account_discovery.h"
#include "app/accounts/connection_check.h"
#include "app/accounts/credential_masking.h"
#include "app/accounts/proxy_check.h"
#include "app/accounts/proxy_settings.h"
#include "app/accounts/proxy_url.h"
#include "app/base/outside_endpoints.h"
#include "app/base/store_access.h"
#include "app/store/cloud_profiles.h"
#include "app/store/proxy_profiles.h"
#include "core/env/environment.h"
#include "platform/known_folders.h"

namespace veydrin::accounts {

std::vector<AwsProfile> list_aws_profiles_body(const base::AppHandle&) { return list_aws_profiles(AwsProfileFiles()); }

// Discovery never fails: without a home folder there are simply no profile files to read.
std::vector<CloudImportCandidate> discover_importable_accounts_now() {
  std::optional<AwsProfileFiles> files;
  try {
    files.emplace();
  } catch (const std::exception&) {
    files.emplace(std::filesystem::path());
  }
  return discover_importable_cloud_accounts(*files, env::process_environment(), platform::known_folders().config);
}

std::vector<CloudImportCandidate> discover_importable_cloud_accounts_body(const base::AppHandle&) {
  return mask_import_candidates(discover_importable_accounts_now());
}

void save_aws_profile_body(const base::AppHandle&, std::string name, std::string key, std::string secret,
                           std::optional<std::string> region) {
  // An imported profile comes back with the secret masked as the import listing showed it.
  if (secret.find("***") != std::string::npos)
    secret = resolve_discovered_aws_secret(discover_importable_accounts_now(), key, secret);
  save_aws_profile(AwsProfileFiles(), name, key, secret, region);
}

void save_aws_profile_reference_body(const base::AppHandle&, std::string name, std::optional<std::string> region) {
  AwsProfileFiles().save_profile_reference(name, region);
}

void delete_aws_profile_body(const base::AppHandle&, std::string name) { AwsProfileFiles().delete_profile(name); }

void apply_proxy_settings_body(const base::AppHandle& app) {
  apply_proxy_settings(base::open_store(app.state()->db_path), env::process_environment());
}

std::string save_proxy_profile_body(const base::AppHandle& app, std::optional<std::string> id, std::string name,
                                    std::string protocol, std::string host, std::int64_t port,
                                    std::optional<std::string> auth_username,
                                    std::optional<std::string> auth_password) {
  ProxyProfileInput input{std::move(id), std::move(name),          std::move(protocol),     std::move(host),
                          port,          std::move(auth_username), std::move(auth_password)};
  // The checks come before the store is opened.
  validate_proxy_profile(input);
  return save_proxy_profile(base::open_store(app.state()->db_path), input);
}

std::string test_proxy_connection_body(const base::AppHandle& app, std::string proxy_mode,
                                       std::optional<std::string> proxy_url,
                                       std::optional<std::string> proxy_profile_id) {
  std::optional<store::StorePool> pool;
  try {
    pool.emplace(base::open_store(app.state()->db_path));
  } catch (const std::exception&) {
    // The test needs the store only to recognise a saved password sent back masked.
  }
  // A saved profile is tested as stored: the page never holds its password.
  if (proxy_profile_id) {
    if (!pool) throw std::runtime_error("Proxy profile not found.");
    auto profile = store::get_proxy_profile(*pool, *proxy_profile_id);
    if (!profile) throw std::runtime_error("Proxy profile not found.");
    proxy_mode = "custom";
    proxy_url = compose_proxy_url_from_parts(profile->protocol, profile->host, profile->port, profile->auth_username,
                                             profile->auth_password);
  }
  auto outside = base::outside_endpoints();
  ProxyTestOptions options;
  options.extra_ca_file = std::move(outside.extra_ca_file);
  if (!outside.proxy_probe_target.empty()) options.target_url = std::move(outside.proxy_probe_target);
  return test_proxy_connection(pool ? &*pool : nullptr, proxy_mode, proxy_url, options);
}

std::string test_connection_body(const base::AppHandle& app, std::string provider, std::string credentials,
                                 std::optional<std::string> region, std::optional<bool> silent,
                                 std::optional<std::string> proxy_profile_id, std::optional<std::string> account_id) {
  auto pool = base::open_store(app.state()->db_path);
  if (account_id) {
    auto saved = store::get_cloud_profile(pool, *account_id);
    if (saved)
      credentials = resolve_masked_account_credentials(provider, credentials, saved->provider, saved->credentials);
  }
  auto outside = base::outside_endpoints();
  ConnectionTestOptions options;
  options.extra_ca_file = std::move(outside.extra_ca_file);
  options.endpoints = std::move(outside.endpoints);
  return test_connection(pool, env::process_environment(),
                         {std::move(provider), std::move(credentials), std::move(region), silent.value_or(false),
                          std::move(proxy_profile_id)},
                         options);
}

}  // namespace veydrin::accounts
