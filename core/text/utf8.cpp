#include "core/text/utf8.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace veydrin::text {

Utf8Step utf8_step(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range rules out overlongs and surrogates
  if (lead < 0x80) return {1, true};
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  std::size_t k = 1;
  if (i + 1 < text.size() && byte(i + 1) >= low && byte(i + 1) <= high) {
    k = 2;
    while (k < length && i + k < text.size() && (byte(i + k) & 0xC0) == 0x80) ++k;
  }
  return {k, k == length};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    auto step = utf8_step(text, i);
    if (!step.valid) return false;
    i += step.length;
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t run = 0;  // start of the bytes kept as they are
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    auto step = utf8_step(bytes, i);
    if (!step.valid) {
      out.append(bytes, run, i - run);
      out += kReplacementCharacter;
      run = i + step.length;
    }
    i += step.length;
  }
  out.append(bytes, run);
  return out;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (char c : text)
    if (!is_continuation(c)) ++count;
  return count;
}

std::string_view take_chars(std::string_view text, std::size_t count) {
  std::size_t seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_continuation(text[i])) continue;
    if (seen == count) return text.substr(0, i);
    ++seen;
  }
  return text;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_uppercase(char32_t c) { return u_isUUppercase(static_cast<UChar32>(c)); }

namespace {

// Decodes the scalar value that starts at byte i of valid UTF-8 text; sets len to its length.
char32_t decode_at(std::string_view t, std::size_t i, std::size_t& len) {
  auto c = static_cast<unsigned char>(t[i]);
  if (c < 0x80 || i + 1 >= t.size()) {
    len = 1;
    return c;
  }
  len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
  if (i + len > t.size()) {
    len = 1;
    return c;
  }
  char32_t cp = c & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(t[i + k]) & 0x3F);
  return cp;
}

}  // namespace

std::string_view trim(std::string_view text) {
  std::size_t begin = 0, len = 0;
  while (begin < text.size() && is_white_space(decode_at(text, begin, len))) begin += len;
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && is_continuation(text[start])) --start;
    if (!is_white_space(decode_at(text, start, len))) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

bool is_blank(std::string_view text) { return trim(text).empty(); }

std::u32string to_scalars(std::string_view text) {
  std::u32string out;
  std::size_t len = 0;
  for (std::size_t i = 0; i < text.size(); i += len) out += decode_at(text, i, len);
  return out;
}

std::string capitalize_first(std::string_view text) {
  if (text.empty()) return {};
  std::size_t len = 0;
  decode_at(text, 0, len);
  auto first = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(len)));
  first.toUpper(icu::Locale::getRoot());
  std::string out;
  first.toUTF8String(out);
  out.append(text.substr(len));
  return out;
}

namespace {

// Full case mapping in the root locale (no Turkish or Lithuanian rules); ASCII text stays on a
// quick path.
void map_case(std::string_view text, bool upper, std::string& out) {
  bool ascii = true;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
  if (ascii) {
    const char from = upper ? 'a' : 'A';
    out.assign(text);
    for (char& c : out)
      if (c >= from && c <= from + 25) c = static_cast<char>(c - from + (upper ? 'A' : 'a'));
    return;
  }
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (upper) {
    u.toUpper(icu::Locale::getRoot());
  } else {
    u.toLower(icu::Locale::getRoot());
  }
  out.clear();
  u.toUTF8String(out);
}

std::string map_case(std::string_view text, bool upper) {
  std::string out;
  map_case(text, upper, out);
  return out;
}

}  // namespace

std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string to_lower_unicode(std::string_view text) { return map_case(text, false); }

void to_lower_unicode(std::string_view text, std::string& out) { map_case(text, false, out); }

std::string to_upper_unicode(std::string_view text) { return map_case(text, true); }

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace veydrin::text
