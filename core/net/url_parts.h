#pragma once
// The parts of any absolute URL, as the URL standard's parser finds them: enough to show an
// origin, to reach a proxy or a probe target, or to read a proxy's user name. Unlike parse_url
// (http and https only, for requests) it takes every scheme and keeps the user info.
#include <optional>
#include <string>
#include <string_view>

namespace veydrin::net {

struct UrlParts {
  std::string scheme;    // lower case
  std::string userinfo;  // as written, percent escapes kept; empty when none
  std::string host;      // lower case, IPv6 literals without brackets; empty when none
  std::optional<int> port;
};

// Nothing when the text has no valid scheme, a bad port, or no host where the scheme needs one
// (http, https, ws, wss, ftp, file).
std::optional<UrlParts> parse_url_parts(std::string_view text);

// 80 for http and ws, 443 for https and wss, 21 for ftp; nothing for other schemes.
std::optional<int> default_port(std::string_view scheme);

}  // namespace veydrin::net
