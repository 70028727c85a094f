/*
 * Works out the address a channel test should probe and splits it into a displayable origin or a
 * host and port. Text that cannot be used gives an empty result or a placeholder rather than an
 * exception.
 */
#include "app/notifications/probe_targets.h"

#include "core/json/value.h"
#include "core/net/url_parts.h"
#include "core/notify/notify_transport.h"
#include "core/text/utf8.h"

namespace veydrin::notifications {

std::optional<std::string> extract_notification_probe_url(const NotificationChannel& channel) {
  // These origins come from the transport settings, so the probe follows them if they are changed;
  // the channel's config is not read.
  if (channel.method == "telegram") return notify::notify_transport().telegram_origin;
  if (channel.method == "whatsapp") return notify::notify_transport().whatsapp_origin;
  try {
    const json::Value config = json::parse(channel.config);
    if (!config.is_object()) return std::nullopt;
    const auto url = config.find("url");
    if (url == config.end() || !url->is_string()) return std::nullopt;
    const std::string_view trimmed = text::trim(url->get_ref<const std::string&>());
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string render_probe_origin(std::string_view url) {
  const auto parts = net::parse_url_parts(url);
  // Text that is not a URL is not shown: it may be a mistyped webhook address with its token.
  if (!parts) return "(invalid URL)";
  std::string origin = parts->scheme + "://";
  if (parts->host.empty()) {
    origin += "-";
  } else if (parts->host.find(':') != std::string::npos) {
    origin += "[" + parts->host + "]";
  } else {
    origin += parts->host;
  }
  if (parts->port && parts->port != net::default_port(parts->scheme)) origin += ":" + std::to_string(*parts->port);
  return origin;
}

std::optional<std::pair<std::string, std::uint16_t>> extract_probe_host_port(std::string_view url) {
  const auto parts = net::parse_url_parts(url);
  if (!parts || parts->host.empty()) return std::nullopt;
  const int port = parts->port.value_or(net::default_port(parts->scheme).value_or(443));
  return std::pair{parts->host, static_cast<std::uint16_t>(port)};
}

}  // namespace veydrin::notifications
