#include "app/store_commands/cloud_account_commands.h"

#include <stdexcept>

#include "app/accounts/account_commands.h"
#include "app/accounts/account_discovery.h"
#include "app/accounts/credential_masking.h"
#include "app/store/unix_time.h"
#include "app/store/uuid.h"
#include "app/store_commands/audit_log_commands.h"
#include "app/store_commands/store_command.h"
#include "core/text/utf8.h"

namespace veydrin::store_commands {

void refuse_aws_provider(std::string_view provider) {
  if (text::equals_ignore_ascii_case(text::trim(provider), "aws"))
    throw std::runtime_error("AWS accounts must be saved as local AWS profiles. Use the AWS-specific add/import flow.");
}

std::string save_cloud_profile_body(const base::AppHandle& app, std::string provider, std::string name,
                                    std::string credentials, std::optional<std::int64_t> timeout,
                                    std::optional<std::string> policy, std::optional<std::string> proxy_profile_id) {
  refuse_aws_provider(provider);
  // The import listing hands discovered credentials out masked; importing sends them back so.
  if (credentials.find("***") != std::string::npos)
    credentials =
        accounts::resolve_discovered_credentials(accounts::discover_importable_accounts_now(), provider, credentials);
  return with_store(app, [&](const store::StorePool& pool) {
    store::CloudProfile profile{.id = store::new_uuid_v4(),
                                .provider = std::move(provider),
                                .name = std::move(name),
                                .credentials = std::move(credentials),
                                .created_at = store::unix_now(),
                                .timeout_seconds = timeout,
                                .policy_custom = std::move(policy),
                                .proxy_profile_id = std::move(proxy_profile_id)};
    store::save_cloud_profile(pool, profile);
    record_audit_quietly(pool, "CONNECT", profile.provider, "Added account: " + profile.name);
    return profile.id;
  });
}

void update_cloud_profile_body(const base::AppHandle& app, std::string id, std::string provider, std::string name,
                               std::string credentials, std::optional<std::int64_t> timeout,
                               std::optional<std::string> policy, std::optional<std::string> proxy_profile_id) {
  refuse_aws_provider(provider);
  with_store(app, [&](const store::StorePool& pool) {
    if (auto saved = store::get_cloud_profile(pool, id))
      credentials =
          accounts::resolve_masked_account_credentials(provider, credentials, saved->provider, saved->credentials);
    store::update_cloud_profile(pool, {.id = id,
                                       .provider = provider,
                                       .name = name,
                                       .credentials = std::move(credentials),
                                       .timeout_seconds = timeout,
                                       .policy_custom = std::move(policy),
                                       .proxy_profile_id = std::move(proxy_profile_id)});
    record_audit_quietly(pool, "UPDATE", provider, "Updated account: " + name);
  });
}

std::vector<store::CloudProfile> list_cloud_profiles_body(const base::AppHandle& app) {
  auto profiles = with_store(app, [](const store::StorePool& pool) { return store::list_cloud_profiles(pool); });
  for (auto& profile : profiles) profile.credentials = accounts::mask_credentials_listing(profile.credentials);
  return profiles;
}

void delete_cloud_profile_body(const base::AppHandle& app, std::string id) {
  with_store(app, [&](const store::StorePool& pool) {
    auto name = store::delete_cloud_profile(pool, id);
    record_audit_quietly(pool, "DISCONNECT", "System", "Removed account: " + name.value_or("Unknown Account"));
  });
}

}  // namespace veydrin::store_commands
