#include "core/text/ini.h"

#include <gtest/gtest.h>

namespace veydrin::text {
namespace {

TEST(Ini, ReadsQuotedAndEscapedValuesAndKeepsOrder) {
  auto doc = parse_ini(
      "top = 1\n; comment\n# comment\n[b]\nk = \"quoted value\"\nk = second\nesc = a\\\\b\\tc\n"
      "colon: v\n[a]\n  x='single'  \n[b]\n");
  EXPECT_EQ(doc.general.size(), 1u);
  ASSERT_EQ(doc.sections.size(), 3u);
  EXPECT_EQ(doc.sections[0].name, "b");
  EXPECT_EQ(*doc.sections[0].get("k"), "quoted value");  // the first value of a key
  EXPECT_EQ(*doc.sections[0].get("esc"), "a\\b\tc");
  EXPECT_EQ(*doc.sections[0].get("colon"), "v");
  EXPECT_EQ(*doc.find("a")->get("x"), "single");

  doc.remove("b");
  doc.find_or_add("c").set("v", "back\\slash\nline");
  auto text = write_ini(doc);
  EXPECT_EQ(text, "top = 1\n\n[a]\nx = single\n\n[c]\nv = back\\\\slash\\nline\n");
  EXPECT_EQ(*parse_ini(text).find("c")->get("v"), "back\\slash\nline");
}

TEST(Ini, RefusesBrokenLines) {
  for (const char* text : {"[open\n", "key without separator\n", "k = ends\\"}) EXPECT_THROW(parse_ini(text), IniError);
}

}  // namespace
}  // namespace veydrin::text
