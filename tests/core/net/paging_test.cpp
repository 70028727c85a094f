#include "core/net/paging.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace veydrin::net {
namespace {

PageBound failing_after(int pages) {
  return {pages, [] { throw std::runtime_error("too many pages"); }};
}

TEST(Paging, NumberedPagesCountUpFromTheFirstUntilTheAnswerEnds) {
  std::vector<std::int64_t> asked;
  for_each_numbered_page(failing_after(10), [&](std::int64_t n) {
    asked.push_back(n);
    return n < 3;
  });
  EXPECT_EQ(asked, (std::vector<std::int64_t>{1, 2, 3}));
  asked.clear();
  // Some APIs number their pages from zero.
  for_each_numbered_page(
      failing_after(10),
      [&](std::int64_t n) {
        asked.push_back(n);
        return n < 1;
      },
      0);
  EXPECT_EQ(asked, (std::vector<std::int64_t>{0, 1}));
}

TEST(Paging, OffsetsAdvanceByTheItemsEachPageHeld) {
  // Pages of 3, 2 and 4 items, the last one saying no more follow.
  const std::vector<std::size_t> sizes{3, 2, 4};
  std::vector<std::int64_t> asked;
  for_each_offset_page(failing_after(10), [&](std::int64_t offset) {
    asked.push_back(offset);
    std::size_t index = asked.size() - 1;
    return OffsetPage{sizes[index], index + 1 < sizes.size()};
  });
  EXPECT_EQ(asked, (std::vector<std::int64_t>{0, 3, 5}));
}

TEST(Paging, TokensAreSentBackUntilAnAnswerHasNone) {
  // Marker, next token, cursor and next link differ only in what the token holds.
  for (std::vector<std::string> tokens :
       {std::vector<std::string>{"m1", "m2", ""}, std::vector<std::string>{"https://api.test/v1/x?page=2", ""},
        std::vector<std::string>{""}}) {
    std::vector<std::string> asked;
    for_each_token_page(failing_after(10), [&](const std::string& token) {
      asked.push_back(token);
      return tokens[asked.size() - 1];
    });
    std::vector<std::string> expected{""};
    expected.insert(expected.end(), tokens.begin(), tokens.end() - 1);
    EXPECT_EQ(asked, expected);
  }
}

TEST(Paging, ARepeatedTokenEndsTheListingOnlyWhereTheListingSaysSo) {
  int reads = 0;
  auto same_token = [&](const std::string&) {
    ++reads;
    return std::string("again");
  };
  for_each_token_page(failing_after(5), same_token, RepeatedToken::ends_listing);
  EXPECT_EQ(reads, 2);  // the first page, then the page "again" names, which names itself
  reads = 0;
  EXPECT_THROW(for_each_token_page(failing_after(5), same_token), std::runtime_error);
  EXPECT_EQ(reads, 5);
}

TEST(Paging, TheBoundFailsOrEndsTheListingBeforeOneMorePage) {
  int reads = 0;
  auto endless = [&](std::int64_t) {
    ++reads;
    return true;
  };
  try {
    for_each_numbered_page(failing_after(4), endless);
    ADD_FAILURE() << "an endless listing ended";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "too many pages");
  }
  EXPECT_EQ(reads, 4);
  // A listing whose bound has no error ends quietly with what it read.
  reads = 0;
  for_each_numbered_page({3, nullptr}, endless);
  EXPECT_EQ(reads, 3);
  // Exactly max_pages pages fit: the bound is reached only by asking for one more.
  reads = 0;
  for_each_numbered_page(failing_after(3), [&](std::int64_t n) {
    ++reads;
    return n < 3;
  });
  EXPECT_EQ(reads, 3);
  reads = 0;
  EXPECT_THROW(for_each_offset_page(failing_after(2),
                                    [&](std::int64_t) {
                                      return OffsetPage{1, true};
                                    }),
               std::runtime_error);
}

TEST(Paging, APageThatFailsFailsTheListing) {
  int reads = 0;
  EXPECT_THROW(for_each_token_page(failing_after(10),
                                   [&](const std::string& token) -> std::string {
                                     if (++reads == 2) throw std::invalid_argument("page 2 refused");
                                     return token + "x";
                                   }),
               std::invalid_argument);
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace veydrin::net
