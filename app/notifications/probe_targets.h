#pragma once
// Which endpoint a channel test probes, and how it is shown: the origin only, never the path,
// query or credentials (a webhook URL is itself a secret).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/model/notification_channel.h"

namespace veydrin::notifications {

// The Telegram or WhatsApp service origin for those methods; else the config's trimmed "url"
// text, when there is one.
std::optional<std::string> extract_notification_probe_url(const NotificationChannel& channel);
// "{scheme}://{host}{:port}", the port only when explicit and not the scheme's default;
// "(invalid URL)" for a text that is not an absolute URL.
std::string render_probe_origin(std::string_view url);
// The host and port a probe connects to: the explicit port, else the scheme's default, else 443.
std::optional<std::pair<std::string, std::uint16_t>> extract_probe_host_port(std::string_view url);

}  // namespace veydrin::notifications
