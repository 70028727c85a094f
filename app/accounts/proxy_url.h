#pragma once
// Small pure helpers for proxy modes, per-account proxy choices and proxy URLs. Every text
// that shows, logs or audits a proxy goes through mask_proxy_url.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veydrin::accounts {

inline constexpr std::string_view kGlobalProxyChoice = "__global__";
inline constexpr std::string_view kDirectProxyChoice = "__direct__";

// "none", "system" or "custom"; anything else is "none".
std::string normalize_proxy_mode(std::string_view mode);
std::string normalize_custom_proxy_url(std::string_view url);
// "__global__", "__direct__" or a proxy profile id; absent or blank is "__direct__".
std::string normalize_account_proxy_choice(const std::optional<std::string>& choice);
std::string compose_proxy_url_from_parts(std::string_view protocol, std::string_view host, std::int64_t port,
                                         const std::optional<std::string>& username,
                                         const std::optional<std::string>& password);
// Percent-encodes every byte but ASCII letters, digits and "-._~".
std::string encode_proxy_userinfo(std::string_view text);
std::optional<std::string> proxy_scheme_from_url(std::string_view url);
// Scheme, host and port only: never user names, passwords, paths or queries.
std::string mask_proxy_url(std::string_view url);
std::string proxy_endpoint_display(std::string_view mode, std::string_view url);
std::optional<std::string> extract_aws_region_hint(std::string_view credentials);

}  // namespace veydrin::accounts
