#include "core/notify/channel_senders.h"

#include <tuple>

#include "core/json/codec.h"
#include "core/json/number_format.h"
#include "core/net/http_client.h"
#include "core/net/url.h"
#include "core/notify/notify_transport.h"
#include "core/text/utf8.h"

namespace veydrin::notify {
namespace {

// The members of a channel's `config` that senders read; others are ignored.
struct ChannelConfig {
  std::optional<std::string> url, token, chat_id, phone_id, to_phone;
};
struct TextMessage {  // Slack and Teams
  std::string text;
};
struct DiscordMessage {
  std::string content;
};
struct WebhookMessage {
  std::string message;
};
struct TelegramMessage {
  std::string chat_id, text, parse_mode;
};
struct WhatsAppText {
  std::string body;
};
struct WhatsAppMessage {
  std::string messaging_product, to, type;
  WhatsAppText text;
};

constexpr auto json_record(json::Type<ChannelConfig>) {
  return json::record("ChannelConfig", std::tuple{
                                           json::defaulted("url", &ChannelConfig::url),
                                           json::defaulted("token", &ChannelConfig::token),
                                           json::defaulted("chat_id", &ChannelConfig::chat_id),
                                           json::defaulted("phone_id", &ChannelConfig::phone_id),
                                           json::defaulted("to_phone", &ChannelConfig::to_phone),
                                       });
}

constexpr auto json_record(json::Type<TextMessage>) {
  return json::record("SlackMessage", std::tuple{json::required("text", &TextMessage::text)});
}

constexpr auto json_record(json::Type<DiscordMessage>) {
  return json::record("DiscordMessage", std::tuple{json::required("content", &DiscordMessage::content)});
}

constexpr auto json_record(json::Type<WebhookMessage>) {
  return json::record("WebhookMessage", std::tuple{json::required("message", &WebhookMessage::message)});
}

constexpr auto json_record(json::Type<TelegramMessage>) {
  return json::record("TelegramMessage", std::tuple{json::required("chat_id", &TelegramMessage::chat_id),
                                                    json::required("text", &TelegramMessage::text),
                                                    json::required("parse_mode", &TelegramMessage::parse_mode)});
}

constexpr auto json_record(json::Type<WhatsAppText>) {
  return json::record("WhatsAppText", std::tuple{json::required("body", &WhatsAppText::body)});
}

constexpr auto json_record(json::Type<WhatsAppMessage>) {
  return json::record(
      "WhatsAppMessage",
      std::tuple{json::required("messaging_product", &WhatsAppMessage::messaging_product),
                 json::required("to", &WhatsAppMessage::to), json::required("type", &WhatsAppMessage::type),
                 json::required("text", &WhatsAppMessage::text)});
}

// A token or id placed in a path stays one segment: it can change neither the path nor the host.
std::string path_segment(std::string_view value) {
  std::string encoded = net::percent_encode(value);
  std::string out;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded.compare(i, 3, "%3A") == 0) {
      out += ':';
      i += 2;
    } else {
      out += encoded[i];
    }
  }
  return out;
}

// `secret_in_url`: the address itself holds a token (Telegram's bot path), so it goes over
// plain http only to a loopback address, like the Authorization header does.
net::Response post_json(std::string url, std::string body, net::Headers extra, const net::Route& route,
                        bool secret_in_url = false) {
  const NotifyTransport transport = notify_transport();
  net::Request request;
  request.method = "POST";
  request.url = std::move(url);
  request.headers = {{"Content-Type", "application/json"}};
  for (auto& header : extra) request.headers.push_back(std::move(header));
  request.body = std::move(body);
  request.carries_secret = secret_in_url;
  request.route = route;
  request.limits.connect = transport.send_limits.connect;
  request.limits.total = transport.send_limits.total;
  request.max_answer_bytes = 64u << 10;  // the body is never read
  try {
    return net::HttpClient(net::ClientOptions{transport.extra_ca_file}).send(request);
  } catch (const net::Error& failure) {
    throw NotifyError(failure.what());
  }
}

}  // namespace

