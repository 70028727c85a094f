#include "app/notifications/webhook_delivery.h"

#include "core/net/crypto.h"
#include "core/text/utf8.h"

namespace veydrin::notifications {

std::optional<std::string> sign_webhook_payload(std::string_view secret, std::int64_t timestamp,
                                                std::string_view body) {
  if (text::trim(secret).empty()) return std::nullopt;
  std::string signed_text = std::to_string(timestamp);
  signed_text += '.';
  signed_text += body;
  return "sha256=" + net::hex(net::hmac_sha256(secret, signed_text));
}

net::Response deliver_webhook(const net::HttpClient& client, const net::Route& route, const std::string& url,
                              const std::optional<std::string>& secret, const WebhookEvent& event,
                              std::chrono::milliseconds time_limit) {
  net::Request request;
  request.method = "POST";
  request.url = url;
  request.route = route;
  request.limits.total = time_limit;
  request.limits.connect = std::min(request.limits.connect, time_limit);
  request.body = event.body;
  request.headers = {{"Content-Type", "application/json"},
                     {"X-VDN-Event", event.event},
                     {"X-VDN-Timestamp", std::to_string(event.timestamp)}};
  if (secret) {
    if (auto signature = sign_webhook_payload(*secret, event.timestamp, event.body)) {
      request.headers.push_back({"X-VDN-Signature", std::move(*signature)});
    }
  }
  return client.send(request);
}

}  // namespace veydrin::notifications
