// The lenient reader as tables over small JSON literals.
#include "core/json/lenient.h"

#include <gtest/gtest.h>

#include <cmath>

namespace veydrin::json::lenient {
namespace {

Value j(std::string_view text) { return json::parse(text); }

std::string dump_all(const std::vector<Value>& items) {
  std::string out;
  for (const auto& v : items) out += json::dump(v) + ";";
  return out;
}

TEST(ParseF64, NumbersAndWholeNumericTexts) {
  struct Case {
    const char* item;
    Names names;
    std::optional<double> expected;
  } cases[] = {
      {R"({"size_gb":"abc","size":40})", {"size_gb", "size"}, 40},
      {R"({"size_gb":" 40"})", {"size_gb", "size"}, std::nullopt},
      {R"({"size_gb":"40"})", {"size_gb"}, 40},
      {R"({"size_gb":"1.5e1"})", {"size_gb"}, 15},
      {R"({"size_gb":true})", {"size_gb"}, std::nullopt},
      {R"({"size":"10 GB","capacity":7})", {"size", "capacity"}, 7},
      {R"({"size":""})", {"size"}, std::nullopt},
      {R"([1,2])", {"size"}, std::nullopt},
      {R"({"size":18446744073709551615})", {"size"}, 18446744073709551615.0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_f64(j(c.item), c.names), c.expected) << c.item;
  EXPECT_TRUE(std::isnan(*parse_f64(j(R"({"size":"NaN"})"), {"size"})));
  EXPECT_EQ(parse_f64_path(j(R"({"volume":{"size":"12"}})"), {"volume.size"}), 12);
}

TEST(StrField, PlainAndPathForms) {
  struct Case {
    const char* item;
    Names names;
    std::string plain, path;
  } cases[] = {
      {R"({"hostname":"","name":"web-1"})", {"hostname", "name"}, "web-1", "web-1"},
      {R"({"hostname":5})", {"hostname"}, "", "5"},
      {R"({"hostname":"  "})", {"hostname"}, "  ", ""},
      {R"({"name":"  ","id":42})", {"name", "id"}, "  ", "42"},
      {R"({"id":-7})", {"id"}, "", "-7"},
      {R"({"id":4.5})", {"id"}, "", ""},
      {R"({"id":42.0})", {"id"}, "", ""},
      {R"({"device":{"id":42}})", {"device.id"}, "", "42"},
      {R"({"device":[{"id":"a"}]})", {"device.id"}, "", ""},
      {R"({"device.id":"flat"})", {"device.id"}, "flat", ""},
      {R"("text")", {"name"}, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(str_field(j(c.item), c.names), c.plain) << c.item;
    EXPECT_EQ(str_field_path(j(c.item), c.names), c.path) << c.item;
  }
  EXPECT_EQ(text_field_path(j(R"({"cidr":29,"address":"198.51.100.8"})"), {"cidr", "address"}), "198.51.100.8");
}

TEST(ValueByPath, WalksObjectsOnly) {
  Value v = j(R"({"metro":{"code":"am"},"flat":"x","instance":null,"a":{"":{"b":1}}})");
  EXPECT_EQ(*value_by_path(v, "metro.code"), "am");
  EXPECT_EQ(value_by_path(v, "flat.code"), nullptr);
  ASSERT_NE(value_by_path(v, "instance"), nullptr);
  EXPECT_TRUE(value_by_path(v, "instance")->is_null());
  EXPECT_EQ(*value_by_path(v, "a..b"), 1);
  EXPECT_EQ(value_by_path(v, "missing"), nullptr);
}

TEST(MemberPath, ValuesListsTextsAndNumbers) {
  const Value v = j(R"({"Result":{"Items":[1],"Name":"n","Size":4.5,"Big":18446744073709551615,"Neg":-3},"Top":7})");
  EXPECT_EQ(at(v, {"Result", "Name"}), "n");
  EXPECT_TRUE(at(v, {"Result", "Missing"}).is_null());
  EXPECT_TRUE(at(v, {"Top", "Below"}).is_null());  // walks objects only
  EXPECT_EQ(&at(v, {}), &v);
  EXPECT_EQ(list_at(v, {"Result", "Items"}).size(), 1u);
  EXPECT_TRUE(list_at(v, {"Result", "Name"}).is_array());
  EXPECT_TRUE(list_at(v, {"Result", "Name"}).empty());
  EXPECT_EQ(text_at(v, {"Result", "Size"}, "none"), "none");
  EXPECT_EQ(text_at(v, {"Result", "Name"}, "none"), "n");
  EXPECT_EQ(number_at(v, {"Result", "Size"}), 4.5);
  EXPECT_EQ(number_at(v, {"Result", "Name"}), std::nullopt);
  EXPECT_EQ(integer_at(v, {"Result", "Neg"}), -3);
  EXPECT_EQ(integer_at(v, {"Result", "Size"}), std::nullopt);
  EXPECT_EQ(integer_at(v, {"Result", "Big"}), std::nullopt);  // above the signed range
}

TEST(ParseBool, FlagsAndWords) {
  struct Case {
    const char* item;
    std::optional<bool> expected;
  } cases[] = {{R"({"f":true})", true},         {R"({"f":false})", false}, {R"({"f":" YES "})", true},
               {R"({"f":"1"})", true},          {R"({"f":"True"})", true}, {R"({"f":"on"})", false},
               {R"({"f":"no"})", false},        {R"({"f":""})", false},    {R"({"f":1})", std::nullopt},
               {R"({"f":null})", std::nullopt}, {R"({})", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parse_bool(j(c.item), "f"), c.expected) << c.item;
}

TEST(ExtractItems, CollectingForm) {
  const Names wrappers = {"volumes", "result", "data"};
  const Names keys = {"volumes", "items"};
  struct Case {
    const char* reply;
    Names wrappers, keys;
    const char* expected;
  } cases[] = {
      {R"(["a","b"])", wrappers, keys, R"("a";"b";)"},
      {R"({"volumes":["a","b"]})", wrappers, keys, R"("a";"b";)"},
      {R"({"items":["a"]})", wrappers, keys, R"("a";)"},
      {R"({"data":["a","b"]})", wrappers, keys, R"("a";"b";)"},
      {R"({"result":{"items":["a"]}})", wrappers, keys, R"("a";)"},
      {R"({"data":{"volumes":{"id":"vol-1"}}})", wrappers, keys, R"({"id":"vol-1"};)"},
      {R"({"error":"x"})", wrappers, keys, ""},
      {R"("x")", wrappers, keys, ""},
      {R"({"volumes":["D"],"data":{"volumes":["C"]}})", {"data"}, {"volumes"}, R"("D";"C";)"},
      {R"({"images":["A","B"]})", {"images", "data", "result"}, {"images", "items"}, R"("A";"B";)"},
      {R"({"volume":"s"})", {}, {"volume"}, ""},
      {R"({"storages":{"storage":["S1","S2"]}})",
       {"storages", "storage"},
       {"storage", "storages"},
       R"({"storage":["S1","S2"]};"S1";"S2";)"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump_all(extract_items(j(c.reply), c.wrappers, c.keys)), c.expected) << c.reply;
}

TEST(ExtractItems, FirstListForm) {
  struct Case {
    const char* reply;
    Names keys;
    const char* expected;
  } cases[] = {
      {R"({"virtualServers":[],"data":["a"]})", {"virtualServers"}, ""},
      {R"({"data":{"virtualServers":["a"]}})", {"virtualServers"}, R"("a";)"},
      {R"({"items":["a"]})", {"virtualServers"}, R"("a";)"},
      {R"(["e"])", {"x"}, R"("e";)"},
      {R"({"snapshots":["s"],"volumeSnapshots":["v"]})", {"snapshots", "volumeSnapshots"}, R"("s";)"},
      {R"({"snapshots":{"id":"o"},"items":["i"]})", {"snapshots"}, R"("i";)"},
      {R"({"data":["d"],"snapshots":"x"})", {"snapshots"}, R"("d";)"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump_all(first_list_items(j(c.reply), c.keys)), c.expected) << c.reply;
}

TEST(ExtractItems, ItemsAndAsItems) {
  EXPECT_EQ(dump_all(as_items(j(R"(["a"])"))), R"("a";)");
  EXPECT_EQ(dump_all(as_items(j(R"({"items":["a"]})"))), R"("a";)");
  EXPECT_EQ(dump_all(as_items(j(R"({"items":"x"})"))), "");
  EXPECT_EQ(dump_all(items(j(R"(["a"])"))), "");
  EXPECT_EQ(dump_all(items(j(R"({"items":["a"]})"))), R"("a";)");
}

}  // namespace
}  // namespace veydrin::json::lenient
