#pragma once
// The user's custom policies, reachable by name from the page.
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "core/model/policy.h"

namespace veydrin::store_commands {

std::vector<Policy> list_policies_body(const base::AppHandle& app);
void save_policy_body(const base::AppHandle& app, Policy policy);
void delete_policy_body(const base::AppHandle& app, std::string id);

}  // namespace veydrin::store_commands
