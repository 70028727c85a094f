#include "core/json/indented_text.h"

namespace veydrin::json {

namespace {

void append_indented(std::string& out, const Value& value, int depth) {
  const auto line_start = [&](int level) {
    out += '\n';
    out.append(static_cast<std::size_t>(level) * 2, ' ');
  };
  const bool array = value.is_array();
  if ((!array && !value.is_object()) || value.empty()) {
    out += dump(value);  // scalars and empty containers: the compact form
    return;
  }
  out += array ? '[' : '{';
  bool first = true;
  for (auto item = value.begin(); item != value.end(); ++item) {
    if (!first) out += ',';
    first = false;
    line_start(depth + 1);
    if (!array) {
      append_quoted(out, item.key());
      out += ": ";
    }
    append_indented(out, *item, depth + 1);
  }
  line_start(depth);
  out += array ? ']' : '}';
}

}  // namespace

std::string dump_indented(const Value& value) {
  std::string out;
  append_indented(out, value, 0);
  return out;
}

}  // namespace veydrin::json
