#include "app/jobs/connectivity_failure.h"

#include <string.h>

#include <initializer_list>

#include "core/text/utf8.h"

namespace veydrin::jobs {
namespace {

// glibc's memmem skips ahead on short needles; find() stops at every match of the first byte,
// and error texts are full of blanks and common letters.
bool contains(const std::string& text, std::string_view fragment) {
  return ::memmem(text.data(), text.size(), fragment.data(), fragment.size()) != nullptr;
}

bool contains_any(const std::string& text, std::initializer_list<std::string_view> fragments) {
  for (auto f : fragments)
    if (contains(text, f)) return true;
  return false;
}

bool contains_any(const std::string& text, std::span<const std::string_view> fragments) {
  for (auto f : fragments)
    if (contains(text, f)) return true;
  return false;
}

bool contains_both(const std::string& text, std::string_view a, std::string_view b) {
  return contains(text, a) && contains(text, b);
}

}  // namespace

ConnectivityFailure classify_cloud_connectivity_failure(std::string_view error, std::string_view proxy_mode) {
  auto trimmed = text::trim(error);
  std::string l = text::to_lower_unicode(trimmed);
  bool custom = proxy_mode == "custom";
  for (const ProviderAuthRow& row : kProviderAuthRows)
    if (contains_any(l, row.fragments)) return {"provider_auth", std::string(row.reason_code), std::string(row.hint)};
  if (contains_any(l, {"timed out", "timeout", "连接超时", "连接尝试失败"}))
    return {custom ? "proxy_connect" : "target_connect", "network_timeout",
            "Network timeout occurred before the provider responded. Verify proxy and outbound connectivity."};
  if (contains_any(
          l, {"dns", "lookup", "name or service not known", "could not resolve", "找不到主机", "无法解析", "名称解析"}))
    return {"target_dns", "dns_resolution_failed",
            "Failed to resolve provider endpoint hostname. Check DNS and proxy routing."};
  if (contains_any(l, {"connection refused", "actively refused", "积极拒绝", "目标计算机积极拒绝"}))
    return {custom ? "proxy_connect" : "target_connect", "connection_refused",
            "Connection was refused. Verify proxy endpoint or outbound firewall policy."};
  if (contains_both(l, "unexpected eof", "handshake") || contains_both(l, "eof", "tls") ||
      contains_both(l, "eof", "ssl")) {
    if (custom)
      return {"proxy_tunnel", "proxy_tls_eof",
              "Proxy tunnel closed during TLS handshake (unexpected EOF). Verify proxy endpoint, authentication, and "
              "outbound HTTPS access."};
    return {
        "target_tls", "tls_eof_handshake",
        "TLS handshake ended unexpectedly (EOF). Verify network middleboxes and certificate interception settings."};
  }
  if (contains_any(l, {"certificate", "tls", "ssl"}))
    return {custom ? "proxy_tunnel" : "target_tls", "tls_handshake_failed",
            "TLS handshake failed. Verify certificate trust chain and TLS interception policy."};
  if (contains_any(l, {"proxy", "tunnel"}))
    return {"proxy_connect", "proxy_connect_failed",
            "Failed to establish proxy tunnel. Verify proxy URL, credentials, and reachability."};
  if (contains_any(l, {"dispatch failure"}))
    return {custom ? "proxy_tunnel" : "target_connect", "dispatch_failure",
            "HTTP request dispatch failed before receiving a provider response. Verify proxy route, DNS, and outbound "
            "HTTPS access."};
  return {"provider_request", "request_failed", "Provider request failed: " + std::string(trimmed)};
}

}  // namespace veydrin::jobs
