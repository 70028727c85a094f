#pragma once
// The names under which the governance statistics group findings: a provider's display name
// and a scanned account's label.
#include <string>
#include <string_view>

namespace veydrin::governance {

// The display name of a provider as a finding carries it: known clouds by their usual name
// (a note in parentheses after the name is left out), others title-cased, a blank one "Unknown".
std::string normalize_governance_provider(std::string_view provider);

// The account name with its white space runs made one blank and none at either end; a blank
// name gives the empty text, which callers drop.
std::string normalize_governance_account_label(std::string_view account);

}  // namespace veydrin::governance
