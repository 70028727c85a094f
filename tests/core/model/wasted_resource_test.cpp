#include "core/model/wasted_resource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/json/value.h"

namespace veydrin {
namespace {

struct Case {
  const char* name;
  const char* input;
  const char* error;  // nullptr: reads; then written back it gives `written`
  const char* written;
};

const Case kCases[] = {
    {"six keys, action defaulted",
     R"({"id":"vol-1","provider":"AWS","region":"eu-west-1","resource_type":"EBS Volume","details":"Unattached","estimated_monthly_cost":8})",
     nullptr,
     R"({"id":"vol-1","provider":"AWS","region":"eu-west-1","resource_type":"EBS Volume","details":"Unattached","estimated_monthly_cost":8.0,"action_type":"DELETE"})"},
    {"key order and unknown keys of a richer row",
     R"({"account_name":"prod","estimated_monthly_cost":-1.5,"action_type":"REVIEW","details":"","resource_type":"t","region":"r","provider":"p","id":"x","explanation":{"a":[1,2,{"b":null}]}})",
     nullptr,
     R"({"id":"x","provider":"p","region":"r","resource_type":"t","details":"","estimated_monthly_cost":-1.5,"action_type":"REVIEW","account_name":"prod"})"},
    {"the account that found it, written last",
     R"j({"account_id":"acc-2","id":"d","account_name":"GCP (two)","provider":"GCP","region":"z","resource_type":"Persistent Disk","details":"","estimated_monthly_cost":1})j",
     nullptr,
     R"j({"id":"d","provider":"GCP","region":"z","resource_type":"Persistent Disk","details":"","estimated_monthly_cost":1.0,"action_type":"DELETE","account_id":"acc-2","account_name":"GCP (two)"})j"},
    {"an account given as null is absent",
     R"({"id":"d","provider":"p","region":"r","resource_type":"t","details":"","estimated_monthly_cost":1,"account_id":null})",
     nullptr,
     R"({"id":"d","provider":"p","region":"r","resource_type":"t","details":"","estimated_monthly_cost":1.0,"action_type":"DELETE"})"},
    {"an account that is no text", R"({"account_id":7})",
     "invalid type: integer `7`, expected a string at line 1 column 15", nullptr},
    {"array of six", R"(["i-1","AWS","us-east-1","EC2 Instance","Idle",12.25])", nullptr,
     R"({"id":"i-1","provider":"AWS","region":"us-east-1","resource_type":"EC2 Instance","details":"Idle","estimated_monthly_cost":12.25,"action_type":"DELETE"})"},
    {"array of seven", R"(["i-1","AWS","us-east-1","EC2 Instance","Idle",1e20,"STOP"])", nullptr,
     R"({"id":"i-1","provider":"AWS","region":"us-east-1","resource_type":"EC2 Instance","details":"Idle","estimated_monthly_cost":1e20,"action_type":"STOP"})"},
    {"array of five", R"(["i-1","AWS","us-east-1","EC2 Instance","Idle"])",
     "invalid length 5, expected struct WastedResource with 7 elements at line 1 column 47", nullptr},
    {"array of eight", R"(["i","p","r","t","d",1,"a","extra"])", "trailing characters at line 1 column 28", nullptr},
    {"empty object", "{}", "missing field `id` at line 1 column 2", nullptr},
    {"first missing field only", R"({"id":"a","provider":"p","resource_type":"t","estimated_monthly_cost":1})",
     "missing field `region` at line 1 column 72", nullptr},
    {"key differing in case is another key",
     R"({"ID":"a","provider":"p","region":"r","resource_type":"t","details":"d","estimated_monthly_cost":1})",
     "missing field `id` at line 1 column 99", nullptr},
    {"duplicate key", R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14", nullptr},
    {"cost as a string", R"({"id":"a","estimated_monthly_cost":"12"})",
     "invalid type: string \"12\", expected f64 at line 1 column 39", nullptr},
    {"null action", R"({"action_type":null})", "invalid type: null, expected a string at line 1 column 19", nullptr},
    {"number as id", R"({"id":5})", "invalid type: integer `5`, expected a string at line 1 column 7", nullptr},
    {"map as id", R"({"id":{}})", "invalid type: map, expected a string at line 1 column 6", nullptr},
    {"neither object nor array", R"("vol-1")",
     "invalid type: string \"vol-1\", expected struct WastedResource at line 1 column 7", nullptr},
    {"null document", "null", "invalid type: null, expected struct WastedResource at line 1 column 4", nullptr},
    {"position on a later line", "{\n  \"id\": true\n}",
     "invalid type: boolean `true`, expected a string at line 2 column 12", nullptr},
    {"escaped text round trip", R"(["a\"b\\c\u00e9\n","p","r","t","tab\there",0.1])", nullptr,
     R"({"id":"a\"b\\cé\n","provider":"p","region":"r","resource_type":"t","details":"tab\there","estimated_monthly_cost":0.1,"action_type":"DELETE"})"},
};

