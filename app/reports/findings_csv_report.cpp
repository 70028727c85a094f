#include "app/reports/findings_csv_report.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "app/reports/report_writers.h"

namespace veydrin::reports {
namespace {

constexpr std::string_view kHeader =
    "Provider,Region,Resource Type,ID,Details,Action,Monthly Cost (USD),Estimated CO2e Monthly (kg),"
    "Estimated CO2e Annual (kg),ESG Profile,ESG Emission Factor (kg/USD/month),ESG Action Multiplier\n";

// The code point at `at` of valid UTF-8 and its length in bytes; a stray byte counts as itself.
std::pair<char32_t, std::size_t> code_point_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || at + length > text.size()) return {lead, 1};
  char32_t point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return {point, length};
}

// JavaScript's white space, which `\s` and trim() take: its WhiteSpace (the Zs blanks, tab,
// vertical tab, form feed, U+FEFF) and its line terminators.
bool js_white_space(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

void append_js_number(std::string& out, double value) {
  // Only reached from 1e21 on: JavaScript then writes the shortest digits with an exponent.
  char buffer[32];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  out.append(buffer, error == std::errc() ? end : buffer);
}

void append_to_fixed(std::string& out, double value, int digits) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
    return;
  }
  if (std::fabs(value) >= 1e21) return append_js_number(out, value);
  if (value < 0) out += '-';
  const double magnitude = std::fabs(value);  // -0 writes no sign, as toFixed
  // A tie (the digit after the last is a 5 that ends the exact value) goes up, where to_chars
  // goes to even. x * 10^d ends in exactly one half when x * 2^(d+1) is an odd whole number.
  const double scaled = std::ldexp(magnitude, digits + 1);
  const bool tie = scaled < 9007199254740992.0 && std::floor(scaled) == scaled && std::fmod(scaled, 2.0) == 1.0;
  char buffer[400];
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::fixed, digits + (tie ? 1 : 0));
  if (error != std::errc()) return;
  if (!tie) {
    out.append(buffer, end);
    return;
  }
  // The exact tie printed with one more digit, its 5 dropped and the last digit raised.
  std::string text(buffer, end - 1);
  std::size_t at = text.size();
  while (at > 0) {
    --at;
    if (text[at] == '.') continue;
    if (text[at] != '9') {
      ++text[at];
      break;
    }
    text[at] = '0';
    if (at == 0) text.insert(text.begin(), '1');
  }
  if (digits == 0 && text.back() == '.') text.pop_back();
  out += text;
}

void append_fixed_cell(std::string& out, double value, int digits, std::string& number) {
  number.clear();
  append_to_fixed(number, value, digits);
  append_csv_cell(out, number);
}

double finite_or_zero(double value) { return std::isfinite(value) ? value : 0; }

}  // namespace

std::string js_to_fixed(double value, int digits) {
  std::string out;
  append_to_fixed(out, value, digits);
  return out;
}

std::string wrap_text(std::string_view text, std::size_t width) {
  std::string out;
  wrap_text_into(out, text, width);
  return out;
}

void wrap_text_into(std::string& out, std::string_view text, std::size_t width) {
  out.clear();
  std::size_t line_units = 0;  // UTF-16 units on the line being filled
  std::size_t at = 0;
  while (at < text.size()) {
    // Over the white space before the next word.
    while (at < text.size()) {
      const auto [point, length] = code_point_at(text, at);
      if (!js_white_space(point)) break;
      at += length;
    }
    if (at >= text.size()) break;
    const std::size_t start = at;
    std::size_t units = 0;
    while (at < text.size()) {
      const auto [point, length] = code_point_at(text, at);
      if (js_white_space(point)) break;
      units += point > 0xFFFF ? 2 : 1;
      at += length;
    }
    if (!out.empty() && line_units + 1 + units <= width) {
      out += ' ';
      line_units += 1 + units;
    } else {
      if (!out.empty()) out += '\n';
      line_units = units;
    }
    out.append(text.substr(start, at - start));
  }
}

void append_csv_cell(std::string& out, std::string_view text) {
  const bool guard = is_formula_like(text);
  const bool quote = text.find_first_of(",\"\n\r") != std::string_view::npos;
  if (!quote) {
    if (guard) out += '\'';
    out.append(text);
    return;
  }
  out += '"';
  if (guard) out += '\'';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_csv_report_head(std::string& out, std::string_view generated_at, const CsvReportTotals& totals) {
  std::string number;
  out += "\xEF\xBB\xBF";
  out += "Report,Veydrin Resource Report\n";
  out += "Generated At,";
  append_csv_cell(out, generated_at);
  out += "\nTotal Resources,";
  out += std::to_string(totals.count);
  out += "\nTotal Monthly Savings (USD),";
  append_fixed_cell(out, finite_or_zero(totals.savings), 2, number);
  out += "\nEstimated Monthly CO2e (kg),";
  append_fixed_cell(out, finite_or_zero(totals.co2e_monthly_kg), 2, number);
  out += "\nEstimated Annual CO2e (kg),";
  append_fixed_cell(out, finite_or_zero(totals.co2e_monthly_kg * 12), 2, number);
  out += "\n\n";
  out += kHeader;
}

void append_csv_report_row(std::string& out, const CsvReportRow& row, CsvReportScratch& scratch) {
  for (const std::string_view text : {row.provider, row.region, row.resource_type, row.id}) {
    append_csv_cell(out, text);
    out += ',';
  }
  wrap_text_into(scratch.wrapped, row.details, 58);
  append_csv_cell(out, scratch.wrapped);
  out += ',';
  append_csv_cell(out, row.action_type);
  out += ',';
  append_fixed_cell(out, finite_or_zero(row.cost), 2, scratch.number);
  out += ',';
  append_fixed_cell(out, finite_or_zero(row.co2e_monthly_kg), 2, scratch.number);
  out += ',';
  append_fixed_cell(out, finite_or_zero(row.co2e_monthly_kg * 12), 2, scratch.number);
  out += ',';
  append_csv_cell(out, row.co2e_profile);
  out += ',';
  append_fixed_cell(out, row.emission_factor, 3, scratch.number);
  out += ',';
  append_fixed_cell(out, row.action_multiplier, 2, scratch.number);
  out += '\n';
}

}  // namespace veydrin::reports
