#include "core/json/value.h"

namespace veydrin::json {

Value Codec<Value>::read(Source& s) {
  switch (s.peek()) {
    case Token::Null:
      s.read_null();
      return nullptr;
    case Token::Bool:
      return s.read_bool();
    case Token::String:
      return s.read_string();
    case Token::Number: {
      Number n = s.read_number();
      if (n.kind == Number::Kind::Unsigned) return n.u;
      if (n.kind == Number::Kind::Signed) return n.i;
      return n.f;
    }
    case Token::Array: {
      Value array = Value::array();
      s.begin_array();
      read_members(
          s,
          [&] {
            while (s.next_element()) array.push_back(read(s));
          },
          [&] { s.end_array(); });
      return array;
    }
    case Token::Object: {
      Value object = Value::object();
      std::string key;
      s.begin_object();
      read_members(
          s,
          [&] {
            while (s.next_key(key)) object[key] = read(s);  // a repeated key: the last one wins
          },
          [&] { s.end_object(); });
      return object;
    }
  }
  return nullptr;
}

void Codec<Value>::write(Writer& w, const Value& v) {
  switch (v.type()) {
    case Value::value_t::boolean:
      w.boolean(v.get<bool>());
      break;
    case Value::value_t::number_integer:
      w.integer(v.get<std::int64_t>());
      break;
    case Value::value_t::number_unsigned:
      w.unsigned_integer(v.get<std::uint64_t>());
      break;
    case Value::value_t::number_float:
      w.number(v.get<double>());
      break;
    case Value::value_t::string:
      w.string(v.get_ref<const std::string&>());
      break;
    case Value::value_t::array:
      w.begin_array();
      for (const auto& item : v) write(w, item);
      w.end_array();
      break;
    case Value::value_t::object:
      w.begin_object();
      for (const auto& [key, item] : v.items()) {
        w.key(key);
        write(w, item);
      }
      w.end_object();
      break;
    default:
      w.null();
  }
}

Value parse(std::string_view text) { return from_text<Value>(text); }

std::string dump(const Value& value) { return to_json(value); }

}  // namespace veydrin::json
