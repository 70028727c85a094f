#include "app/accounts/proxy_url.h"

#include "core/json/value.h"
#include "core/text/utf8.h"

namespace veydrin::accounts {

std::string normalize_proxy_mode(std::string_view mode) {
  std::string m = text::to_lower_unicode(text::trim(mode));
  return (m == "none" || m == "custom" || m == "system") ? m : "none";
}

std::string normalize_custom_proxy_url(std::string_view url) { return std::string(text::trim(url)); }

std::string normalize_account_proxy_choice(const std::optional<std::string>& choice) {
  auto trimmed = choice ? text::trim(*choice) : std::string_view{};
  return trimmed.empty() ? std::string(kDirectProxyChoice) : std::string(trimmed);
}

std::string encode_proxy_userinfo(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~';
    if (plain) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

std::string compose_proxy_url_from_parts(std::string_view protocol, std::string_view host, std::int64_t port,
                                         const std::optional<std::string>& username,
                                         const std::optional<std::string>& password) {
  std::string host_part(host);
  if (host.find(':') != std::string_view::npos && !host.starts_with('[') && !host.ends_with(']'))
    host_part = "[" + host_part + "]";
  auto user = username ? text::trim(*username) : std::string_view{};
  std::string authority = host_part + ":" + std::to_string(port);
  if (user.empty()) return std::string(protocol) + "://" + authority;
  std::string userinfo = encode_proxy_userinfo(user);
  auto pass = password ? text::trim(*password) : std::string_view{};
  if (!pass.empty()) userinfo += ":" + encode_proxy_userinfo(pass);
  return std::string(protocol) + "://" + userinfo + "@" + authority;
}

std::optional<std::string> proxy_scheme_from_url(std::string_view url) {
  url = text::trim(url);
  if (url.empty()) return std::nullopt;
  auto sep = url.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  std::string scheme(url.substr(0, sep));
  for (char& c : scheme)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return scheme;
}

namespace {

// What is left of an address once user information and any path are gone.
std::string_view host_part(std::string_view rest) {
  auto at = rest.rfind('@');
  if (at != std::string_view::npos) rest = rest.substr(at + 1);
  return text::trim(rest.substr(0, rest.find('/')));
}

}  // namespace

std::string mask_proxy_url(std::string_view url) {
  url = text::trim(url);
  if (url.empty()) return "";
  auto sep = url.find("://");
  if (sep != std::string_view::npos) {
    auto host = host_part(url.substr(sep + 3));
    return std::string(url.substr(0, sep)) + "://" + (host.empty() ? "***" : std::string(host));
  }
  auto host = host_part(url);
  return host.empty() ? "***" : std::string(host);
}

std::string proxy_endpoint_display(std::string_view mode, std::string_view url) {
  if (mode == "custom" && !text::is_blank(url)) return mask_proxy_url(url);
  return "-";
}

std::optional<std::string> extract_aws_region_hint(std::string_view credentials) {
  json::Value value;
  try {
    value = json::parse(credentials);
  } catch (const json::Error&) {
    return std::nullopt;
  }
  if (!value.is_object()) return std::nullopt;
  for (const char* key : {"region", "aws_region", "region_id"}) {
    auto it = value.find(key);
    if (it == value.end() || !it->is_string()) continue;
    auto trimmed = text::trim(it->get_ref<const std::string&>());
    if (!trimmed.empty()) return std::string(trimmed);
  }
  return std::nullopt;
}

}  // namespace veydrin::accounts
