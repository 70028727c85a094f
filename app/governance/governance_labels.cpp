// The plain forms of the labels: exact category keys and providers as named. The alias and
// display-name tables of the error taxonomy fill these bodies; callers rely only on the header.
#include "app/governance/governance_labels.h"

#include <array>
#include <cmath>
#include <limits>

#include "core/text/utf8.h"

namespace veydrin::governance {

namespace {
constexpr std::array<std::string_view, 7> category_keys{"auth",       "network", "timeout", "config",
                                                        "rate_limit", "service", "unknown"};
}  // namespace

std::string normalize_governance_error_category_key(std::string_view name) {
  std::string key = text::to_lower_ascii(text::trim(name));
  for (char& c : key) {
    if (c == '-' || c == ' ') c = '_';
  }
  for (std::string_view known : category_keys) {
    if (key == known) return key;
  }
  return "unknown";
}

std::map<std::string, std::int64_t> parse_governance_error_bucket_counts(const json::Value& scan_meta) {
  std::map<std::string, std::int64_t> counts;
  if (!scan_meta.is_object()) return counts;
  const auto buckets = scan_meta.find("scan_error_buckets");
  if (buckets == scan_meta.end() || !buckets->is_object()) return counts;
  for (const auto& [name, value] : buckets->items()) {
    const std::optional<std::int64_t> count = whole_count_of(value);
    if (!count || *count <= 0) continue;
    std::int64_t& total = counts[normalize_governance_error_category_key(name)];
    total = *count > std::numeric_limits<std::int64_t>::max() - total ? std::numeric_limits<std::int64_t>::max()
                                                                      : total + *count;
  }
  return counts;
}

std::string normalize_governance_provider(std::string_view name) {
  const std::string_view trimmed = text::trim(name);
  return trimmed.empty() ? "Unknown" : std::string(trimmed);
}

std::string normalize_governance_account_label(std::string_view name) {
  std::string label;
  bool in_word = false;
  const std::u32string scalars = text::to_scalars(name);
  for (char32_t c : scalars) {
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

std::optional<std::int64_t> whole_count_of(const json::Value& value) {
  constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    return n > static_cast<std::uint64_t>(top) ? top : static_cast<std::int64_t>(n);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_number_float()) return std::nullopt;
  const double f = value.get<double>();
  if (std::isnan(f)) return 0;
  const double rounded = std::round(f);
  if (rounded >= 9223372036854775808.0) return top;
  if (rounded < -9223372036854775808.0) return bottom;
  return static_cast<std::int64_t>(rounded);
}

}  // namespace veydrin::governance
