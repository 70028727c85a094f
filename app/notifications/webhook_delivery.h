#pragma once
// One signed event POSTed to a webhook receiver: the API's test delivery and the deliveries
// after scan jobs send the same headers and the same signature.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/net/http_client.h"

namespace veydrin::notifications {

inline constexpr std::chrono::milliseconds webhook_time_limit{8'000};

// "sha256=" and the lower-case hex HMAC-SHA256 of "{timestamp}.{body}" keyed with the secret
// as given; nothing when the secret is blank.
std::optional<std::string> sign_webhook_payload(std::string_view secret, std::int64_t timestamp, std::string_view body);

struct WebhookEvent {
  std::string event;  // the X-VDN-Event value
  std::int64_t timestamp = 0;
  std::string body;  // compact JSON text, sent and signed byte for byte
};

// POSTs the event with Content-Type, X-VDN-Event, X-VDN-Timestamp and, with a secret,
// X-VDN-Signature; redirects are not followed. Throws net::Error on a transport failure (its
// text never carries the URL); any HTTP status is an answer.
net::Response deliver_webhook(const net::HttpClient& client, const net::Route& route, const std::string& url,
                              const std::optional<std::string>& secret, const WebhookEvent& event,
                              std::chrono::milliseconds time_limit = webhook_time_limit);

}  // namespace veydrin::notifications
