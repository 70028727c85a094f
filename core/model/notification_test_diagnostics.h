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

}  // namespace veydrin

template <>
struct veydrin::json::Record<veydrin::NotificationTestDiagnostics> {
  using T = NotificationTestDiagnostics;
  static constexpr std::string_view name = "NotificationTestDiagnostics";
  static constexpr auto fields = std::tuple{
      required("ok", &T::ok),
      required("channel_name", &T::channel_name),
      required("channel_method", &T::channel_method),
      required("app_version", &T::app_version),
      required("proxy_mode", &T::proxy_mode),
      optional("proxy_profile_id", &T::proxy_profile_id),
      optional("proxy_scheme", &T::proxy_scheme),
      optional("proxy_url_masked", &T::proxy_url_masked),
      required("stage", &T::stage),
      required("reason_code", &T::reason_code),
      required("message", &T::message),
      optional("http_status", &T::http_status),
      required("duration_ms", &T::duration_ms),
      required("tested_at", &T::tested_at),
      required("trace", &T::trace),
  };
};
