#pragma once
// Errors of the strict JSON reader. Their texts follow the serde conventions that stored data,
// the user interface and the local API already show to users ("missing field `id`",
// "invalid type: integer `5`, expected a string at line 1 column 8", ...).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace veydrin::json {

class Error : public std::exception {
 public:
  explicit Error(std::string message) : message_(std::move(message)), text_(message_) {}
  Error(std::string message, std::size_t line, std::size_t column);

  const char* what() const noexcept override { return text_.c_str(); }
  const std::string& text() const { return text_; }
  const std::string& message() const { return message_; }
  bool has_position() const { return line_ != 0; }
  std::size_t line() const { return line_; }
  std::size_t column() const { return column_; }
  void set_position(std::size_t line, std::size_t column);

  static Error custom(std::string message) { return Error(std::move(message)); }
  static Error missing_field(std::string_view field);
  static Error duplicate_field(std::string_view field);
  static Error invalid_type(std::string_view unexpected, std::string_view expected);
  static Error invalid_value(std::string_view unexpected, std::string_view expected);
  static Error invalid_length(std::size_t length, std::string_view expected);

 private:
  std::string message_;
  std::string text_;
  std::size_t line_ = 0;
  std::size_t column_ = 0;
};

// How an unexpected value is named in "invalid type" and "invalid value" errors.
std::string describe_string(std::string_view value);  // string "abc"
std::string describe_integer(std::int64_t value);     // integer `-5`
std::string describe_unsigned(std::uint64_t value);   // integer `5`
std::string describe_float(double value);             // floating point `1.5`
std::string describe_bool(bool value);                // boolean `true`

}  // namespace veydrin::json
