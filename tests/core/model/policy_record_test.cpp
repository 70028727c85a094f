#include <gtest/gtest.h>

#include "core/json/value.h"
#include "core/model/policy.h"

namespace veydrin {
namespace {

constexpr const char* kPolicy =
    R"({"id":"p1","name":"Idle","target_type":"ec2","conditions":[{"metric":"cpu","operator":"<","value":5,"unit":"%"},["status","=",0,null]],"logic":"AND","is_active":true,"priority":10})";

TEST(PolicyJson, ReadsFromAValueAndWritesInDeclarationOrder) {
  auto policy = json::from_value<Policy>(json::parse(kPolicy));
  EXPECT_FALSE(policy.description.has_value());
  ASSERT_EQ(policy.conditions.size(), 2u);
  EXPECT_EQ(policy.conditions[1].metric, "status");
  EXPECT_FALSE(policy.conditions[1].unit.has_value());
  EXPECT_EQ(
      json::to_json(policy),
      R"({"id":"p1","name":"Idle","description":null,"target_type":"ec2","conditions":[{"metric":"cpu","operator":"<","value":5.0,"unit":"%"},{"metric":"status","operator":"=","value":0.0,"unit":null}],"logic":"AND","is_active":true,"priority":10})");
}

TEST(PolicyJson, RefusesWhatTheRecordDoesNotAllow) {
  struct Case {
    const char* value;
    const char* error;
  };
  const Case cases[] = {
      {R"({"id":"p","name":"n","target_type":"all","conditions":[],"logic":"AND","is_active":true})",
       "missing field `priority`"},
      {R"({"id":"p","name":"n","target_type":"all","conditions":[],"logic":"AND","is_active":1,"priority":1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"id":"p","name":"n","target_type":"all","conditions":[],"logic":"AND","is_active":true,"priority":2147483648})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"id":"p","name":"n","target_type":"all","conditions":[],"logic":"AND","is_active":true,"priority":-2147483649})",
       "invalid value: integer `-2147483649`, expected i32"},
      {R"({"id":"p","name":"n","target_type":"all","conditions":[],"logic":"AND","is_active":true,"priority":1.5})",
       "invalid type: floating point `1.5`, expected i32"},
      {R"({"id":"p","name":"n","target_type":"all","conditions":{},"logic":"AND","is_active":true,"priority":1})",
       "invalid type: map, expected a sequence"},
      {R"({"id":"p","name":"n","target_type":"all","conditions":[{"metric":"cpu","value":1}],"logic":"AND","is_active":true,"priority":1})",
       "missing field `operator`"},
      {R"(["p","n",null,"all",[],"AND",true])", "invalid length 7, expected struct Policy with 8 elements"},
      {R"(["p","n",null,"all",[],"AND",true,1,2])", "invalid length 9, expected fewer elements in array"},
      {R"("policy")", "invalid type: string \"policy\", expected struct Policy"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    try {
      json::from_value<Policy>(json::parse(c.value));
      ADD_FAILURE() << "read without error";
    } catch (const json::Error& e) {
      EXPECT_EQ(e.what(), std::string(c.error));
    }
  }
  EXPECT_EQ(json::from_value<Policy>(json::parse(R"(["p","n",null,"all",[],"AND",true,1])")).priority, 1);
}

TEST(PolicyConditionJson, ListReadsFromTextWithPositions) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"([{"metric":"cpu","operator":"<","value":5}])", nullptr},
      {R"([["cpu","<",5,null]])", nullptr},
      {R"([["cpu","<",5]])", "invalid length 3, expected struct PolicyCondition with 4 elements at line 1 column 14"},
      {R"([{"metric":"cpu","operator":"<","value":"5"}])",
       "invalid type: string \"5\", expected f64 at line 1 column 43"},
      {R"([{"metric":"cpu","operator":"<","value":null}])", "invalid type: null, expected f64 at line 1 column 44"},
      {R"({"metric":"cpu"})", "invalid type: map, expected a sequence at line 1 column 0"},
      {R"([7])", "invalid type: integer `7`, expected struct PolicyCondition at line 1 column 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (!c.error) {
      auto list = json::from_text<std::vector<PolicyCondition>>(c.text);
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].value, 5.0);
      continue;
    }
    try {
      json::from_text<std::vector<PolicyCondition>>(c.text);
      ADD_FAILURE() << "read without error";
    } catch (const json::Error& e) {
      EXPECT_EQ(e.what(), std::string(c.error));
    }
  }
}

TEST(PolicyConditionJson, NonFiniteValueIsWrittenAsNullAndNoLongerReads) {
  std::vector<PolicyCondition> list{{"cpu", ">", std::numeric_limits<double>::quiet_NaN(), std::nullopt}};
  auto text = json::to_json(list);
  EXPECT_EQ(text, R"([{"metric":"cpu","operator":">","value":null,"unit":null}])");
  EXPECT_THROW(json::from_text<std::vector<PolicyCondition>>(text), json::Error);
}

}  // namespace
}  // namespace veydrin
