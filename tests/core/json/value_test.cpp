#include "core/json/value.h"

#include <gtest/gtest.h>

#include "core/json/writer.h"

namespace veydrin::json {
namespace {

TEST(JsonValue, DumpsMembersInKeyOrderAndKeepsNumberKinds) {
  auto v = parse(R"({"b":1,"a":[-2,3.0,18446744073709551615,"x\u0001"],"c":{"z":null,"y":true}})");
  EXPECT_EQ(dump(v), R"({"a":[-2,3.0,18446744073709551615,"x\u0001"],"b":1,"c":{"y":true,"z":null}})");
  EXPECT_EQ(dump(parse(R"({"k":1,"k":2})")), R"({"k":2})");
  EXPECT_TRUE(parse("-0").is_number_float());
  EXPECT_TRUE(parse("18446744073709551616").is_number_float());
}

TEST(JsonValue, WrittenTextIsAlwaysValidUtf8) {
  Value v{{"k\xFF", "a\"\xE2\x82\n\xC3\xA9\xF0\x9F\x98\x80\xF0\x9F"}};
  EXPECT_EQ(dump(v), "{\"k\uFFFD\":\"a\\\"\uFFFD\\n\u00e9\U0001F600\uFFFD\"}");
  std::string out;
  append_quoted(out, "\x80tail");
  EXPECT_EQ(out, "\"\uFFFDtail\"");
}

TEST(JsonValue, SyntaxErrorsCarryTheirPosition) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\ud800\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"-", "invalid number at line 1 column 1"},
      {"1e999", "number out of range at line 1 column 5"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nulx", "expected ident at line 1 column 4"},
      {"x", "expected value at line 1 column 1"},
      {"[1]\n\n  ]", "trailing characters at line 3 column 3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parse(c.text);
      ADD_FAILURE() << "parsed without error";
    } catch (const Error& e) {
      EXPECT_EQ(e.what(), std::string(c.error));
    }
  }
  try {
    parse(std::string(200, '['));
    ADD_FAILURE();
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "recursion limit exceeded at line 1 column 128");
  }
  // A record skips an unknown member however deeply it nests.
  EXPECT_THROW(from_text<std::vector<std::string>>(std::string(100000, '[')), Error);
  EXPECT_EQ(parse("1e-999").get<double>(), 0.0);
  EXPECT_EQ(parse("\"\\ud83d\\ude00\"").get<std::string>(), "😀");
}

}  // namespace
}  // namespace veydrin::json
