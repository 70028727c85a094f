#include "core/net/url.h"

#include <gtest/gtest.h>

#include "core/net/timestamp.h"

namespace veydrin::net {
namespace {

TEST(Url, ParsesAbsoluteHttpUrls) {
  auto u = parse_url("HTTPS://s3.us-east-1.amazonaws.com:443/bucket/a%20b?list-type=2#frag");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->scheme, "https");
  EXPECT_EQ(u->host, "s3.us-east-1.amazonaws.com");
  EXPECT_EQ(u->authority(), "s3.us-east-1.amazonaws.com");
  EXPECT_EQ(u->path, "/bucket/a%20b");
  EXPECT_EQ(u->query, "list-type=2");
  auto local = parse_url("http://127.0.0.1:8080");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->path, "/");
  EXPECT_EQ(local->authority(), "127.0.0.1:8080");
  EXPECT_EQ(parse_url("http://[::1]:99/x")->authority(), "[::1]:99");
  for (const char* bad :
       {"ftp://h/", "http://", "http://user:pw@h/", "http://h:0/", "http://h:99999/", "h/x", "http://h:1x/"})
    EXPECT_FALSE(parse_url(bad)) << bad;
}

TEST(Url, EncodesComponentsStrictly) {
  EXPECT_EQ(percent_encode("a b/c~d*e+é"), "a%20b%2Fc~d%2Ae%2B%C3%A9");
  EXPECT_EQ(percent_encode("dir/file name", true), "dir/file%20name");
  EXPECT_EQ(percent_decode("a%20b%2fc%zz%"), "a b/c%zz%");
  EXPECT_EQ(encode_query({{"Filter.1.Name", "instance-state-name"}, {"x", "a&b=c"}}),
            "Filter.1.Name=instance-state-name&x=a%26b%3Dc");
  QueryParams decoded = decode_query("lifecycle&a=1&b=%2F");
  ASSERT_EQ(decoded.size(), 3u);
  EXPECT_EQ(decoded[0], (std::pair<std::string, std::string>{"lifecycle", ""}));
  EXPECT_EQ(decoded[2].second, "/");
  EXPECT_TRUE(is_valid_region("eu-west-1"));
  for (const char* bad : {"", "EU-west-1", "us-east-1.evil.com", "a/b", "-x", "x-"})
    EXPECT_FALSE(is_valid_region(bad)) << bad;
}

TEST(Timestamp, ParsesRfc3339InstantsOnly) {
  EXPECT_EQ(parse_rfc3339("1970-01-01T00:00:00Z"), 0);
  EXPECT_EQ(parse_rfc3339("2024-01-31T08:15:00.000Z"), 1706688900);
  // -02:00 is two hours behind UTC.
  EXPECT_EQ(parse_rfc3339("2023-06-01T23:30:00.000-02:00"), *parse_rfc3339("2023-06-02T01:30:00Z"));
  EXPECT_EQ(rfc3339_local_date("2023-06-01T23:30:00.000-02:00"), "2023-06-01");
  for (const char* bad : {"2023-06-01", "2023-02-30T00:00:00Z", "2023-06-01T25:00:00Z", "2023-06-01T10:00:00",
                          "2023-06-01T10:00:00.Z", "2023-06-01T10:00:00Zjunk", ""})
    EXPECT_FALSE(parse_rfc3339(bad)) << bad;
}

TEST(Timestamp, FormatsAndRefusesWindowsOutOfRange) {
  EXPECT_EQ(format_iso8601(1706688900), "2024-01-31T08:15:00Z");
  EXPECT_EQ(format_iso8601(-1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(format_iso8601(kMinTimestamp), "0001-01-01T00:00:00Z");
  EXPECT_EQ(seconds_before(1000000, 1), 1000000 - 86400);
  EXPECT_EQ(seconds_before(1000000, -1), 1000000 + 86400);
  EXPECT_FALSE(seconds_before(1000000, INT64_MAX));
  EXPECT_FALSE(seconds_before(1000000, INT64_MIN));
  EXPECT_FALSE(seconds_before(1000000, 10'000'000));  // before year 1
}

}  // namespace
}  // namespace veydrin::net
