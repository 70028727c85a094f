#include "core/model/notification_channel.h"

#include <gtest/gtest.h>

#include "core/json/value.h"

namespace veydrin {
namespace {

TEST(NotificationChannelJson, OptionalFieldsMayBeLeftOutAndAreWrittenAsNull) {
  auto channel = json::from_value<NotificationChannel>(
      json::parse(R"({"id":"c1","name":"Ops","method":"slack","config":"{}","is_active":true})"));
  EXPECT_FALSE(channel.proxy_profile_id || channel.trigger_mode || channel.min_savings || channel.min_findings);
  EXPECT_EQ(
      json::to_json(channel),
      R"({"id":"c1","name":"Ops","method":"slack","config":"{}","is_active":true,"proxy_profile_id":null,"trigger_mode":null,"min_savings":null,"min_findings":null})");

  auto full =
      json::from_value<NotificationChannel>(json::parse(R"(["c2","Hook","webhook","",false,"px","waste_only",10,3])"));
  EXPECT_EQ(full.min_savings, 10.0);
  EXPECT_EQ(full.min_findings, 3);
  EXPECT_EQ(full.trigger_mode, "waste_only");
  NotificationChannel copy = full;
  EXPECT_EQ(copy, full);
}

TEST(NotificationChannelJson, RefusesWhatTheRecordDoesNotAllow) {
  struct Case {
    const char* value;
    const char* error;
  };
  const Case cases[] = {
      {R"({"id":"c","name":"n","method":"m","config":""})", "missing field `is_active`"},
      {R"({"id":"c","name":"n","method":"m","config":"","is_active":1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"({"id":"c","name":"n","method":"m","config":"","is_active":true,"min_findings":3.0})",
       "invalid type: floating point `3.0`, expected i64"},
      {R"({"id":"c","name":"n","method":"m","config":"","is_active":true,"min_findings":18446744073709551615})",
       "invalid value: integer `18446744073709551615`, expected i64"},
      {R"(["c","n","m",""])", "invalid length 4, expected struct NotificationChannel with 9 elements"},
      {R"(["c","n","m","",true,null,null,null,null,1])", "invalid length 10, expected fewer elements in array"},
      {"42", "invalid type: integer `42`, expected struct NotificationChannel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    try {
      json::from_value<NotificationChannel>(json::parse(c.value));
      ADD_FAILURE() << "read without error";
    } catch (const json::Error& e) {
      EXPECT_EQ(e.what(), std::string(c.error));
    }
  }
  auto five = json::from_value<NotificationChannel>(json::parse(R"(["c","n","m","",true])"));
  EXPECT_FALSE(five.min_findings.has_value());
  EXPECT_EQ(json::from_value<NotificationChannel>(
                json::parse(R"({"id":"c","name":"n","method":"m","config":"","is_active":true,"min_savings":10})"))
                .min_savings,
            10.0);
}

}  // namespace
}  // namespace veydrin
