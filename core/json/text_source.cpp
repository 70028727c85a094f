#include "core/json/text_source.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/text/utf8.h"

namespace veydrin::json {
namespace {

struct Position {
  std::size_t line;
  std::size_t column;
};

// Line and column of byte offset i: the column counts the bytes before i on its line.
Position position_of_index(std::string_view text, std::size_t i) {
  auto head = text.substr(0, i);
  auto newline = head.rfind('\n');
  std::size_t start_of_line = newline == std::string_view::npos ? 0 : newline + 1;
  auto lines = static_cast<std::size_t>(std::count(text.begin(), text.begin() + start_of_line, '\n'));
  return {1 + lines, i - start_of_line};
}

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Error TextSource::error(std::string message) const {
  auto p = position_of_index(text_, index_);
  return Error(std::move(message), p.line, p.column);
}

Error TextSource::peek_error(std::string message) const {
  auto p = position_of_index(text_, std::min(text_.size(), index_ + 1));
  return Error(std::move(message), p.line, p.column);
}

void TextSource::fix_position(Error& e) {
  if (e.has_position()) return;
  auto p = position_of_index(text_, index_);
  e.set_position(p.line, p.column);
}

int TextSource::skip_whitespace_raw() {
  while (index_ < text_.size()) {
    char c = text_[index_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
    ++index_;
  }
  return -1;
}

void TextSource::take_colon() {
  if (!colon_pending_) return;
  colon_pending_ = false;
  int c = skip_whitespace_raw();
  if (c == ':') {
    ++index_;
  } else if (c == -1) {
    throw peek_error("EOF while parsing an object");
  } else {
    throw peek_error("expected `:`");
  }
}

int TextSource::skip_whitespace() {
  take_colon();
  return skip_whitespace_raw();
}

Token TextSource::peek() {
  int c = skip_whitespace();
  switch (c) {
    case -1:
      throw peek_error("EOF while parsing a value");
    case 'n':
      return Token::Null;
    case 't':
    case 'f':
      return Token::Bool;
    case '"':
      return Token::String;
    case '[':
      return Token::Array;
    case '{':
      return Token::Object;
    default:
      if (c == '-' || is_digit(c)) return Token::Number;
      throw peek_error("expected value");
  }
}

void TextSource::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (index_ >= text_.size()) throw error("EOF while parsing a value");
    if (text_[index_++] != expected) throw error("expected ident");
  }
}

void TextSource::read_null() {
  ++index_;
  parse_ident("ull");
}

bool TextSource::read_bool() {
  bool value = text_[index_++] == 't';
  parse_ident(value ? "rue" : "alse");
  return value;
}

Number TextSource::read_number() {
  if (text_[index_] == '-') {
    ++index_;
    return parse_integer(false);
  }
  return parse_integer(true);
}

Number TextSource::parse_integer(bool positive) {
  std::size_t start = positive ? index_ : index_ - 1;
  int c = index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : -1;
  if (c != -1) ++index_;
  std::uint64_t significand = 0;
  if (c == '0') {
    if (index_ < text_.size() && is_digit(text_[index_])) throw peek_error("invalid number");
  } else if (c >= '1' && c <= '9') {
    significand = static_cast<std::uint64_t>(c - '0');
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    while (index_ < text_.size() && is_digit(text_[index_])) {
      auto digit = static_cast<std::uint64_t>(text_[index_] - '0');
      if (significand >= max / 10 && (significand > max / 10 || digit > max % 10)) return parse_float(start);
      ++index_;
      significand = significand * 10 + digit;
    }
  } else {
    throw error("invalid number");
  }
  if (index_ < text_.size() && (text_[index_] == '.' || text_[index_] == 'e' || text_[index_] == 'E'))
    return parse_float(start);
  Number n{};
  if (positive) {
    n.kind = Number::Kind::Unsigned;
    n.u = significand;
  } else if (significand != 0 && significand <= (std::uint64_t{1} << 63)) {
    n.kind = Number::Kind::Signed;
    n.i = static_cast<std::int64_t>(0 - significand);
  } else {
    n.kind = Number::Kind::Float;
    n.f = -static_cast<double>(significand);
  }
  return n;
}

Number TextSource::parse_float(std::size_t start) {
  auto digit_here = [&] { return index_ < text_.size() && is_digit(text_[index_]); };
  while (digit_here()) ++index_;
  if (index_ < text_.size() && text_[index_] == '.') {
    ++index_;
    if (!digit_here()) {
      if (index_ < text_.size()) throw peek_error("invalid number");
      throw peek_error("EOF while parsing a value");
    }
    while (digit_here()) ++index_;
  }
  if (index_ < text_.size() && (text_[index_] == 'e' || text_[index_] == 'E')) {
    ++index_;
    if (index_ < text_.size() && (text_[index_] == '+' || text_[index_] == '-')) ++index_;
    if (index_ >= text_.size()) throw error("EOF while parsing a value");
    if (!is_digit(text_[index_++])) throw error("invalid number");
    while (digit_here()) ++index_;
  }
  std::string_view literal = text_.substr(start, index_ - start);
  double value = 0;
  auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too small rounds to zero; too large has no double.
    auto e = literal.find_first_of("eE");
    auto mantissa = literal.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
      auto exp_text = literal.substr(e + 1);
      bool neg = !exp_text.empty() && exp_text[0] == '-';
      for (char ch : exp_text)
        if (is_digit(ch)) exponent = std::min(exponent * 10 + (ch - '0'), 100000L);
      if (neg) exponent = -exponent;
    }
    auto first_nonzero = mantissa.find_first_of("123456789");
    auto dot = mantissa.find('.');
    long int_digits = 0;
    if (first_nonzero != std::string_view::npos) {
      long dot_at = dot == std::string_view::npos ? static_cast<long>(mantissa.size()) : static_cast<long>(dot);
      int_digits = dot_at - static_cast<long>(first_nonzero);
      if (int_digits < 0) ++int_digits;
    }
    if (first_nonzero != std::string_view::npos && int_digits + exponent > 0) throw error("number out of range");
    value = literal[0] == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc() || std::isinf(value)) {
    throw error("number out of range");
  }
  Number n{};
  n.kind = Number::Kind::Float;
  n.f = value;
  return n;
}

