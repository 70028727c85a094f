#pragma once
// The one strict reader of URL queries for every list route. Pairs are decoded by the rules of
// URL query strings (a plus is a space, percent escapes decoded); a key given twice, a value of
// the wrong kind, a bad escape or text that is not UTF-8 makes the whole query unreadable, and
// the route answers 400 in plain text before its handler runs. Keys nobody asks for are ignored.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veydrin::api {

class QueryFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Percent-decodes; nothing when an escape is malformed or the result is not UTF-8.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space);

class QueryReader {
 public:
  explicit QueryReader(std::string_view raw_query);  // throws QueryFault

  std::optional<std::string> text(std::string_view key) const;
  // Decimal digits, one leading "+" allowed, within 64 bits.
  std::optional<std::uint64_t> unsigned_number(std::string_view key) const;
  // Decimal digits, one leading "+" or "-" allowed, within the signed 64-bit range.
  std::optional<std::int64_t> signed_number(std::string_view key) const;
  // Exactly "true" or "false".
  std::optional<bool> flag(std::string_view key) const;

 private:
  const std::string* value_of(std::string_view key) const;  // throws on a repeated key
  std::vector<std::pair<std::string, std::string>> pairs_;
};

// The common list query of the data endpoints; each endpoint honours the keys it needs.
struct ApiListQuery {
  std::optional<std::string> status;
  std::optional<std::string> format;
  std::optional<std::string> cursor;
  std::optional<std::uint64_t> limit;
  std::optional<bool> envelope;

  static ApiListQuery read(std::string_view raw_query);  // throws QueryFault
};

}  // namespace veydrin::api
