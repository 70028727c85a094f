#pragma once
// Reads records from an in-memory JSON value (nlohmann::json: object members sorted by key).
// Errors carry no position. Only the forward declaration of the value type is needed here.
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "core/json/source.h"

namespace veydrin::json {

class ValueSource final : public Source {
 public:
  explicit ValueSource(const nlohmann::json& value);
  ~ValueSource() override;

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
  void fix_position(Error&) override {}

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace veydrin::json
