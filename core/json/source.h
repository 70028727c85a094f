#pragma once
// A stream of JSON values that a record reader pulls from: either JSON text (TextSource) or an
// in-memory value (ValueSource). Readers are written once against this interface, so a record
// reads alike from both and fails with the same texts; only text errors carry a position.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json/error.h"

namespace veydrin::json {

enum class Token { Null, Bool, Number, String, Object, Array };

struct Number {
  enum class Kind { Unsigned, Signed, Float } kind;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

class Source {
 public:
  virtual ~Source() = default;

  // The kind of the next value; consumes nothing but separators. Fails at the end of input
  // or before a byte that starts no value.
  virtual Token peek() = 0;

  // Each of these consumes the next value, which must be of that kind.
  virtual void read_null() = 0;
  virtual bool read_bool() = 0;
  virtual Number read_number() = 0;
  virtual std::string read_string() = 0;
  virtual void skip_value() = 0;

  // Consumes the next value and fails with "invalid type: {that value}, expected {expected}".
  [[noreturn]] virtual void fail_invalid_type(std::string_view expected) = 0;

  // Objects: begin, then next_key until it answers false, each key followed by one value.
  virtual void begin_object() = 0;
  virtual bool next_key(std::string& key) = 0;
  virtual void end_object() = 0;

  // Arrays: begin, then next_element (true while a value follows), then end. end_array
  // fails when elements remain unread.
  virtual void begin_array() = 0;
  virtual bool next_element() = 0;
  virtual void end_array() = 0;

  // Gives a position to an error raised while reading the current value, if it has none.
  virtual void fix_position(Error& error) = 0;
};

}  // namespace veydrin::json
