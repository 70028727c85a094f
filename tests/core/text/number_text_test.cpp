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

}  // namespace
}  // namespace veydrin::text
