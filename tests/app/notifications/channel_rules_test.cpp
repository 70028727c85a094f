#include "app/notifications/channel_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veydrin::notifications {
namespace {

std::string refusal(const std::function<void()>& action) {
  try {
    action();
  } catch (const ChannelRuleError& failure) {
    return failure.what();
  }
  return "accepted";
}

TEST(ChannelRulesTest, MethodsAndTriggerModes) {
  const std::pair<const char*, const char*> methods[] = {{" CusTom ", "webhook"},
                                                         {"WEBHOOK", "webhook"},
                                                         {"slack", "slack"},
                                                         {"Teams", "teams"},
                                                         {"\u3000email\n", "email"}};
  for (const auto& [given, stored] : methods) EXPECT_EQ(normalize_notification_method_for_storage(given), stored);
  for (const char* name : {"slack", "email", "custom", "webhook", "telegram", "whatsapp"})
    EXPECT_TRUE(validate_notification_method(name)) << name;
  for (const char* name : {"Slack", " slack", "teams", "discord", ""}) EXPECT_FALSE(validate_notification_method(name));

  const std::pair<std::optional<std::string>, const char*> modes[] = {
      {std::nullopt, "scan_complete"}, {"", "scan_complete"},         {"  ", "scan_complete"},
      {" InHerit ", "scan_complete"},  {"WASTE_FOUND", "waste_only"}, {"waste_only", "waste_only"}};
  for (const auto& [given, stored] : modes) EXPECT_EQ(normalize_channel_trigger_mode_for_storage(given), stored);
  EXPECT_EQ(refusal([] { normalize_channel_trigger_mode_for_storage("weekly"); }),
            "channel trigger_mode must be scan_complete or waste_only.");
}

TEST(ChannelRulesTest, Thresholds) {
  const std::pair<std::optional<double>, std::optional<double>> savings[] = {
      {std::nullopt, std::nullopt}, {0.0, std::nullopt}, {-0.0, std::nullopt}, {1e-17, std::nullopt}, {0.01, 0.01}};
  for (const auto& [given, stored] : savings) EXPECT_EQ(normalize_channel_min_savings_for_storage(given), stored);
  EXPECT_EQ(refusal([] { normalize_channel_min_savings_for_storage(-0.5); }), "channel min_savings must be >= 0.");
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(refusal([&] { normalize_channel_min_savings_for_storage(bad); }),
              "channel min_savings must be a finite number.");
  EXPECT_EQ(normalize_channel_min_findings_for_storage(0), std::nullopt);
  EXPECT_EQ(normalize_channel_min_findings_for_storage(1), 1);
  EXPECT_EQ(refusal([] { normalize_channel_min_findings_for_storage(-1); }), "channel min_findings must be >= 0.");
}

TEST(ChannelRulesTest, TheDesktopFormKeepsWhatItDoesNotNormalise) {
  const NotificationChannel given{.id = " id ",
                                  .name = "  ",
                                  .method = "Custom",
                                  .config = " x ",
                                  .is_active = false,
                                  .proxy_profile_id = " p ",
                                  .trigger_mode = "inherit",
                                  .min_savings = 0.0,
                                  .min_findings = 3};
  NotificationChannel expected = given;
  expected.method = "webhook";
  expected.trigger_mode = "scan_complete";
  expected.min_savings.reset();
  EXPECT_EQ(normalize_channel_for_save(given), expected);
  EXPECT_EQ(refusal([&] {
              auto teams = given;
              teams.method = "teams";
              normalize_channel_for_save(teams);
            }),
            "unsupported notification method.");
}

TEST(ChannelRulesTest, CreateRequests) {
  const ApiNotificationChannelCreateRequest base{.name = " Ops ", .method = " Slack ", .config = R"( {"url":"u"} )"};
  const NotificationChannel built = build_notification_channel_from_create(base);
  EXPECT_EQ(built.name, "Ops");
  EXPECT_EQ(built.method, "slack");
  EXPECT_EQ(built.config, R"({"url":"u"})");
  EXPECT_TRUE(built.is_active);
  EXPECT_EQ(built.trigger_mode, "scan_complete");
  EXPECT_EQ(built.id.size(), 36u);
  auto with = [&](auto change) {
    auto request = base;
    change(request);
    return request;
  };
  EXPECT_EQ(build_notification_channel_from_create(with([](auto& r) { r.id = " ch-9 "; })).id, "ch-9");
  EXPECT_EQ(build_notification_channel_from_create(with([](auto& r) { r.id = "  "; })).id.size(), 36u);
  const std::pair<ApiNotificationChannelCreateRequest, const char*> refused[] = {
      {with([](auto& r) {
         r.name = " ";
         r.method = "teams";
       }),
       "name, method, and config are required."},
      {with([](auto& r) { r.config = "\n"; }), "name, method, and config are required."},
      {with([](auto& r) {
         r.method = "teams";
         r.trigger_mode = "bad";
       }),
       "unsupported notification method."},
      {with([](auto& r) { r.trigger_mode = "bad"; }), "channel trigger_mode must be scan_complete or waste_only."},
      {with([](auto& r) { r.min_findings = -2; }), "channel min_findings must be >= 0."},
  };
  for (const auto& [request, text] : refused)
    EXPECT_EQ(refusal([&] { build_notification_channel_from_create(request); }), text);
  const auto decoded = json::from_text<ApiNotificationChannelCreateRequest>(
      R"({"name":"n","method":"email","config":"{}","extra":1,"min_savings":5})");
  EXPECT_EQ(decoded.min_savings, 5.0);
  EXPECT_THROW(json::from_text<ApiNotificationChannelCreateRequest>(R"({"name":"n","method":"email"})"), json::Error);
}

TEST(ChannelRulesTest, EmailRecipients) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {R"({"emails":["Ops@Example.com","ops@example.COM",5],"to":"a@b.io; c@d.io"})",
       {"Ops@Example.com", "a@b.io", "c@d.io"}},
      {R"({"emails":"x@y.io","to":["z@y.io"],"email":"w@y.io"})", {"w@y.io"}},
      {R"({"recipients":["a@b.io\r\nc@d.io, bad, @e.io"],"email_to":"A@B.IO"})", {"a@b.io", "c@d.io"}},
      {"not json", {}},
      {"[\"a@b.io\"]", {}},
  };
  for (const auto& [config, expected] : cases)
    EXPECT_EQ(parse_notification_channel_email_recipients(config), expected) << config;
}

}  // namespace
}  // namespace veydrin::notifications
