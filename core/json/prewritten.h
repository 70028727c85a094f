#pragma once
// JSON text already written, such as a large answer built as it is read; written as it is.
#include <string>

#include "core/json/codec.h"

namespace veydrin::json {

struct Prewritten {
  std::string text;
};

template <>
struct Codec<Prewritten> {
  static void write(Writer& w, const Prewritten& v) { w.raw(v.text); }
};

}  // namespace veydrin::json
