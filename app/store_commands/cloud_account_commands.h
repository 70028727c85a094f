#pragma once
// The saved cloud accounts of every provider but AWS (AWS accounts are profiles of the local AWS
// files): add, change, list and remove. Listings hand credentials out masked; an edit that sends
// a masked member back unchanged keeps the stored secret.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "app/store/cloud_profiles.h"

namespace veydrin::store_commands {

// Refuses the provider key aws in any letter case, blanks around it included.
void refuse_aws_provider(std::string_view provider);

std::string save_cloud_profile_body(const base::AppHandle& app, std::string provider, std::string name,
                                    std::string credentials, std::optional<std::int64_t> timeout,
                                    std::optional<std::string> policy, std::optional<std::string> proxy_profile_id);
void update_cloud_profile_body(const base::AppHandle& app, std::string id, std::string provider, std::string name,
                               std::string credentials, std::optional<std::int64_t> timeout,
                               std::optional<std::string> policy, std::optional<std::string> proxy_profile_id);
std::vector<store::CloudProfile> list_cloud_profiles_body(const base::AppHandle& app);
void delete_cloud_profile_body(const base::AppHandle& app, std::string id);

}  // namespace veydrin::store_commands
