#pragma once
// The outcome of one notification channel test, step by step. Proxy addresses in it are already
// masked and targets shown only as their origin: it may be shown, logged and audited whole.
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/json/codec.h"

namespace veydrin {

struct NotificationTestDiagnostics {
  bool ok = false;
  std::string channel_name;
  std::string channel_method;
  std::string app_version;
  std::string proxy_mode;
  std::optional<std::string> proxy_profile_id;
  std::optional<std::string> proxy_scheme;
  std::optional<std::string> proxy_url_masked;
  std::string stage;
  std::string reason_code;
  std::string message;
  std::optional<std::uint16_t> http_status;
  std::uint64_t duration_ms = 0;
  std::int64_t tested_at = 0;      // Unix seconds at the start of the test
  std::vector<std::string> trace;  // "{ms} ms | {step}", oldest first

  bool operator==(const NotificationTestDiagnostics&) const = default;
};

constexpr auto json_record(json::Type<NotificationTestDiagnostics>) {
  using T = NotificationTestDiagnostics;
  return json::record("NotificationTestDiagnostics", std::tuple{
                                                         json::required("ok", &T::ok),
                                                         json::required("channel_name", &T::channel_name),
                                                         json::required("channel_method", &T::channel_method),
                                                         json::required("app_version", &T::app_version),
                                                         json::required("proxy_mode", &T::proxy_mode),
                                                         json::optional("proxy_profile_id", &T::proxy_profile_id),
                                                         json::optional("proxy_scheme", &T::proxy_scheme),
                                                         json::optional("proxy_url_masked", &T::proxy_url_masked),
                                                         json::required("stage", &T::stage),
                                                         json::required("reason_code", &T::reason_code),
                                                         json::required("message", &T::message),
                                                         json::optional("http_status", &T::http_status),
                                                         json::required("duration_ms", &T::duration_ms),
                                                         json::required("tested_at", &T::tested_at),
                                                         json::required("trace", &T::trace),
                                                     });
}

}  // namespace veydrin
