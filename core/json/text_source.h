#pragma once
// Strict reader of JSON text. Errors carry " at line {L} column {C}" positions counted the way
// the serde JSON reader counts them, so texts match what earlier versions stored and showed.
#include <string_view>
#include <vector>

#include "core/json/source.h"

namespace veydrin::json {

class TextSource final : public Source {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}

  Token peek() override;
  void read_null() override;
  bool read_bool() override;
  Number read_number() override;
  std::string read_string() override;
  void skip_value() override;
  [[noreturn]] void fail_invalid_type(std::string_view expected) override;
  void begin_object() override;
  bool next_key(std::string& key) override;
  void end_object() override;
  void begin_array() override;
  bool next_element() override;
  void end_array() override;
  void fix_position(Error& error) override;

  // After the top-level value: only whitespace may follow.
  void finish();

 private:
  int skip_whitespace();  // next byte or -1 at the end, after taking a pending ':'
  int skip_whitespace_raw();
  void take_colon();
  void enter();
  Error error(std::string message) const;       // at the current position
  Error peek_error(std::string message) const;  // at the next byte
  void parse_ident(std::string_view rest);
  Number parse_integer(bool positive);
  Number parse_float(std::size_t start);
  std::string parse_string_body();
  void parse_escape(std::string& out);
  unsigned decode_hex_escape();

  std::string_view text_;
  std::size_t index_ = 0;
  bool colon_pending_ = false;
  int remaining_depth_ = 128;
  std::vector<bool> first_;  // per open object or array: no member read yet
};

}  // namespace veydrin::json
