#pragma once
// Per-account view of the scan rule catalogue: every rule of the account's provider with the
// account's switch and the parameters in force.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/store/store_pool.h"
#include "core/json/codec.h"

namespace veydrin::store {

// Fields in ascending key order: the JSON form lists them as a sorted map would.
struct RuleConfigEntry {
  std::string description;
  bool enabled = true;
  std::string id;
  std::string name;
  std::string params;  // JSON text, carried as a string

  bool operator==(const RuleConfigEntry&) const = default;
};

// `account_id` is a cloud_profiles id, or "aws_local:" followed by a local AWS profile name.
// Fails with "Account not found" for any other id that has no account row.
std::vector<RuleConfigEntry> get_account_rules_config(const StorePool& pool, std::string_view account_id);
// Every rule of the provider key with its defaults, all enabled; "aws_local" reads as "aws".
std::vector<RuleConfigEntry> get_provider_rules_config(const StorePool& pool, std::string_view provider);
// Replaces the account's row for the rule; no `params` clears the account's own parameters.
void update_account_rule_config(const StorePool& pool, std::string_view account_id, std::string_view rule_id,
                                bool enabled, const std::optional<std::string>& params);

constexpr auto json_record(json::Type<RuleConfigEntry>) {
  using T = RuleConfigEntry;
  return json::record("RuleConfigEntry", std::tuple{
                                             json::required("description", &T::description),
                                             json::required("enabled", &T::enabled),
                                             json::required("id", &T::id),
                                             json::required("name", &T::name),
                                             json::required("params", &T::params),
                                         });
}

}  // namespace veydrin::store
