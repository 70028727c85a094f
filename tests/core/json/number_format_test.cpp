#include "core/json/number_format.h"

#include <gtest/gtest.h>

namespace veydrin::json {
namespace {

TEST(NumberFormat, ShortestTextInThePlainOrScientificLayout) {
  struct Case {
    double value;
    const char* text;
  };
  const Case cases[] = {
      {12.0, "12.0"},   {0.1, "0.1"},         {-1.5, "-1.5"},          {1e20, "1e20"},
      {1.5e-7, "1.5e-7"}, {0.001234, "0.001234"}, {1e-5, "0.00001"},  {1e-6, "1e-6"},
      {1e16, "1e16"}, {1e15, "1000000000000000.0"}, {1.2345e17, "1.2345e17"}, {0.0, "0.0"}, {-0.0, "-0.0"},
      {123456789.125, "123456789.125"}, {1.8446744073709552e19, "1.8446744073709552e19"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.text;
}

}  // namespace
}  // namespace veydrin::json