TEST(WastedResourceJson, ReadsAndWritesTheCaseTable) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.error) {
      try {
        json::from_text<WastedResource>(c.input);
        ADD_FAILURE() << "read without error";
      } catch (const json::Error& e) {
        EXPECT_EQ(e.what(), std::string(c.error));
      }
    } else {
      auto finding = json::from_text<WastedResource>(c.input);
      EXPECT_EQ(json::to_json(finding), c.written);
    }
  }
}

TEST(WastedResourceJson, NonFiniteCostIsWrittenAsNullAndDoesNotReadBack) {
  WastedResource r{"i", "p", "r", "t", "d", std::numeric_limits<double>::infinity(), "DELETE"};
  auto text = json::to_json(r);
  EXPECT_EQ(
      text,
      R"({"id":"i","provider":"p","region":"r","resource_type":"t","details":"d","estimated_monthly_cost":null,"action_type":"DELETE"})");
  try {
    json::from_text<WastedResource>(text);
    FAIL();
  } catch (const json::Error& e) {
    EXPECT_EQ(std::string(e.what()), "invalid type: null, expected f64 at line 1 column 101");
  }
  r.estimated_monthly_cost = std::nan("");
  EXPECT_NE(json::to_json(r).find("\"estimated_monthly_cost\":null"), std::string::npos);
}

TEST(WastedResourceJson, ListFailsAsAWholeOnItsFirstBadElement) {
  const char* list = R"([
    ["a","p","r","t","d",1],
    ["b","p","r","t","d",2],
    {"id":"c","provider":"p","region":"r","resource_type":"t","estimated_monthly_cost":3}
  ])";
  try {
    json::from_text<std::vector<WastedResource>>(list);
    FAIL();
  } catch (const json::Error& e) {
    EXPECT_EQ(std::string(e.what()), "missing field `details` at line 4 column 89");
  }
  EXPECT_TRUE(json::from_text<std::vector<WastedResource>>("[]").empty());
  EXPECT_EQ(json::from_text<std::vector<WastedResource>>(R"([["a","p","r","t","d",1],["b","p","r","t","d",2]])").size(),
            2u);
}

TEST(WastedResourceJson, ReadsFromAValueInKeyOrderWithoutPositions) {
  struct ValueCase {
    const char* value;
    const char* error;
  };
  const ValueCase cases[] = {
      {R"({"id":"a","provider":"p","region":"r","resource_type":"t","details":"d","estimated_monthly_cost":7})",
       nullptr},
      {R"(["a","p","r","t","d",1,"X","extra"])", "invalid length 8, expected fewer elements in array"},
      {R"(["a","p","r","t"])", "invalid length 4, expected struct WastedResource with 7 elements"},
      // Members come in key order, so the type error of `details` is met before `id`'s.
      {R"({"id":1,"details":false})", "invalid type: boolean `false`, expected a string"},
      {R"({"provider":"p"})", "missing field `id`"},
      {"3.5", "invalid type: floating point `3.5`, expected struct WastedResource"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto value = json::parse(c.value);
    if (!c.error) {
      auto r = json::from_value<WastedResource>(value);
      EXPECT_EQ(r.estimated_monthly_cost, 7.0);
      EXPECT_EQ(r.action_type, "DELETE");
      // In a value the members sit in key order.
      EXPECT_EQ(
          json::dump(json::to_value(r)),
          R"({"action_type":"DELETE","details":"d","estimated_monthly_cost":7.0,"id":"a","provider":"p","region":"r","resource_type":"t"})");
      continue;
    }
    try {
      json::from_value<WastedResource>(value);
      ADD_FAILURE() << "read without error";
    } catch (const json::Error& e) {
      EXPECT_EQ(e.what(), std::string(c.error));
    }
  }
}

}  // namespace
}  // namespace veydrin
