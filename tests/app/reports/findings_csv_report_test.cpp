// The pieces of the results screen's CSV report that must write as the page's JavaScript did:
// numbers through toFixed, the details' wrap and the cell guard. The whole file is compared with
// the page's own output in tests/app/store_commands/findings_export_test.cpp.
#include "app/reports/findings_csv_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veydrin::reports {
namespace {

TEST(FindingsCsvReport, NumbersAreWrittenAsToFixedWritesThem) {
  struct Case {
    double value;
    int digits;
    const char* text;  // what the page's (value).toFixed(digits) gave
  };
  const Case cases[] = {
      {1, 2, "1.00"},
      {12.345, 2, "12.35"},  // a shade above the half
      {1.005, 2, "1.00"},    // a shade below
      {0.125, 2, "0.13"},    // an exact tie goes up, not to even
      {0.375, 2, "0.38"},
      {2.5, 0, "3"},
      {0.0625, 3, "0.063"},
      {-0.125, 2, "-0.13"},  // away from zero
      {-0.0, 2, "0.00"},     // no sign for minus zero
      {-0.001, 2, "-0.00"},
      {1e-7, 2, "0.00"},
      {1e21 * 0.54, 2, "540000000000000065536.00"},  // every digit of the double
      {1e21, 2, "1e+21"},                            // from 1e21 on, the number's own text
      {6.480000000000001e21, 2, "6.480000000000001e+21"},
      {-2.5e22, 2, "-2.5e+22"},
      {0.9, 3, "0.900"},
      {0.65, 2, "0.65"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "NaN"},
      {-std::numeric_limits<double>::infinity(), 2, "-Infinity"},
  };
  for (const Case& c : cases) EXPECT_EQ(js_to_fixed(c.value, c.digits), c.text) << c.value << " " << c.digits;
}

TEST(FindingsCsvReport, DetailsWrapAsThePageWrappedThem) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* wrapped;
  };
  const Case cases[] = {
      {"", 58, ""},
      {"  \t\n ", 58, ""},
      {"  one   two\tthree \n", 9, "one two\nthree"},
      {"a bb ccc dddd", 6, "a bb\nccc\ndddd"},
      {"short averyveryverylongword end", 8, "short\naveryveryverylongword\nend"},
      {"one two three", 7, "one two\nthree"},
      {"one two three", 8, "one two\nthree"},
      {"averyveryverylongword then", 5, "averyveryverylongword\nthen"},
      // JavaScript's white space (a no-break space, an em space, an ideographic space, U+FEFF)
      // splits words; a zero-width space does not.
      {"a\u00a0b\u2003c\u3000d\ufeffe\u200bf", 58, "a b c d e\u200bf"},
      // Width counts UTF-16 units: an emoji is two, a CJK character one.
      {"\U0001F600 \U0001F600 \U0001F600", 5, "\U0001F600 \U0001F600\n\U0001F600"},
      {"\u6570\u636e \u6570\u636e", 5, "\u6570\u636e \u6570\u636e"},
  };
  for (const Case& c : cases) EXPECT_EQ(wrap_text(c.text, c.width), c.wrapped) << c.text;
}

TEST(FindingsCsvReport, CellsAreGuardedThenQuoted) {
  struct Case {
    const char* text;
    const char* cell;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"=1+1", "'=1+1"},
      {"-5.00", "'-5.00"},
      {"\tx", "'\tx"},
      {" \n@x", "\"' \n@x\""},
      {"\uff1dx", "'\uff1dx"},
      {"=a,b", "\"'=a,b\""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string out;
    append_csv_cell(out, c.text);
    EXPECT_EQ(out, c.cell) << c.text;
  }
}

}  // namespace
}  // namespace veydrin::reports
