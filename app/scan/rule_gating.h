#pragma once
// Which scan rules are switched on for an account. No set means every rule is on; an empty set
// means none; otherwise exactly the rules in the set. Rule ids compare exactly.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace veydrin::store {
class StorePool;
}

namespace veydrin::scan {

using EnabledRules = std::optional<std::set<std::string, std::less<>>>;

// The account's enabled rules from its stored rule configuration. A store failure (an account
// deleted meanwhile, among others) or an empty configuration gives no set: every rule runs
// rather than none. Only the JSON value false switches a rule off.
EnabledRules load_account_enabled_rules(const store::StorePool& pool, std::string_view account_id);

bool rule_enabled(const EnabledRules& rules, std::string_view rule_id);

}  // namespace veydrin::scan
