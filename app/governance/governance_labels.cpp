// The plain forms of the labels: providers as named (trimmed) and account names with their
// white space tidied. The display names of known clouds are the taxonomy's to add.
#include "app/governance/governance_labels.h"

#include "core/text/utf8.h"

namespace veydrin::governance {

std::string normalize_governance_provider(std::string_view provider) {
  const std::string_view trimmed = text::trim(provider);
  return trimmed.empty() ? "Unknown" : std::string(trimmed);
}

std::string normalize_governance_account_label(std::string_view account) {
  std::string label;
  bool in_word = false;
  for (char32_t c : text::to_scalars(account)) {
    if (text::is_white_space(c)) {
      in_word = false;
      continue;
    }
    if (!in_word && !label.empty()) label += ' ';
    in_word = true;
    text::append_utf8(label, c);
  }
  return label;
}

}  // namespace veydrin::governance
