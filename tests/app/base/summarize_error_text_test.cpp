#include "app/base/summarize_error_text.h"

#include <gtest/gtest.h>

namespace {

using veydrin::base::summarize_error_text;

TEST(SummarizeErrorText, CollapsesWhitespaceAndCutsCharacters) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"anything", 0, ""},
      {"", 10, ""},
      {" \t\n ", 10, ""},
      {"  one\ttwo\n\nthree  ", 100, "one two three"},
      {"a\xC2\xA0"
       "b\xE3\x80\x80"
       "c\xE2\x80\xA8"
       "d",
       100, "a b c d"},  // no-break, ideographic, line separator
      {"abcde", 5, "abcde"},
      {"abcdef", 5, "abcde..."},
      {"ab   cd", 4, "ab c..."},
      {"literal \\n stays", 100, "literal \\n stays"},
  };
  for (const auto& c : cases) EXPECT_EQ(summarize_error_text(c.text, c.limit), c.expected) << c.text;
}

TEST(SummarizeErrorText, CountsScalarValuesNotBytes) {
  std::string two_byte;
  for (int i = 0; i < 240; ++i) two_byte += "\xC3\xA9";
  EXPECT_EQ(summarize_error_text(two_byte, 240), two_byte);
  const std::string cut = summarize_error_text(two_byte + "\xF0\x9F\x98\x80", 240);
  EXPECT_EQ(cut, two_byte + "...");
  EXPECT_EQ(summarize_error_text("\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1), "\xF0\x9F\x98\x80...");
}

}  // namespace
