#include "core/json/error.h"

#include <cstdio>

#include "core/json/number_format.h"

namespace veydrin::json {

Error::Error(std::string message, std::size_t line, std::size_t column) : message_(std::move(message)) {
  set_position(line, column);
}

void Error::set_position(std::size_t line, std::size_t column) {
  line_ = line;
  column_ = column;
  text_ = line == 0 ? message_ : message_ + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

Error Error::missing_field(std::string_view field) { return Error("missing field `" + std::string(field) + "`"); }

Error Error::duplicate_field(std::string_view field) { return Error("duplicate field `" + std::string(field) + "`"); }

Error Error::invalid_type(std::string_view unexpected, std::string_view expected) {
  return Error("invalid type: " + std::string(unexpected) + ", expected " + std::string(expected));
}

Error Error::invalid_value(std::string_view unexpected, std::string_view expected) {
  return Error("invalid value: " + std::string(unexpected) + ", expected " + std::string(expected));
}

Error Error::invalid_length(std::size_t length, std::string_view expected) {
  return Error("invalid length " + std::to_string(length) + ", expected " + std::string(expected));
}

std::string describe_string(std::string_view value) {
  // Quoted and escaped the way a debug print of the text shows it.
  std::string out = "string \"";
  for (unsigned char c : value) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string describe_integer(std::int64_t value) { return "integer `" + std::to_string(value) + "`"; }
std::string describe_unsigned(std::uint64_t value) { return "integer `" + std::to_string(value) + "`"; }
std::string describe_float(double value) { return "floating point `" + format_number(value) + "`"; }
std::string describe_bool(bool value) { return value ? "boolean `true`" : "boolean `false`"; }

}  // namespace veydrin::json
