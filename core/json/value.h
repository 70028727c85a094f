#pragma once
// The program's in-memory JSON value: nlohmann::json, whose objects keep their members sorted
// by key, so text made from a value lists members in ascending byte order. Include this only
// where a value is built or inspected; records need just codec.h.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/json/codec.h"
#include "core/json/value_source.h"

namespace veydrin::json {

using Value = nlohmann::json;

// Parses JSON text with the strict reader (errors as json::Error with a position).
Value parse(std::string_view text);
// Compact text of a value: members in key order, numbers in the program's layout.
std::string dump(const Value& value);

// The member `name` of an object, or null when the value is no object or has no such member: for
// answers read leniently, where a missing or misplaced member leaves one fact unknown.
inline const Value* member(const Value& value, std::string_view name) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(name);
  return it == value.end() ? nullptr : &*it;
}

template <class T>
T from_value(const Value& value) {
  ValueSource source(value);
  return Codec<T>::read(source);
}

template <class T>
Value to_value(const T& record) {
  return parse(to_json(record));
}

template <>
struct Codec<Value> {
  static Value read(Source& s);
  static void write(Writer& w, const Value& v);
};

}  // namespace veydrin::json
