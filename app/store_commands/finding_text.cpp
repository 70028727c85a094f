#include "app/store_commands/finding_text.h"

#include <algorithm>
#include <cmath>

#include "core/text/utf8.h"

namespace veydrin::store_commands {

std::string lower_text(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return ascii ? text::to_lower_ascii(text) : text::to_lower_unicode(text);
}

std::string provider_name_token(std::string_view text) {
  std::string token;
  for (char c : lower_text(text))
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) token += c;
  return token;
}

double finding_cost(const EnrichedScanResult& finding) {
  return std::isfinite(finding.estimated_monthly_cost) ? finding.estimated_monthly_cost : 0;
}

std::string_view finding_account_key(const EnrichedScanResult& finding) {
  if (finding.account_id && !finding.account_id->empty()) return *finding.account_id;
  if (finding.account_name && !finding.account_name->empty()) return *finding.account_name;
  return "unattributed";
}

}  // namespace veydrin::store_commands
