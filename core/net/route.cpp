#include "core/net/route.h"

namespace veydrin::net {
namespace {

std::string first_of(const env::Environment& env, std::string_view lower, std::string_view upper) {
  if (auto v = env.get(lower); v && !v->empty()) return *v;
  if (auto v = env.get(upper); v && !v->empty()) return *v;
  return {};
}

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// Captured by a static initialiser, before main starts any thread or changes the environment.
const SystemProxy captured_at_start = SystemProxy::from(env::Environment(env::Environment::read_process()));

}  // namespace

SystemProxy SystemProxy::from(const env::Environment& env) {
  return {first_of(env, "http_proxy", "HTTP_PROXY"), first_of(env, "https_proxy", "HTTPS_PROXY"),
          first_of(env, "all_proxy", "ALL_PROXY"), first_of(env, "no_proxy", "NO_PROXY")};
}

const SystemProxy& process_system_proxy() { return captured_at_start; }

std::optional<ProxyKind> proxy_kind(std::string_view proxy_url) {
  auto sep = proxy_url.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  auto scheme = lower_ascii(proxy_url.substr(0, sep));
  if (scheme == "http") return ProxyKind::http;
  if (scheme == "https") return ProxyKind::https;
  if (scheme == "socks5") return ProxyKind::socks5;
  if (scheme == "socks5h") return ProxyKind::socks5h;
  return std::nullopt;
}

ResolvedProxy resolve_proxy(const Route& route, std::string_view target_scheme, const SystemProxy& system) {
  switch (route.mode) {
    case Route::Mode::direct:
      return {};
    case Route::Mode::proxy:
      return {route.proxy_url, ""};
    case Route::Mode::system: {
      const std::string& chosen = target_scheme == "https" ? system.https_proxy : system.http_proxy;
      return {chosen.empty() ? system.all_proxy : chosen, system.no_proxy};
    }
  }
  return {};
}

}  // namespace veydrin::net
