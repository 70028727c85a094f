#include "app/governance/error_category.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "core/json/value.h"

namespace veydrin::governance {
namespace {

TEST(ErrorCategoryTest, FirstMatchingGroupWins) {
  const std::pair<const char*, const char*> cases[] = {
      {"Request TIMED OUT while reading the token", "timeout"},
      {"author of the request", "auth"},  // a bare substring, also inside a word
      {"Too Many Requests", "rate_limit"},
      {"TLS handshake ended", "network"},
      {"missing field `region`", "config"},
      {"upstream HTTP 502", "service"},
      {"", "unknown"},
      {"something else", "unknown"},
  };
  for (const auto& [text, category] : cases) EXPECT_EQ(classify_error_text_category(text), category) << text;
}

TEST(ErrorCategoryTest, CategoryNamesFoldToTheSevenKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"AUTH-ERROR", "auth"},       {"target http error", "service"},
      {"Rate-Limit", "rate_limit"}, {"too many requests", "rate_limit"},
      {"  timed out ", "timeout"},  {"invalid_input", "config"},
      {"rate limited", "unknown"},  {"", "unknown"},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(normalize_governance_error_category_key(name), key) << name;
}

TEST(ErrorCategoryTest, BucketCountsAddUpFoldedNamesAndSkipWhatIsNotACount) {
  const auto meta =
      json::parse(R"({"scan_error_buckets":{"auth":2,"AUTH_ERROR":1,"timeout":0,"network":"3","config":1.5,)"
                  R"("service":-2,"unknown":2.4,"dns":18446744073709551615,"proxy":1}})");
  const std::map<std::string, std::int64_t> expected = {
      {"auth", 3}, {"config", 2}, {"unknown", 2}, {"network", std::numeric_limits<std::int64_t>::max()}};
  EXPECT_EQ(parse_governance_error_bucket_counts(meta), expected);
  EXPECT_TRUE(parse_governance_error_bucket_counts(json::parse(R"({"scan_error_buckets":[1]})")).empty());
  EXPECT_TRUE(parse_governance_error_bucket_counts(json::parse(R"({"duration_ms":5})")).empty());
}

}  // namespace
}  // namespace veydrin::governance
