#pragma once
// The category of a failed check's error text, counted per scan in its summary and read back by
// the governance statistics.
#include <string_view>

namespace veydrin::governance {

// "timeout", "auth", "rate_limit", "network", "config", "service" or "unknown": the first group
// whose words occur in the text with ASCII letters lowered.
std::string_view classify_error_text_category(std::string_view text);

}  // namespace veydrin::governance
