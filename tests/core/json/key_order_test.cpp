#include "core/json/key_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/json/value.h"

namespace veydrin::json {
namespace {

// Fields declared out of key order, keys that differ only past a shared prefix or by case, and
// nested records in every container the codec writes.
struct Inner {
  std::string zeta;
  std::optional<double> Alpha;
  std::int64_t alpha = 0;
};

struct Outer {
  std::optional<double> value;
  std::string name;
  std::uint64_t count = 0;
  std::optional<Inner> inner;
  std::vector<Inner> inners;
  std::map<std::string, Inner> by_name;
  std::optional<std::vector<std::string>> tags;
  Value extra;
};

constexpr auto json_record(json::Type<Inner>) {
  return json::record("Inner", std::tuple{json::required("zeta", &Inner::zeta), json::optional("Alpha", &Inner::Alpha),
                                          json::required("alpha", &Inner::alpha)});
}

constexpr auto json_record(json::Type<Outer>) {
  return json::record("Outer", std::tuple{
                                   json::optional("value", &Outer::value),
                                   json::required("name", &Outer::name),
                                   json::required("count", &Outer::count),
                                   json::optional("inner", &Outer::inner),
                                   json::required("inners", &Outer::inners),
                                   json::required("by_name", &Outer::by_name),
                                   json::optional("tags", &Outer::tags),
                                   json::required("extra", &Outer::extra),
                               });
}

std::string by_key(const Outer& record) {
  std::string out;
  append_json_by_key(out, record);
  return out;
}

TEST(KeyOrder, WritesTheTextOfTheRecordsValue) {
  const double numbers[] = {0.0,
                            -0.0,
                            0.1,
                            12.0,
                            1e15,
                            1e16,
                            1e20,
                            1.2345678901234568e17,
                            5e-324,
                            1.5e300,
                            1.8446744073709552e19,
                            -9.223372036854776e18,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  for (double number : numbers) {
    Outer record;
    record.value = number;
    record.name = "x\x01\xff\"\xC3\xA9";
    record.count = std::numeric_limits<std::uint64_t>::max();
    record.inner = Inner{.zeta = "z", .Alpha = number, .alpha = std::numeric_limits<std::int64_t>::min()};
    record.inners = {Inner{.zeta = "a"}, Inner{.zeta = "b", .Alpha = 2.5}};
    record.by_name = {{"b", Inner{}}, {"B", Inner{.alpha = -1}}, {"a\xC3\xA9", Inner{}}};
    record.tags = std::vector<std::string>{"t2", "t1"};
    record.extra = parse(R"({"y":[{"b":1,"a":2}],"x":null})");
    EXPECT_EQ(by_key(record), dump(to_value(record))) << number;
  }
  EXPECT_EQ(by_key(Outer{}), dump(to_value(Outer{})));
  EXPECT_EQ(by_key(Outer{}), R"({"by_name":{},"count":0,"extra":null,"inner":null,"inners":[],"name":"",)"
                             R"("tags":null,"value":null})");
}

}  // namespace
}  // namespace veydrin::json
