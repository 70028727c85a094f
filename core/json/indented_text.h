#pragma once
// A JSON value as text laid out for reading: two-space indentation, one line per member and per
// array element, ": " after each key, no line end after the last bracket; empty containers as {}
// and []. Members come in key order and numbers in the program's layout, as in the compact form.
#include <string>

#include "core/json/value.h"

namespace veydrin::json {

std::string dump_indented(const Value& value);

}  // namespace veydrin::json
