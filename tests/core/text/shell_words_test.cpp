#include "core/text/shell_words.h"

#include <gtest/gtest.h>

namespace veydrin::text {
namespace {

using Words = std::vector<std::string>;

TEST(ShellWords, SplitsAsPosixShellsQuote) {
  struct Case {
    std::string line;
    Words words;
  };
  const Case cases[] = {
      {"a b", {"a", "b"}},
      {" a  \"b c\"\td ", {"a", "b c", "d"}},
      {"'x y'z", {"x yz"}},
      {"a\\ b", {"a b"}},
      {R"("a\"b\\c\d")", {R"(a"b\c\d)"}},
      {"'it''s' '\\n'", {"its", "\\n"}},
      {"a \"\" b ''", {"a", "", "b", ""}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_shell_words(c.line), c.words) << c.line;
}

TEST(ShellWords, RefusesOpenQuotesAndTrailingBackslashes) {
  const std::pair<const char*, const char*> cases[] = {
      {"\"open", "No closing quotation"},
      {"'open", "No closing quotation"},
      {"end\\", "No escaped character"},
      {"\"x\\", "No escaped character"},
  };
  for (const auto& [line, text] : cases) {
    try {
      split_shell_words(line);
      ADD_FAILURE() << line;
    } catch (const ShellWordsError& e) {
      EXPECT_STREQ(e.what(), text) << line;
    }
  }
}

}  // namespace
}  // namespace veydrin::text
