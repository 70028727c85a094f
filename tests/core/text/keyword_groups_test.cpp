#include "core/text/keyword_groups.h"

#include <gtest/gtest.h>

#include <string_view>

namespace veydrin::text {
namespace {

using Bound = KeywordGroups::Bound;

const KeywordGroups& groups() {
  static const KeywordGroups out(
      {{{"gpu", Bound::Word}, {"ml", Bound::Ending}}, {{"database"}, {"db", Bound::Word}}, {{"disk"}, {"data"}}});
  return out;
}

TEST(KeywordGroups, FindTheGroupsWhoseKeywordsStandInOnePass) {
  struct Case {
    std::string_view text;
    std::size_t first;
    std::uint64_t all;
  };
  const Case cases[] = {
      {"", 3, 0b000},
      {"nothing here", 3, 0b000},
      // The first group in order, not in the text's order.
      {"disk of a gpu", 0, 0b101},
      {"database", 1, 0b110},  // "data" inside "database" counts for the last group
      // Whole words and word ends: "_", letters and numbers bound, other bytes do not.
      {"gpus", 3, 0b000},
      {"my_gpu", 3, 0b000},
      {"a gpu-node", 0, 0b001},
      {"html", 0, 0b001},
      {"mlops", 3, 0b000},
      {"xdb", 3, 0b000},
      {"db1", 3, 0b000},
      {"old/db", 1, 0b010},
      // A later occurrence stands where an earlier one does not.
      {"gpus and gpu", 0, 0b001},
      {"ädb", 3, 0b000},
      {"é db", 1, 0b010},
      // A keyword cut by the text's end does not stand.
      {"dis", 3, 0b000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(groups().first_in(c.text), c.first) << c.text;
    EXPECT_EQ(groups().all_in(c.text), c.all) << c.text;
  }
}

}  // namespace
}  // namespace veydrin::text