std::string require_non_empty(const std::optional<std::string>& value, std::string_view key) {
  if (value) {
    std::string_view trimmed = text::trim(*value);
    if (!trimmed.empty()) return std::string(trimmed);
  }
  throw NotifyError("Missing required field: " + std::string(key));
}

std::uint16_t ensure_http_success(long status) {
  if (status >= 200 && status <= 299) return static_cast<std::uint16_t>(status);
  throw NotifyError("Notification request failed with HTTP " + std::to_string(status));
}

std::uint16_t send_notification_with_proxy(const NotificationChannel& channel, std::string_view message,
                                           const net::Route& route) {
  ChannelConfig config;
  try {
    config = json::from_text<ChannelConfig>(channel.config);
  } catch (const json::Error& failure) {
    throw NotifyError(failure.what());
  }
  const std::string& method = channel.method;
  std::string text(message);
  if (method == "slack" || method == "teams") {
    return ensure_http_success(
        post_json(require_non_empty(config.url, "url"), json::to_json(TextMessage{text}), {}, route).status);
  }
  if (method == "discord") {
    return ensure_http_success(
        post_json(require_non_empty(config.url, "url"), json::to_json(DiscordMessage{text}), {}, route).status);
  }
  if (method == "webhook") {
    return ensure_http_success(
        post_json(require_non_empty(config.url, "url"), json::to_json(WebhookMessage{text}), {}, route).status);
  }
  if (method == "telegram") {
    const std::string token = require_non_empty(config.token, "token");
    const std::string chat_id = require_non_empty(config.chat_id, "chat_id");
    const std::string url = notify_transport().telegram_origin + "/bot" + path_segment(token) + "/sendMessage";
    return ensure_http_success(
        post_json(url, json::to_json(TelegramMessage{chat_id, text, "Markdown"}), {}, route, true).status);
  }
  if (method == "whatsapp") {
    const std::string token = require_non_empty(config.token, "token");
    const std::string phone_id = require_non_empty(config.phone_id, "phone_id");
    const std::string to_phone = require_non_empty(config.to_phone, "to_phone");
    const std::string url = notify_transport().whatsapp_origin + "/v17.0/" + path_segment(phone_id) + "/messages";
    const WhatsAppMessage body{"whatsapp", to_phone, "text", WhatsAppText{text}};
    return ensure_http_success(
        post_json(url, json::to_json(body), {{"Authorization", "Bearer " + token}}, route).status);
  }
  throw NotifyError("Unsupported notification method: " + method);
}

std::string waste_summary_text(std::uint64_t findings, std::string_view currency_symbol, double savings) {
  std::string text = "\xF0\x9F\x9A\xA8 *Veydrin Found!* \n\nVeydrin detected *";
  text += std::to_string(findings);
  text += "* idle resources with a potential savings of *";
  text += currency_symbol;
  text += json::format_fixed(savings, 2);
  text += "/mo*.\n\nPlease open the app to review and cleanup.";
  return text;
}

void send_slack_notification(const std::string& webhook_url, std::uint64_t findings, std::string_view currency_symbol,
                             double savings, const net::Route& route) {
  const std::string body = json::to_json(TextMessage{waste_summary_text(findings, currency_symbol, savings)});
  ensure_http_success(post_json(webhook_url, body, {}, route).status);
}

std::uint16_t probe_notification_target(const std::string& probe_url, const net::Route& route) {
  const NotifyTransport transport = notify_transport();
  net::Request request;
  request.method = "HEAD";
  request.url = probe_url;
  request.route = route;
  request.limits.connect = transport.probe_limits.connect;
  request.limits.total = transport.probe_limits.total;
  try {
    return static_cast<std::uint16_t>(
        net::HttpClient(net::ClientOptions{transport.extra_ca_file}).send(request).status);
  } catch (const net::Error& failure) {
    if (failure.kind() == net::ErrorKind::construction &&
        std::string_view(failure.what()).find("proxy") != std::string_view::npos)
      throw NotifyError(std::string("Invalid proxy configuration for probe: ") + failure.what());
    throw NotifyError(failure.what());
  }
}

}  // namespace veydrin::notify
