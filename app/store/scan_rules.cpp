#include "app/store/scan_rules.h"

#include "app/store/row_decoder.h"

namespace veydrin::store {

std::vector<RuleConfigEntry> get_account_rules_config(const StorePool& pool, std::string_view account_id) {
  auto connection = pool.acquire();
  std::string provider = "aws";
  if (!account_id.starts_with("aws_local:")) {
    sql::Statement lookup(*connection, "SELECT provider FROM cloud_profiles WHERE id = ?");
    lookup.bind_all(account_id);
    if (!lookup.step()) throw Error("Account not found");
    provider = lookup.get<std::string>("provider");
  }
  sql::Statement select(*connection,
                        "SELECT t.id, t.name, t.description, COALESCE(c.enabled, 1) as enabled, "
                        "COALESCE(c.custom_params, t.default_params) as params FROM scan_rule_templates t "
                        "LEFT JOIN account_scan_config c ON c.rule_id = t.id AND c.account_id = ? "
                        "WHERE t.provider = ?");
  select.bind_all(account_id, provider);
  return read_rows<RuleConfigEntry>(select);
}

std::vector<RuleConfigEntry> get_provider_rules_config(const StorePool& pool, std::string_view provider) {
  if (provider == "aws_local") provider = "aws";
  auto connection = pool.acquire();
  sql::Statement select(*connection,
                        "SELECT id, name, description, 1 as enabled, default_params as params FROM scan_rule_templates "
                        "WHERE provider = ?");
  select.bind_all(provider);
  return read_rows<RuleConfigEntry>(select);
}

void update_account_rule_config(const StorePool& pool, std::string_view account_id, std::string_view rule_id,
                                bool enabled, const std::optional<std::string>& params) {
  auto connection = pool.acquire();
  sql::Statement(*connection,
                 "INSERT OR REPLACE INTO account_scan_config (account_id, rule_id, enabled, custom_params) "
                 "VALUES (?, ?, ?, ?)")
      .bind_all(account_id, rule_id, enabled, params)
      .run();
}

}  // namespace veydrin::store
