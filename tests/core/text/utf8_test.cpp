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

}  // namespace
}  // namespace veydrin::text
