#pragma once
// Appends compact JSON text to a buffer. Commas are placed by the writer; callers only say
// what comes next. Non-finite numbers are written as null; strings always come out as valid UTF-8.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veydrin::json {

class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  void null();
  void boolean(bool value);
  void number(double value);
  void integer(std::int64_t value);
  void unsigned_integer(std::uint64_t value);
  void string(std::string_view value);
  // Inserts text that is already valid JSON as one value.
  void raw(std::string_view json_text);

  void begin_object();
  void key(std::string_view name);
  void end_object();
  void begin_array();
  void end_array();

 private:
  void separate();

  std::string& out_;
  std::vector<bool> first_;
  bool after_key_ = false;
};

// `value` as a JSON string; bytes that are not UTF-8 are written as U+FFFD.
void append_quoted(std::string& out, std::string_view value);

}  // namespace veydrin::json
