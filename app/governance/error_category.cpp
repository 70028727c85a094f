#include "app/governance/error_category.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "core/json/value.h"
#include "core/text/utf8.h"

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

// The plain forms: the seven keys as written (after trimming, lowering and "-"/" " to "_").
// The aliases of each key are the taxonomy's to add.
std::string_view normalize_governance_error_category_key(std::string_view name) {
  static constexpr std::array<std::string_view, 7> keys{"auth",       "network", "timeout", "config",
                                                        "rate_limit", "service", "unknown"};
  std::string folded = text::to_lower_ascii(text::trim(name));
  for (char& c : folded)
    if (c == '-' || c == ' ') c = '_';
  for (std::string_view key : keys)
    if (folded == key) return key;
  return "unknown";
}

std::map<std::string, std::int64_t> parse_governance_error_bucket_counts(const json::Value& scan_meta) {
  constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
  std::map<std::string, std::int64_t> counts;
  if (!scan_meta.is_object()) return counts;
  const auto buckets = scan_meta.find("scan_error_buckets");
  if (buckets == scan_meta.end() || !buckets->is_object()) return counts;
  for (const auto& [name, value] : buckets->items()) {
    std::int64_t count = 0;
    if (value.is_number_unsigned()) {
      const auto n = value.get<std::uint64_t>();
      count = n > static_cast<std::uint64_t>(top) ? top : static_cast<std::int64_t>(n);
    } else if (value.is_number_integer()) {
      count = value.get<std::int64_t>();
    } else if (value.is_number_float() && !std::isnan(value.get<double>())) {
      const double rounded = std::round(value.get<double>());
      count = rounded >= 9223372036854775808.0 ? top : rounded <= 0 ? 0 : static_cast<std::int64_t>(rounded);
    }
    if (count <= 0) continue;
    std::int64_t& total = counts[std::string(normalize_governance_error_category_key(name))];
    total = total > top - count ? top : total + count;
  }
  return counts;
}

}  // namespace veydrin::governance
