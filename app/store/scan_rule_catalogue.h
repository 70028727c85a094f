#pragma once
// The fixed catalogue of scan rules: one template per check that a scan can run, filed under
// its provider key, in the order in which they are seeded. Each provider's rules are kept beside
// its scanner (core/providers/<name>/<name>_rules.h); the catalogue lists them in seed order.
#include <span>
#include <string_view>

namespace veydrin::store {

struct RuleTemplate {
  std::string_view id;
  std::string_view provider;
  std::string_view name;
  std::string_view description;
  std::string_view default_params;  // JSON object text
};

std::span<const RuleTemplate> scan_rule_catalogue();

}  // namespace veydrin::store
