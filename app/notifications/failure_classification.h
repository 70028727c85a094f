#pragma once
// What a failed notification attempt means for the user: where it failed, a machine-readable
// reason, the HTTP status when the error names one, and one fixed sentence of advice.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veydrin::notifications {

struct NotificationFailureClassification {
  std::string stage;
  std::string reason_code;
  std::optional<std::uint16_t> http_status;
  std::string message;

  bool operator==(const NotificationFailureClassification&) const = default;
};

// The first matching row wins: configuration texts, then an HTTP status found after "http " or
// "status ", then time-outs, DNS, refusals, TLS end-of-file, proxy, TLS and JSON texts, non-English
// texts, and a plain send failure. Only the exact proxy mode "custom" changes the result.
NotificationFailureClassification classify_notification_test_failure(std::string_view error_text,
                                                                     std::string_view proxy_mode);

}  // namespace veydrin::notifications
