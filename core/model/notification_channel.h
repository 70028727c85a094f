#pragma once
// One configured destination for scan notifications. Field for field the columns of the
// notification channel table; what `method` and `config` mean belongs to the notifier.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>

#include "core/json/codec.h"

namespace veydrin {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string method;  // "slack", "email", "webhook", "telegram", "whatsapp", ...
  std::string config;  // JSON text; its keys depend on `method`
  bool is_active = false;
  std::optional<std::string> proxy_profile_id;
  std::optional<std::string> trigger_mode;
  std::optional<double> min_savings;  // US dollars per month
  std::optional<std::int64_t> min_findings;

  bool operator==(const NotificationChannel&) const = default;
};

constexpr auto json_record(json::Type<NotificationChannel>) {
  using T = NotificationChannel;
  // The last four were added after the first version: older arrays and rows lack them.
  return json::record("NotificationChannel", std::tuple{
                                                 json::required("id", &T::id),
                                                 json::required("name", &T::name),
                                                 json::required("method", &T::method),
                                                 json::required("config", &T::config),
                                                 json::required("is_active", &T::is_active),
                                                 json::defaulted("proxy_profile_id", &T::proxy_profile_id),
                                                 json::defaulted("trigger_mode", &T::trigger_mode),
                                                 json::defaulted("min_savings", &T::min_savings),
                                                 json::defaulted("min_findings", &T::min_findings),
                                             });
}

}  // namespace veydrin
