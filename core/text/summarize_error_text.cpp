#include "core/text/summarize_error_text.h"

#include <algorithm>

#include "core/text/utf8.h"

namespace veydrin::text {

namespace {

// Decodes the scalar value at text[i] (valid UTF-8 assumed; a stray byte counts as one unit).
char32_t decode(std::string_view text, std::size_t& i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = b(i);
  std::size_t n = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
  if (i + n > text.size() || (n > 1 && c < 0xc0)) n = 1;
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1f) : n == 3 ? (c & 0x0f) : (c & 0x07);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(i + k) & 0x3f);
  i += n;
  return cp;
}

}  // namespace

// One pass that stops at the first character beyond the limit: long texts are cut far more
// often than they are kept whole, and ASCII (the usual case) needs no decoding.
std::string summarize_error_text(std::string_view text, std::size_t limit) {
  if (limit == 0) return {};
  std::string out;
  out.reserve(std::min(text.size(), limit) + 3);
  std::size_t kept = 0;  // characters in `out`
  bool pending_blank = false;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const auto c = static_cast<unsigned char>(text[i]);
    const bool white = c < 0x80 ? ((c >= 0x09 && c <= 0x0d) || c == 0x20) : is_white_space(decode(text, i));
    if (c < 0x80) ++i;
    if (white) {
      pending_blank = kept > 0;
      continue;
    }
    if (pending_blank) {
      if (kept == limit) return out + "...";
      out.push_back(' ');
      ++kept;
      pending_blank = false;
    }
    if (kept == limit) return out + "...";
    out.append(text.substr(start, i - start));
    ++kept;
  }
  return out;
}

}  // namespace veydrin::text
