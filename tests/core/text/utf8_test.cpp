#include "core/text/utf8.h"

#include <gtest/gtest.h>

namespace veydrin::text {
namespace {

TEST(Utf8, ValidityCountsAndCuts) {
  EXPECT_TRUE(is_valid_utf8("plain é 😀"));
  EXPECT_FALSE(is_valid_utf8("\xC3"));          // cut sequence
  EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80"));  // surrogate
  EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));      // overlong
  EXPECT_EQ(char_count("aé😀"), 3u);
  EXPECT_EQ(take_chars("aé😀b", 2), "aé");
  EXPECT_EQ(take_chars("ab", 5), "ab");
  EXPECT_EQ(take_chars("😀", 0), "");
  EXPECT_EQ(trim("\u3000\t a b \u00a0\n"), "a b");
  EXPECT_EQ(trim("\u200b"), "\u200b");  // zero width space is not white space
  EXPECT_TRUE(is_blank(" \u2028 "));
}

TEST(Utf8, FullCaseMapping) {
  struct Case {
    const char* text;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"Azure prod-1", "AZURE PROD-1", "azure prod-1"},
      {"straße", "STRASSE", "straße"},  // one letter becomes two
      {"ΟΔΟΣ", "ΟΔΟΣ", "οδος"},         // final sigma
      {"ǅemal", "ǄEMAL", "ǆemal"},      // title-case letter
      {"İstanbul", "İSTANBUL", "i̇stanbul"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_upper_unicode(c.text), c.upper) << c.text;
    EXPECT_EQ(to_lower_unicode(c.text), c.lower) << c.text;
  }
}

// One U+FFFD for each maximal invalid run, as Unicode recommends and Rust's lossy conversion does.
TEST(Utf8, InvalidRunsBecomeReplacementCharacters) {
  struct Case {
    std::string_view bytes, repaired;
  };
  const Case cases[] = {
      {"plain é 😀", "plain é 😀"},
      {"a\xFF"
       "b",
       "a\uFFFDb"},
      {"\xE2\x82", "\uFFFD"},  // a 3-byte sequence cut short: one run
      {"\xE2\x82x\xE2\x82\xAC", "\uFFFDx€"},
      {"\xF0\x9F\x98", "\uFFFD"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong: no valid start
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\x80\x80", "\uFFFD\uFFFD"},
      {std::string_view("\0\xF5", 2), std::string_view("\0\uFFFD", 4)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_valid_utf8(c.bytes), c.repaired) << c.repaired;
    EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.repaired) << c.repaired;
  }
}

}  // namespace
}  // namespace veydrin::text
