#include "core/json/value_source.h"

#include <nlohmann/json.hpp>
#include <vector>

namespace veydrin::json {

struct ValueSource::State {
  struct Frame {
    const nlohmann::json* container;
    nlohmann::json::const_iterator member;  // objects
    std::size_t index = 0;                  // arrays
  };
  const nlohmann::json* next = nullptr;
  std::vector<Frame> frames;
};

ValueSource::ValueSource(const nlohmann::json& value) : state_(std::make_unique<State>()) { state_->next = &value; }
ValueSource::~ValueSource() = default;

Token ValueSource::peek() {
  switch (state_->next->type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
    case nlohmann::json::value_t::binary:
      return Token::Null;
    case nlohmann::json::value_t::boolean:
      return Token::Bool;
    case nlohmann::json::value_t::string:
      return Token::String;
    case nlohmann::json::value_t::object:
      return Token::Object;
    case nlohmann::json::value_t::array:
      return Token::Array;
    default:
      return Token::Number;
  }
}

void ValueSource::read_null() {}
bool ValueSource::read_bool() { return state_->next->get<bool>(); }
std::string ValueSource::read_string() { return state_->next->get<std::string>(); }
void ValueSource::skip_value() {}

Number ValueSource::read_number() {
  const auto& v = *state_->next;
  Number n{};
  if (v.is_number_unsigned()) {
    n.kind = Number::Kind::Unsigned;
    n.u = v.get<std::uint64_t>();
  } else if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if (i >= 0) {
      n.kind = Number::Kind::Unsigned;
      n.u = static_cast<std::uint64_t>(i);
    } else {
      n.kind = Number::Kind::Signed;
      n.i = i;
    }
  } else {
    n.kind = Number::Kind::Float;
    n.f = v.get<double>();
  }
  return n;
}

void ValueSource::fail_invalid_type(std::string_view expected) {
  std::string unexpected;
  switch (peek()) {
    case Token::Null:
      unexpected = "null";
      break;
    case Token::Bool:
      unexpected = describe_bool(read_bool());
      break;
    case Token::String:
      unexpected = describe_string(read_string());
      break;
    case Token::Array:
      unexpected = "sequence";
      break;
    case Token::Object:
      unexpected = "map";
      break;
    case Token::Number: {
      Number n = read_number();
      unexpected = n.kind == Number::Kind::Unsigned ? describe_unsigned(n.u)
                   : n.kind == Number::Kind::Signed ? describe_integer(n.i)
                                                    : describe_float(n.f);
    }
  }
  throw Error::invalid_type(unexpected, expected);
}

void ValueSource::begin_object() { state_->frames.push_back({state_->next, state_->next->begin(), 0}); }

bool ValueSource::next_key(std::string& key) {
  auto& f = state_->frames.back();
  if (f.member == f.container->end()) return false;
  key = f.member.key();
  state_->next = &f.member.value();
  ++f.member;
  return true;
}

void ValueSource::end_object() { state_->frames.pop_back(); }

void ValueSource::begin_array() { state_->frames.push_back({state_->next, {}, 0}); }

bool ValueSource::next_element() {
  auto& f = state_->frames.back();
  if (f.index >= f.container->size()) return false;
  state_->next = &(*f.container)[f.index++];
  return true;
}

void ValueSource::end_array() {
  auto f = state_->frames.back();
  state_->frames.pop_back();
  if (f.index < f.container->size()) throw Error::invalid_length(f.container->size(), "fewer elements in array");
}

}  // namespace veydrin::json
