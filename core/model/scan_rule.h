#pragma once
// A scan rule as the rule catalogue offers it: the id that a step's gating and an account's rule
// settings go by, its title and description, and its default parameters (a JSON object's text).
// Each provider keeps its rules beside its scanner, in the order the catalogue seeds them; its
// scan steps name them by id.
#include <span>
#include <string_view>

namespace veydrin {

struct ScanRule {
  std::string_view id;
  std::string_view title;
  std::string_view description;
  std::string_view default_params = "{}";
};

// One provider's rules, filed under its key.
struct ProviderRules {
  std::string_view provider;
  std::span<const ScanRule> rules;
};

}  // namespace veydrin
