#include "app/governance/error_category.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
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

// The names each key is also written as, after folding.
const std::array<CategoryWords, 6> kCategoryNames = {{
    {"auth", {"auth", "permission", "auth_error", "authorization", "authentication"}},
    {"network", {"dns", "proxy", "network", "connection"}},
    {"timeout", {"timeout", "timed_out"}},
    {"config", {"config", "validation", "configuration", "invalid_input"}},
    {"rate_limit", {"rate_limit", "ratelimit", "throttle", "too_many_requests"}},
    {"service", {"service", "provider", "upstream", "http_error", "target_http_error"}},
}};

constexpr std::int64_t kMaxCount = std::numeric_limits<std::int64_t>::max();

// A member's count: positive whole numbers as they are, fractions rounded half away from zero,
// everything beyond the signed 64-bit range held at its top; nothing for the rest.
std::optional<std::int64_t> bucket_count(const json::Value& value) {
  std::int64_t count = 0;
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    count = n > static_cast<std::uint64_t>(kMaxCount) ? kMaxCount : static_cast<std::int64_t>(n);
  } else if (value.is_number_integer()) {
    count = value.get<std::int64_t>();
  } else if (value.is_number_float()) {
    const double rounded = std::round(value.get<double>());
    if (std::isnan(rounded)) return std::nullopt;
    count = rounded >= 9.2233720368547758e18 ? kMaxCount : static_cast<std::int64_t>(rounded);
  } else {
    return std::nullopt;
  }
  if (count <= 0) return std::nullopt;
  return count;
}

}  // namespace

std::string_view classify_error_text_category(std::string_view text) {
  const std::string lowered = text::to_lower_ascii(text);
  for (const auto& category : kCategories)
    for (std::string_view word : category.words)
      if (lowered.find(word) != std::string::npos) return category.key;
  return "unknown";
}

std::map<std::string, std::uint64_t> scan_error_buckets(const std::vector<jobs::CheckFailure>& failures,
                                                        std::uint64_t failed_checks) {
  std::map<std::string, std::uint64_t> buckets;
  for (const jobs::CheckFailure& failure : failures) {
    const std::string_view text = failure.text;
    const auto colon = text.find(':');
    const std::string_view reason = colon == std::string_view::npos ? text : text::trim(text.substr(colon + 1));
    buckets[std::string(classify_error_text_category(reason))] += 1;
  }
  if (failed_checks > failures.size()) buckets["unknown"] += failed_checks - failures.size();
  return buckets;
}

std::string_view normalize_governance_error_category_key(std::string_view name) {
  std::string folded = text::to_lower_ascii(text::trim(name));
  for (char& c : folded)
    if (c == '-' || c == ' ') c = '_';
  for (const auto& category : kCategoryNames)
    for (std::string_view accepted : category.words)
      if (folded == accepted) return category.key;
  return "unknown";
}

std::map<std::string, std::int64_t> parse_governance_error_bucket_counts(const json::Value& scan_meta) {
  std::map<std::string, std::int64_t> counts;
  if (!scan_meta.is_object()) return counts;
  const auto buckets = scan_meta.find("scan_error_buckets");
  if (buckets == scan_meta.end() || !buckets->is_object()) return counts;
  for (const auto& [name, value] : buckets->items()) {
    const auto count = bucket_count(value);
    if (!count) continue;
    std::int64_t& total = counts[std::string(normalize_governance_error_category_key(name))];
    total = total > kMaxCount - *count ? kMaxCount : total + *count;
  }
  return counts;
}

}  // namespace veydrin::governance