std::string TextSource::read_string() {
  ++index_;
  return parse_string_body();
}

std::string TextSource::parse_string_body() {
  std::string out;
  std::size_t segment = index_;
  while (true) {
    while (index_ < text_.size()) {
      auto c = static_cast<unsigned char>(text_[index_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++index_;
    }
    if (index_ >= text_.size()) throw error("EOF while parsing a string");
    char c = text_[index_];
    out.append(text_.substr(segment, index_ - segment));
    if (c == '"') {
      ++index_;
      if (!text::is_valid_utf8(out)) throw error("invalid unicode code point");
      return out;
    }
    if (c == '\\') {
      ++index_;
      parse_escape(out);
      segment = index_;
      continue;
    }
    ++index_;
    throw error("control character (\\u0000-\\u001F) found while parsing a string");
  }
}

unsigned TextSource::decode_hex_escape() {
  if (index_ + 4 > text_.size()) {
    index_ = text_.size();
    throw error("EOF while parsing a string");
  }
  unsigned value = 0;
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    int h = hex_value(text_[index_ + static_cast<std::size_t>(i)]);
    if (h < 0) ok = false;
    value = value * 16 + static_cast<unsigned>(std::max(h, 0));
  }
  index_ += 4;
  if (!ok) throw error("invalid escape");
  return value;
}

void TextSource::parse_escape(std::string& out) {
  if (index_ >= text_.size()) throw error("EOF while parsing a string");
  char c = text_[index_++];
  switch (c) {
    case '"':
      out += '"';
      return;
    case '\\':
      out += '\\';
      return;
    case '/':
      out += '/';
      return;
    case 'b':
      out += '\b';
      return;
    case 'f':
      out += '\f';
      return;
    case 'n':
      out += '\n';
      return;
    case 'r':
      out += '\r';
      return;
    case 't':
      out += '\t';
      return;
    case 'u':
      break;
    default:
      throw error("invalid escape");
  }
  unsigned code = decode_hex_escape();
  if (code >= 0xDC00 && code <= 0xDFFF) throw error("lone leading surrogate in hex escape");
  if (code >= 0xD800 && code <= 0xDBFF) {
    for (char expected : std::string_view("\\u")) {
      bool here = index_ < text_.size() && text_[index_] == expected;
      if (index_ < text_.size()) ++index_;
      if (!here) throw error("unexpected end of hex escape");
    }
    unsigned low = decode_hex_escape();
    if (low < 0xDC00 || low > 0xDFFF) throw error("lone leading surrogate in hex escape");
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  text::append_utf8(out, static_cast<char32_t>(code));
}

void TextSource::skip_value() {
  // Iterative, so that a deeply nested member that a record ignores cannot exhaust the stack.
  std::vector<char> open;
  std::string key;
  while (true) {
    switch (peek()) {
      case Token::Null:
        read_null();
        break;
      case Token::Bool:
        read_bool();
        break;
      case Token::Number:
        read_number();
        break;
      case Token::String:
        read_string();
        break;
      case Token::Object:
        ++index_;
        first_.push_back(true);
        open.push_back('{');
        break;
      case Token::Array:
        ++index_;
        first_.push_back(true);
        open.push_back('[');
        break;
    }
    while (!open.empty()) {
      bool more = open.back() == '[' ? next_element() : next_key(key);
      if (more) break;
      if (open.back() == '[') {
        end_array();
      } else {
        end_object();
      }
      --remaining_depth_;  // end_* gives back a level that skipping never took
      open.pop_back();
    }
    if (open.empty()) return;
  }
}

void TextSource::fail_invalid_type(std::string_view expected) {
  std::string unexpected;
  char c = text_[index_];
  switch (c) {
    case 'n':
      read_null();
      unexpected = "null";
      break;
    case 't':
    case 'f':
      unexpected = describe_bool(read_bool());
      break;
    case '"':
      unexpected = describe_string(read_string());
      break;
    case '[':
      unexpected = "sequence";
      break;
    case '{':
      unexpected = "map";
      break;
    default: {
      Number n = read_number();
      unexpected = n.kind == Number::Kind::Unsigned ? describe_unsigned(n.u)
                   : n.kind == Number::Kind::Signed ? describe_integer(n.i)
                                                    : describe_float(n.f);
    }
  }
  Error e = Error::invalid_type(unexpected, expected);
  fix_position(e);
  throw e;
}

void TextSource::enter() {
  if (--remaining_depth_ == 0) throw peek_error("recursion limit exceeded");
}

void TextSource::begin_object() {
  enter();
  ++index_;
  first_.push_back(true);
}

bool TextSource::next_key(std::string& key) {
  int c = skip_whitespace_raw();
  if (c == '}') return false;
  if (c == -1) throw peek_error("EOF while parsing an object");
  if (first_.back()) {
    first_.back() = false;
  } else if (c == ',') {
    ++index_;
    c = skip_whitespace_raw();
  } else {
    throw peek_error("expected `,` or `}`");
  }
  if (c == '"') {
    ++index_;
    key = parse_string_body();
    colon_pending_ = true;
    return true;
  }
  if (c == '}') throw peek_error("trailing comma");
  if (c == -1) throw peek_error("EOF while parsing a value");
  throw peek_error("key must be a string");
}

void TextSource::end_object() {
  first_.pop_back();
  ++remaining_depth_;
  int c = skip_whitespace_raw();
  if (c == '}') {
    ++index_;
    return;
  }
  if (c == ',') throw peek_error("trailing comma");
  if (c == -1) throw peek_error("EOF while parsing an object");
  throw peek_error("trailing characters");
}

void TextSource::begin_array() {
  enter();
  ++index_;
  first_.push_back(true);
}

bool TextSource::next_element() {
  int c = skip_whitespace_raw();
  if (c == -1) throw peek_error("EOF while parsing a list");
  if (c == ']') return false;
  if (first_.back()) {
    first_.back() = false;
    return true;
  }
  if (c != ',') throw peek_error("expected `,` or `]`");
  ++index_;
  c = skip_whitespace_raw();
  if (c == ']') throw peek_error("trailing comma");
  if (c == -1) throw peek_error("EOF while parsing a value");
  return true;
}

void TextSource::end_array() {
  first_.pop_back();
  ++remaining_depth_;
  int c = skip_whitespace_raw();
  if (c == ']') {
    ++index_;
    return;
  }
  if (c == ',') {
    ++index_;
    c = skip_whitespace_raw();
    throw peek_error(c == ']' ? "trailing comma" : "trailing characters");
  }
  if (c == -1) throw peek_error("EOF while parsing a list");
  throw peek_error("trailing characters");
}

void TextSource::finish() {
  if (skip_whitespace_raw() != -1) throw peek_error("trailing characters");
}

}  // namespace veydrin::json
