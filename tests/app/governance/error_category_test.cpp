#include "app/governance/error_category.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace veydrin::governance
