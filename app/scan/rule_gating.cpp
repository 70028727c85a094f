#include "app/scan/rule_gating.h"

#include "app/store/scan_rules.h"

namespace veydrin::scan {

EnabledRules load_account_enabled_rules(const store::StorePool& pool, std::string_view account_id) {
  std::vector<store::RuleConfigEntry> entries;
  try {
    entries = store::get_account_rules_config(pool, account_id);
  } catch (...) {
    return std::nullopt;
  }
  if (entries.empty()) return std::nullopt;
  std::set<std::string, std::less<>> enabled;
  for (auto& entry : entries)
    if (entry.enabled) enabled.insert(std::move(entry.id));
  return enabled;
}

bool rule_enabled(const EnabledRules& rules, std::string_view rule_id) { return !rules || rules->contains(rule_id); }

}  // namespace veydrin::scan
