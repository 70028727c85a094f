// Date-times with their own UTC offset, as provider answers write them.
#include "core/net/timestamp.h"

#include <gtest/gtest.h>

namespace veydrin::net {
namespace {

TEST(ParseTime, OffsetsFractionsAndRfc3339GiveOneInstant) {
  const PreciseInstant eight_utc = *parse_time_with_offset("2024-03-01T08:00:00Z");
  EXPECT_EQ(parse_time_with_offset("2024-03-01T10:00:00+02:00"), eight_utc);
  EXPECT_EQ(parse_time_with_offset("2024-03-01T10:00:00+0200"), eight_utc);
  EXPECT_EQ(parse_time_with_offset("2024-03-01T02:30:00-0530"), eight_utc);
  EXPECT_EQ(parse_time_with_offset("2024-03-01t08:00:00z"), eight_utc);
  PreciseInstant with_fraction = *parse_time_with_offset("2024-03-01T10:00:00.123456+02:00");
  EXPECT_EQ(with_fraction.seconds, eight_utc.seconds);
  EXPECT_EQ(with_fraction.nanos, 123'456'000);
  EXPECT_EQ(parse_time_with_offset("2024-03-01T08:00:00.5Z")->nanos, 500'000'000);
  EXPECT_EQ(parse_time_with_offset("1970-01-01T00:00:00Z"), (PreciseInstant{0, 0}));
  EXPECT_EQ(parse_time_with_offset("2000-02-29T00:00:00Z")->seconds, 951'782'400);
  for (const char* none :
       {"", "   ", "yesterday", "2024-03-01", "2024-03-01 08:00:00", "2024-03-01T08:00:00", "2024-02-30T00:00:00Z",
        "2024-03-01T08:00:00+02", " 2024-03-01T08:00:00Z", "2024-03-01T24:00:00Z", "2024-03-01T08:00:00.Z"})
    EXPECT_FALSE(parse_time_with_offset(none)) << none;
}

}  // namespace
}  // namespace veydrin::net
