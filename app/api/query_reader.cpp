#include "app/api/query_reader.h"

#include <charconv>

#include "core/text/utf8.h"

namespace veydrin::api {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string decoded_or_fault(std::string_view text) {
  auto decoded = percent_decode(text, true);
  if (!decoded) throw QueryFault("invalid percent escape or text that is not UTF-8");
  return std::move(*decoded);
}

// Digits of an integer after its sign; from_chars checks range and leftovers.
template <class I>
I parse_integer(std::string_view key, std::string_view digits, bool negative) {
  if (digits.empty()) throw QueryFault("`" + std::string(key) + "`: cannot parse integer from empty string");
  for (char c : digits) {
    if (c < '0' || c > '9') throw QueryFault("`" + std::string(key) + "`: invalid digit found in string");
  }
  std::string text = negative ? "-" + std::string(digits) : std::string(digits);
  I value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw QueryFault("`" + std::string(key) + "`: number too large to fit in target type");
  }
  return value;
}

}  // namespace

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hex_value(text[i + 1]);
      const int lo = hex_value(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  if (!text::is_valid_utf8(out)) return std::nullopt;
  return out;
}

QueryReader::QueryReader(std::string_view raw) {
  while (!raw.empty()) {
    const std::size_t amp = raw.find('&');
    std::string_view pair = raw.substr(0, amp);
    raw = amp == std::string_view::npos ? std::string_view{} : raw.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    std::string_view key = pair.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
    pairs_.emplace_back(decoded_or_fault(key), decoded_or_fault(value));
  }
}

const std::string* QueryReader::value_of(std::string_view key) const {
  const std::string* found = nullptr;
  for (const auto& [k, v] : pairs_) {
    if (k != key) continue;
    if (found) throw QueryFault("duplicate field `" + std::string(key) + "`");
    found = &v;
  }
  return found;
}

std::optional<std::string> QueryReader::text(std::string_view key) const {
  if (const std::string* v = value_of(key)) return *v;
  return std::nullopt;
}

std::optional<std::uint64_t> QueryReader::unsigned_number(std::string_view key) const {
  const std::string* v = value_of(key);
  if (!v) return std::nullopt;
  std::string_view digits = *v;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  return parse_integer<std::uint64_t>(key, digits, false);
}

std::optional<std::int64_t> QueryReader::signed_number(std::string_view key) const {
  const std::string* v = value_of(key);
  if (!v) return std::nullopt;
  std::string_view digits = *v;
  bool negative = false;
  if (digits.starts_with('+') || digits.starts_with('-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  return parse_integer<std::int64_t>(key, digits, negative);
}

std::optional<bool> QueryReader::flag(std::string_view key) const {
  const std::string* v = value_of(key);
  if (!v) return std::nullopt;
  if (*v == "true") return true;
  if (*v == "false") return false;
  throw QueryFault("`" + std::string(key) + "`: provided string was not `true` or `false`");
}

ApiListQuery ApiListQuery::read(std::string_view raw) {
  QueryReader q(raw);
  return {q.text("status"), q.text("format"), q.text("cursor"), q.unsigned_number("limit"), q.flag("envelope")};
}

}  // namespace veydrin::api
