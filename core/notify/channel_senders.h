#pragma once
// Delivery of one finished text message to one destination: a Slack, Teams or Discord incoming
// webhook, a generic webhook, a Telegram chat or a WhatsApp number. Every call names its route
// and takes the transport's limits; no redirect is followed, so a token never reaches another
// host. Failures throw NotifyError whose text never holds the request URL (webhook URLs and the
// Telegram path are credentials) and keeps the words the failure classification reads.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/model/notification_channel.h"
#include "core/net/route.h"

namespace veydrin::notify {

class NotifyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sends `message` by the channel's `method` (exact: slack, teams, discord, webhook, telegram,
// whatsapp) and `config`; answers the 2xx status. The order of refusals: unreadable config,
// unknown method, the first missing field, transport failure, non-2xx status.
std::uint16_t send_notification_with_proxy(const NotificationChannel& channel, std::string_view message,
                                           const net::Route& route);

// The older single Slack webhook: posts the waste summary to `webhook_url` as given. A non-2xx
// answer fails like the channel senders (it was not delivered).
void send_slack_notification(const std::string& webhook_url, std::uint64_t findings, std::string_view currency_symbol,
                             double savings, const net::Route& route);

// The summary of a scan that found savings, amounts in the display currency.
std::string waste_summary_text(std::uint64_t findings, std::string_view currency_symbol, double savings);

// The trimmed value, or NotifyError "Missing required field: {key}".
std::string require_non_empty(const std::optional<std::string>& value, std::string_view key);
// The status when it is 200 to 299, else NotifyError "Notification request failed with HTTP {}".
std::uint16_t ensure_http_success(long status);

// A HEAD request to the probe URL, path and query included; any answer gives its status, the
// body is never read. Failures throw NotifyError without the URL.
std::uint16_t probe_notification_target(const std::string& probe_url, const net::Route& route);

}  // namespace veydrin::notify
