/*
 * Sorts a free-form error text into a stage, a reason code and a sentence of advice by searching
 * it for known phrases. The text is lowercased once and run through a fixed sequence of tests,
 * from specific phrases to general words. Because the first hit returns, the order is part of the
 * behaviour: moving a test can change the result for texts that contain several phrases. An HTTP
 * status found in the text is handed to by_status, the one place that fills in http_status.
 */
#include "app/notifications/failure_classification.h"

#include <initializer_list>

#include "core/text/utf8.h"

namespace veydrin::notifications {
namespace {

// Plain substring search that respects case, so the words have to be lowercase to match the
// lowered text. A word also matches inside a longer one.
bool contains_any(std::string_view text, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words)
    if (text.find(word) != std::string_view::npos) return true;
  return false;
}

// Three digits after the first `marker`, non-digits skipped; nothing for fewer.
std::optional<std::uint16_t> status_after(std::string_view text, std::string_view marker) {
  // Only the first marker is looked at, but the skip after it has no limit. "status code: 503"
  // with the marker "status " passes over "code: " and gives 503.
  const auto at = text.find(marker);
  if (at == std::string_view::npos) return std::nullopt;
  std::size_t i = at + marker.size();
  while (i < text.size() && !(text[i] >= '0' && text[i] <= '9')) ++i;
  int value = 0;
  std::size_t digits = 0;
  // Stops after three digits even if more follow: "http 4291" reads 4, 42, 429 and ignores the 1.
  // "http 42" ends with two digits and gives nothing.
  while (i < text.size() && digits < 3 && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    ++i;
    ++digits;
  }
  if (digits != 3) return std::nullopt;
  // Three digits give at most 999, so the narrowing cannot lose anything.
  return static_cast<std::uint16_t>(value);
}

// Every row carries the status it was chosen by. Codes without a case of their own fall to the
// default, where 502 becomes target_server_error and 418 becomes target_http_error.
NotificationFailureClassification by_status(std::uint16_t status) {
  auto row = [&](const char* stage, const char* reason, const char* message) {
    return NotificationFailureClassification{stage, reason, status, message};
  };
  switch (status) {
    case 400:
      return row("target_http", "target_bad_request",
                 "Remote endpoint rejected the payload (HTTP 400). Verify channel formatting.");
    case 401:
      return row("target_auth", "target_unauthorized",
                 "Authentication failed (HTTP 401). Verify tokens, bot keys, or webhook credentials.");
    case 403:
      return row("target_auth", "target_forbidden",
                 "Permission denied (HTTP 403). Verify channel permissions and token scopes.");
    case 404:
      return row("target_http", "target_not_found", "Endpoint not found (HTTP 404). Verify webhook or API URL.");
    // The one status blamed on the proxy rather than on the target.
    case 407:
      return row("proxy_auth", "proxy_auth_required",
                 "Proxy authentication failed (HTTP 407). Verify proxy credentials.");
    case 429:
      return row("target_http", "target_rate_limited",
                 "Remote service rate-limited this request (HTTP 429). Retry later.");
    default:
      if (status >= 500 && status <= 599)
        return row("target_http", "target_server_error",
                   "Remote notification service is unavailable (5xx). Retry later.");
      return row("target_http", "target_http_error",
                 "Remote endpoint returned an HTTP error. Check endpoint settings and credentials.");
  }
}

}  // namespace

