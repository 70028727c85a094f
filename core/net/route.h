#pragma once
// Which way a request leaves the machine: straight out, through one proxy, or through the proxy
// variables as they stood when the process started. Every HTTP call names its route; nothing
// reads the proxy variables at transfer time.
#include <optional>
#include <string>
#include <string_view>

#include "core/env/environment.h"
#include "core/net/url.h"

namespace veydrin::net {

enum class ProxyKind { http, https, socks5, socks5h };

struct Route {
  enum class Mode { direct, proxy, system };
  Mode mode = Mode::direct;
  std::string proxy_url;  // Mode::proxy only: "http://", "https://", "socks5://" or "socks5h://" URL

  static Route direct() { return {}; }
  static Route via(std::string proxy_url) { return {Mode::proxy, std::move(proxy_url)}; }
  static Route system() { return {Mode::system, {}}; }
};

// The proxy variables of one moment (lower-case names win over upper-case ones, as curl reads them).
struct SystemProxy {
  std::string http_proxy, https_proxy, all_proxy, no_proxy;

  static SystemProxy from(const env::Environment& env);
  bool operator==(const SystemProxy&) const = default;
};

// The proxy variables of this process as they stood at start-up, captured once.
const SystemProxy& process_system_proxy();

// The kind given by a proxy URL's scheme (case-insensitive); nullopt for any other scheme.
std::optional<ProxyKind> proxy_kind(std::string_view proxy_url);

// What libcurl is told for one request: the proxy ("" = none) and the hosts that bypass it.
struct ResolvedProxy {
  std::string proxy;
  std::string no_proxy;
  bool operator==(const ResolvedProxy&) const = default;
};
ResolvedProxy resolve_proxy(const Route& route, std::string_view target_scheme, const SystemProxy& system);

}  // namespace veydrin::net
