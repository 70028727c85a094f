#include "app/store_commands/rule_config_commands.h"

#include "app/store_commands/store_command.h"

namespace veydrin::store_commands {

std::vector<store::RuleConfigEntry> get_provider_rules_config_body(const base::AppHandle& app, std::string provider) {
  return with_store(app,
                    [&](const store::StorePool& pool) { return store::get_provider_rules_config(pool, provider); });
}

std::vector<store::RuleConfigEntry> get_account_rules_config_body(const base::AppHandle& app, std::string account_id) {
  return with_store(app,
                    [&](const store::StorePool& pool) { return store::get_account_rules_config(pool, account_id); });
}

void update_account_rule_config_body(const base::AppHandle& app, std::string account_id, std::string rule_id,
                                     bool enabled, std::optional<std::string> params) {
  with_store(app, [&](const store::StorePool& pool) {
    store::update_account_rule_config(pool, account_id, rule_id, enabled, params);
  });
}

}  // namespace veydrin::store_commands