NotificationFailureClassification classify_notification_test_failure(std::string_view error_text,
                                                                     std::string_view proxy_mode) {
  // Two forms of the text are kept: the lowered one for matching, and the trimmed one, with its
  // case intact, for the fallback message.
  const std::string_view trimmed = text::trim(error_text);
  const std::string lower = text::to_lower_unicode(trimmed);
  const bool custom = proxy_mode == "custom";
  // Rows built here have no HTTP status, even if the text holds a number that was not recognised
  // as one.
  auto row = [](const char* stage, const char* reason, std::string message) {
    return NotificationFailureClassification{stage, reason, std::nullopt, std::move(message)};
  };

  if (contains_any(lower, {"missing required field"}))
    return row("config_validate", "config_missing_field",
               "Channel configuration is incomplete. Verify required notification fields.");
  if (contains_any(lower, {"unsupported notification method"}))
    return row("config_validate", "unsupported_method",
               "Unsupported notification method. Recreate the channel with a supported method.");
  // Has to come before the general "proxy" test further down, which would otherwise report a
  // malformed proxy URL as a failed connection.
  if (contains_any(lower, {"invalid proxy url", "proxy url is missing"}))
    return row("proxy_validate", "proxy_invalid_url", "Proxy URL is invalid. Verify scheme, host, and port.");
  if (contains_any(lower, {"invalid url", "relative url"}))
    return row("config_validate", "channel_invalid_url", "Channel endpoint URL is invalid. Provide a full HTTPS URL.");
  // A status outranks the wording around it: "HTTP 504 gateway timeout" becomes
  // target_server_error, not network_timeout. The "status " marker is tried only when "http " gave
  // no three-digit number.
  if (auto status = status_after(lower, "http ")) return by_status(*status);
  if (auto status = status_after(lower, "status ")) return by_status(*status);
  if (contains_any(lower, {"timed out", "timeout"})) {
    // With a custom proxy, "socks connect timed out" is placed at proxy_tunnel. In any other mode
    // the same text is placed at target_connect. The reason code is network_timeout in all three
    // rows, so only the stage and the advice differ.
    if (custom && contains_any(lower, {"proxy", "socks", "tunnel"}))
      return row("proxy_tunnel", "network_timeout",
                 "Network timeout occurred while establishing the proxy tunnel. Verify proxy protocol, credentials, "
                 "and outbound HTTPS access.");
    // The advice calls the proxy reachable. In the channel test a custom proxy with a URL has
    // passed its precheck before a request can time out.
    if (custom)
      return row("target_connect", "network_timeout",
                 "Proxy endpoint is reachable, but the request timed out before the remote notification endpoint "
                 "responded. Verify proxy relay policy, DNS mode, and outbound HTTPS access to the target API.");
    return row("target_connect", "network_timeout", "Network timeout occurred. Verify remote endpoint reachability.");
  }
  if (contains_any(lower, {"dns", "lookup", "name or service not known", "could not resolve"}))
    return row("target_dns", "dns_resolution_failed",
               "Failed to resolve endpoint hostname. Check DNS, proxy, and endpoint URL.");
  // The text does not say who refused, so the mode decides: with a custom proxy the refusal is put
  // down to the proxy.
  if (contains_any(lower, {"connection refused"}))
    return row(custom ? "proxy_connect" : "target_connect", "connection_refused",
               "Connection was refused. Verify endpoint host/port and firewall policy.");
  // Two wordings count as a TLS end-of-file: "unexpected eof" together with "handshake", or "eof"
  // together with "tls" or "ssl". A JSON error such as "eof while parsing a value" has neither
  // pair and goes on to the config test below.
  const bool tls_eof = (contains_any(lower, {"unexpected eof"}) && contains_any(lower, {"handshake"})) ||
                       (contains_any(lower, {"eof"}) && contains_any(lower, {"tls", "ssl"}));
  if (tls_eof && custom)
    return row("proxy_tunnel", "proxy_tls_eof",
               "Proxy tunnel closed during TLS handshake (unexpected EOF). Verify proxy endpoint/auth and outbound "
               "access to the notification API.");
  if (tls_eof)
    return row("target_tls", "tls_eof_handshake",
               "TLS handshake terminated unexpectedly (EOF). Verify endpoint reachability, certificates, and network "
               "middleboxes.");
  // Reached only when nothing more specific matched. It applies in every mode, not just "custom".
  if (contains_any(lower, {"proxy", "tunnel"}))
    return row("proxy_connect", "proxy_connect_failed",
               "Failed to establish proxy tunnel. Verify proxy endpoint and credentials.");
  // Comes after the end-of-file rows, which also match on "tls" and "ssl" and would never be
  // reached if this stood first.
  if (contains_any(lower, {"certificate", "tls", "ssl"}))
    return row("target_tls", "tls_handshake_failed",
               "TLS handshake failed. Verify certificate chain, hostname, and TLS interception settings.");
  if (contains_any(lower, {"expected value", "eof while parsing", "invalid type"}))
    return row("config_validate", "config_parse_error",
               "Channel configuration format is invalid. Reopen the channel and save again.");
  // Any byte from 0x80 up means a character outside ASCII, so a single accented letter is enough:
  // "é" is 0xC3 0xA9 in UTF-8. The loop variable is unsigned because plain char may be signed, and
  // the comparison would then never hold.
  for (unsigned char c : trimmed)
    if (c >= 0x80)
      return row("target_response", "non_english_error",
                 "Remote service returned a non-English error response. Verify credentials and endpoint settings.");
  // The only row that passes the original text on to the user; the others use fixed sentences.
  return row("target_send", "send_failed", "Notification send failed: " + std::string(trimmed));
}

}  // namespace veydrin::notifications
