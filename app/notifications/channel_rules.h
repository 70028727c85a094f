#pragma once
// The rules a notification channel passes before it is stored: the methods and their storage
// names, the trigger modes, the two thresholds, and the e-mail recipients of a channel's
// `config`. Pure functions; the desktop save and the local API's create, update and test all
// go through them. A failed rule throws ChannelRuleError with the text the user sees (the API
// answers it with status 400).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/codec.h"
#include "core/model/notification_channel.h"

namespace veydrin::notifications {

class ChannelRuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True for exactly "slack", "email", "custom", "webhook", "telegram", "whatsapp" (callers pass
// a name normalize_notification_method_for_storage has produced).
bool validate_notification_method(std::string_view method);
// Trimmed, ASCII letters lowered, "custom" stored as "webhook"; unknown names are not refused here.
std::string normalize_notification_method_for_storage(std::string_view method);
// "scan_complete" (absent, blank, "inherit") or "waste_only" ("waste_found" too).
std::string normalize_channel_trigger_mode_for_storage(const std::optional<std::string>& mode);
// Absent for absent and for values no larger than the double epsilon; refuses NaN, infinities
// and negatives.
std::optional<double> normalize_channel_min_savings_for_storage(std::optional<double> min_savings);
// Absent for absent and zero; refuses negatives.
std::optional<std::int64_t> normalize_channel_min_findings_for_storage(std::optional<std::int64_t> min_findings);

// The desktop save form: method, trigger mode and thresholds normalised; id, name, config,
// is_active and proxy_profile_id as given.
NotificationChannel normalize_channel_for_save(NotificationChannel channel);

// The local API's create body, and the channel posted to its channel test.
struct ApiNotificationChannelCreateRequest {
  std::optional<std::string> id;
  std::string name;
  std::string method;
  std::string config;
  std::optional<bool> is_active;
  std::optional<std::string> proxy_profile_id;
  std::optional<std::string> trigger_mode;
  std::optional<double> min_savings;
  std::optional<std::int64_t> min_findings;
};

// The channel a create request stands for (name, method and config trimmed and required; a
// blank id gets a new UUID; active unless it says otherwise). Stores nothing.
NotificationChannel build_notification_channel_from_create(const ApiNotificationChannelCreateRequest& request);

// The distinct recipient addresses of an e-mail channel's config, in order of first appearance
// (compared without ASCII letter case), read from `emails`, `recipients`, `email_to`, `email`
// and `to`; each text may list several split by ",", ";" or line feeds. Never fails.
std::vector<std::string> parse_notification_channel_email_recipients(std::string_view config);

constexpr auto json_record(json::Type<ApiNotificationChannelCreateRequest>) {
  using T = ApiNotificationChannelCreateRequest;
  return json::record("ApiNotificationChannelCreateRequest",
                      std::tuple{
                          json::defaulted("id", &T::id),
                          json::required("name", &T::name),
                          json::required("method", &T::method),
                          json::required("config", &T::config),
                          json::defaulted("is_active", &T::is_active),
                          json::defaulted("proxy_profile_id", &T::proxy_profile_id),
                          json::defaulted("trigger_mode", &T::trigger_mode),
                          json::defaulted("min_savings", &T::min_savings),
                          json::defaulted("min_findings", &T::min_findings),
                      });
}

}  // namespace veydrin::notifications
