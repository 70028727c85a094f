#include "core/text/number_text.h"

#include <charconv>

namespace veydrin::text {
namespace {

template <typename T>
std::optional<T> parse_whole(std::string_view text) {
  // from_chars takes no "+"; a second sign after it ("+-1") must still be refused.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') text.remove_prefix(1);
  // from_chars also reads "nan(chars)", which is no number form of ours.
  if (text.find('(') != std::string_view::npos) return std::nullopt;
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> parse_double(std::string_view text) { return parse_whole<double>(text); }
std::optional<std::int64_t> parse_int64(std::string_view text) { return parse_whole<std::int64_t>(text); }
std::optional<std::uint64_t> parse_uint64(std::string_view text) { return parse_whole<std::uint64_t>(text); }

}  // namespace veydrin::text
