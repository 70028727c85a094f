#pragma once
// The scan rules of a provider with their defaults, and each account's own switches and
// parameters for them.
#include <optional>
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "app/store/scan_rules.h"

namespace veydrin::store_commands {

std::vector<store::RuleConfigEntry> get_provider_rules_config_body(const base::AppHandle& app, std::string provider);
std::vector<store::RuleConfigEntry> get_account_rules_config_body(const base::AppHandle& app, std::string account_id);
void update_account_rule_config_body(const base::AppHandle& app, std::string account_id, std::string rule_id,
                                     bool enabled, std::optional<std::string> params);

}  // namespace veydrin::store_commands
