#include "app/reports/report_findings.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/json/error.h"
#include "core/text/utf8.h"

namespace veydrin::reports {

namespace {

// Sign, digits with an optional fraction, optional exponent; at least one digit before the
// exponent. No words (inf, nan) and no hexadecimal, which from_chars would otherwise take.
bool is_decimal_literal(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i - start;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t mantissa = digits();
  if (i < text.size() && text[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == text.size();
}

}  // namespace

std::optional<std::vector<json::Value>> parse_findings_array(std::string_view results_json) {
  json::Value parsed;
  try {
    parsed = json::parse(results_json);
  } catch (const json::Error&) {
    return std::nullopt;
  }
  if (!parsed.is_array()) return std::nullopt;
  return std::move(parsed.get_ref<json::Value::array_t&>());
}

std::string_view finding_text(const json::Value& finding, std::string_view member) {
  if (!finding.is_object()) return {};
  const auto found = finding.find(member);
  if (found == finding.end() || !found->is_string()) return {};
  return found->get_ref<const std::string&>();
}

double finding_cost(const json::Value& finding) {
  if (!finding.is_object()) return 0;
  const auto found = finding.find("estimated_monthly_cost");
  if (found == finding.end()) return 0;
  if (found->is_number()) return found->get<double>();
  if (!found->is_string()) return 0;
  std::string_view text = found->get_ref<const std::string&>();
  if (!is_decimal_literal(text)) return 0;
  if (text.front() == '+') text.remove_prefix(1);  // from_chars takes no plus sign
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return 0;
  return value;
}

double counted_waste(const json::Value& finding) {
  const double cost = finding_cost(finding);
  return cost > 0 ? cost : 0;
}

RollingWindow rolling_window(std::optional<std::int64_t> window_days, std::int64_t now, std::int64_t min_days,
                             std::int64_t max_days) {
  RollingWindow window;
  window.days = std::clamp<std::int64_t>(window_days.value_or(30), min_days, max_days);
  window.cutoff = now - window.days * 86400;
  return window;
}

void for_each_windowed_finding(std::span<const store::ScanHistoryItem> history, const RollingWindow& window,
                               const std::function<void(const json::Value&)>& visit) {
  for (const store::ScanHistoryItem& row : history) {
    if (!text::equals_ignore_ascii_case(row.status, "completed") || row.scanned_at < window.cutoff) continue;
    const auto findings = parse_findings_array(row.results_json);
    if (!findings) continue;
    for (const json::Value& finding : *findings) visit(finding);
  }
}

}  // namespace veydrin::reports
