#pragma once
// Number texts read the same on every desktop: ASCII digits with "." as the decimal point. The C
// library's conversions (strtod, printf's %f, pugixml's as_double) follow the locale GTK sets when
// the window starts, so under a German locale they would read "1.5" as 1 and print "1,5".
#include <cstdint>
#include <optional>
#include <string_view>

namespace veydrin::text {

// The whole text as a number, as Rust's str::parse reads one: an optional sign ("+" too), digits
// with a fraction and exponent ("-1.5", "1.2345678E7"), or the words for infinity and
// not-a-number; no white space. nullopt for anything else and for values out of range.
std::optional<double> parse_double(std::string_view text);
std::optional<std::int64_t> parse_int64(std::string_view text);
std::optional<std::uint64_t> parse_uint64(std::string_view text);

}  // namespace veydrin::text
