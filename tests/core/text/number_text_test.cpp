#include "core/text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veydrin::text {
namespace {

TEST(NumberText, ReadsWholeTextsOnly) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"12", 12.0},
      {"-1.5", -1.5},
      {"1.2345678E7", 12345678.0},
      {"2.5e-3", 0.0025},
      {" 0.25", std::nullopt},
      {"+3", 3.0},
      {"1,5", std::nullopt},
      {"1.5 %", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"+-1", std::nullopt},
      {"0x10", std::nullopt},
      {"nan(1)", std::nullopt},
      {"++1", std::nullopt},
      {"1e999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_double(c.text), c.value) << c.text;
  EXPECT_TRUE(std::isnan(*parse_double("NaN")));
  EXPECT_EQ(parse_int64("+42"), 42);
  EXPECT_EQ(parse_int64("-42 "), std::nullopt);
  EXPECT_EQ(parse_int64("4.2"), std::nullopt);
  EXPECT_EQ(parse_uint64("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(parse_uint64("18446744073709551616"), std::nullopt);
  EXPECT_EQ(parse_uint64("-1"), std::nullopt);
}

TEST(NumberText, FixedDecimalsRoundAsPrintfDoes) {
  struct Case {
    double value;
    int digits;
    const char* text;
  };
  const Case cases[] = {
      {12.34, 1, "12.3"},
      {9.999999, 2, "10.00"},
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {-0.001, 2, "-0.00"},
      {12345678.9, 0, "12345679"},
      {1e21, 1, "1000000000000000000000.0"},
      {std::nan(""), 1, "NaN"},
      {INFINITY, 2, "inf"},
      {-INFINITY, 2, "-inf"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_fixed(c.value, c.digits), c.text) << c.text;
  EXPECT_EQ(format_fixed(-std::numeric_limits<double>::max(), 60).size(), 371u);
}

}  // namespace
}  // namespace veydrin::text
