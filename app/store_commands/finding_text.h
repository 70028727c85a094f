#pragma once
// What the screens' rules read of a finding's texts and figures, as the page reads them: full
// Unicode lower case, provider tokens, the cost that counts and the account a finding belongs to.
#include <string>
#include <string_view>

#include "app/store_commands/enriched_scan_results.h"

namespace veydrin::store_commands {

// Full Unicode lower case, which for ASCII text (most of it) is the ASCII one.
std::string lower_text(std::string_view text);
// Lower case, with every character but a to z and 0 to 9 dropped.
std::string provider_name_token(std::string_view text);
// The monthly cost, 0 when it is not a finite number.
double finding_cost(const EnrichedScanResult& finding);
// An account's id, else its name, else "unattributed" (an empty text counts as none).
std::string_view finding_account_key(const EnrichedScanResult& finding);

}  // namespace veydrin::store_commands
