#include "core/k8s/quantity.h"

#include <cmath>
#include <limits>

#include "core/text/number_text.h"
#include "core/text/utf8.h"

namespace veydrin::k8s {

std::int64_t round_saturating(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);
  if (rounded >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (rounded <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

std::optional<std::int64_t> read_cpu_millicores(std::string_view quantity) {
  const auto q = text::trim(quantity);
  if (q.empty()) return std::nullopt;
  const auto scaled = [](std::string_view number, double factor) -> std::optional<std::int64_t> {
    const auto value = text::parse_double(number);
    if (!value) return std::nullopt;
    return round_saturating(*value * factor);
  };
  const auto rest = q.substr(0, q.size() - 1);
  switch (q.back()) {
    case 'u':
      return scaled(rest, 1.0 / 1000.0);
    case 'n':
      return scaled(rest, 1.0 / 1000000.0);
    case 'm': {
      const auto millis = text::parse_int64(rest);
      if (!millis) return std::nullopt;
      return *millis >= 1 ? *millis : 0;
    }
    default:
      return scaled(q, 1000.0);
  }
}

std::int64_t parse_cpu_to_millicores(std::string_view quantity) { return read_cpu_millicores(quantity).value_or(0); }

std::optional<std::int64_t> read_memory_mib(std::string_view quantity) {
  const auto q = text::trim(quantity);
  if (q.empty()) return std::nullopt;
  struct Suffix {
    std::string_view text;
    double mib;  // one unit in MiB
  };
  // Binary suffixes first, so "Mi" is never read as "M" after an "i". The sub-unit ones matter:
  // the API server writes a fractional byte count in its canonical form with one, such as
  // 107374182400m for 0.1Gi.
  static constexpr Suffix suffixes[] = {
      {"Ki", 1.0 / 1024.0},    {"Mi", 1.0},
      {"Gi", 1024.0},          {"Ti", 1048576.0},
      {"Pi", 1073741824.0},    {"Ei", 1099511627776.0},
      {"k", 1e3 / 1048576.0},  {"K", 1e3 / 1048576.0},
      {"M", 1e6 / 1048576.0},  {"G", 1e9 / 1048576.0},
      {"T", 1e12 / 1048576.0}, {"P", 1e15 / 1048576.0},
      {"E", 1e18 / 1048576.0}, {"m", 1e-3 / 1048576.0},
      {"u", 1e-6 / 1048576.0}, {"n", 1e-9 / 1048576.0},
  };
  std::string_view number = q;
  double factor = 1.0 / 1048576.0;  // plain bytes
  for (const auto& s : suffixes) {
    if (q.size() >= s.text.size() && q.ends_with(s.text)) {
      number = q.substr(0, q.size() - s.text.size());
      factor = s.mib;
      break;
    }
  }
  const auto value = text::parse_double(number);
  if (!value) return std::nullopt;
  return round_saturating(*value * factor);
}

std::int64_t parse_memory_to_mib(std::string_view quantity) { return read_memory_mib(quantity).value_or(0); }

std::optional<std::int64_t> read_storage_gib(std::string_view quantity) {
  const auto mib = read_memory_mib(quantity);
  if (!mib) return std::nullopt;
  return round_saturating(static_cast<double>(*mib) * 0.0009765625);
}

std::int64_t parse_storage_to_gib(std::string_view quantity) { return read_storage_gib(quantity).value_or(0); }

}  // namespace veydrin::k8s
