#include "core/json/writer.h"

#include <charconv>
#include <cmath>

#include "core/json/number_format.h"
#include "core/text/utf8.h"

namespace veydrin::json {

void append_quoted(std::string& out, std::string_view value) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the bytes that need no escape
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto c = static_cast<unsigned char>(value[i]);
    if (c >= 0x80) {
      // Outside bytes (paths, error texts) may not be UTF-8; the text written always is.
      auto step = text::utf8_step(value, i);
      if (!step.valid) {
        out.append(value.data() + run, i - run);
        out += text::kReplacementCharacter;
        run = i + step.length;
      }
      i += step.length - 1;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(value.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 0xF];
    }
  }
  out.append(value.data() + run, value.size() - run);
  out += '"';
}

void Writer::separate() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (first_.empty()) return;
  if (!first_.back()) out_ += ',';
  first_.back() = false;
}

void Writer::null() {
  separate();
  out_ += "null";
}

void Writer::boolean(bool value) {
  separate();
  out_ += value ? "true" : "false";
}

void Writer::number(double value) {
  separate();
  if (std::isfinite(value)) {
    append_number(out_, value);
  } else {
    out_ += "null";
  }
}

void Writer::integer(std::int64_t value) {
  separate();
  char buf[24];
  out_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void Writer::unsigned_integer(std::uint64_t value) {
  separate();
  char buf[24];
  out_.append(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

void Writer::string(std::string_view value) {
  separate();
  append_quoted(out_, value);
}

void Writer::raw(std::string_view json_text) {
  separate();
  out_ += json_text;
}

void Writer::begin_object() {
  separate();
  out_ += '{';
  first_.push_back(true);
}

void Writer::key(std::string_view name) {
  separate();
  append_quoted(out_, name);
  out_ += ':';
  after_key_ = true;
}

void Writer::end_object() {
  first_.pop_back();
  out_ += '}';
}

void Writer::begin_array() {
  separate();
  out_ += '[';
  first_.push_back(true);
}

void Writer::end_array() {
  first_.pop_back();
  out_ += ']';
}

}  // namespace veydrin::json
