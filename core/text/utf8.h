#pragma once
// UTF-8 helpers. Every cut, trim and count of user-visible text works on Unicode scalar values
// and never splits a sequence.
#include <cstddef>
#include <string>
#include <string_view>

namespace veydrin::text {

bool is_valid_utf8(std::string_view text);
void append_utf8(std::string& out, char32_t code_point);

// What starts at `text[i]` (a byte of 0x80 or more): a valid sequence of `length` bytes, or an
// invalid run of `length` bytes (the longest start of a sequence that breaks off, or one stray
// byte) that stands for one U+FFFD, as Unicode's "maximal subpart" practice counts them.
struct Utf8Step {
  std::size_t length;
  bool valid;
};
Utf8Step utf8_step(std::string_view text, std::size_t i);

// The bytes as valid UTF-8: each invalid run becomes U+FFFD. Paths, error texts and other
// outside bytes pass through this before they leave the program.
std::string to_valid_utf8(std::string_view bytes);
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Number of scalar values in valid UTF-8 text.
std::size_t char_count(std::string_view text);
// The first `count` scalar values of the text (all of it when it is shorter).
std::string_view take_chars(std::string_view text, std::size_t count);

// The text without Unicode white space at either end.
std::string_view trim(std::string_view text);
bool is_blank(std::string_view text);

// Decodes valid UTF-8 into scalar values.
std::u32string to_scalars(std::string_view text);
bool is_white_space(char32_t c);
bool is_uppercase(char32_t c);
// The text with its first character in full Unicode upper case.
std::string capitalize_first(std::string_view text);

// Only the ASCII letters A to Z lowered; every other byte kept.
std::string to_lower_ascii(std::string_view text);
// Full Unicode lower-case mapping (context-sensitive final sigma included).
std::string to_lower_unicode(std::string_view text);
// The same into `out`, whose memory is reused (a loop over many texts).
void to_lower_unicode(std::string_view text, std::string& out);
// Full Unicode upper-case mapping ("ß" becomes "SS").
std::string to_upper_unicode(std::string_view text);
// Equal when ASCII letters are compared without regard to case; every other byte must match.
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);

}  // namespace veydrin::text
