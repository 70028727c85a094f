#include "app/governance/error_category.h"

#include <array>
#include <initializer_list>
#include <string>

namespace veydrin::governance {
namespace {

struct CategoryWords {
  std::string_view key;
  std::initializer_list<std::string_view> words;
};

// Tested in this order: a time-out that mentions a token is a time-out.
const std::array<CategoryWords, 6> kCategories = {{
    {"timeout", {"timeout", "timed out"}},
    {"auth", {"unauthorized", "forbidden", "access denied", "auth", "credential", "permission", "token"}},
    {"rate_limit", {"rate limit", "too many requests", "throttl"}},
    {"network", {"proxy", "dns", "network", "connection", "tls", "ssl", "handshake"}},
    {"config", {"invalid", "missing", "config", "format", "malformed"}},
    {"service", {"http", "server error", "service unavailable", "internal error"}},
}};

}  // namespace

std::string_view classify_error_text_category(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const auto& category : kCategories)
    for (std::string_view word : category.words)
      if (lowered.find(word) != std::string::npos) return category.key;
  return "unknown";
}

}  // namespace veydrin::governance
