#pragma once
// One short-lived SOCKS5 handshake (RFC 1928, user name and password by RFC 1929) that shows
// whether a proxy lets the program through to a host and port. Nothing is sent through the
// tunnel. The TCP connect and the whole handshake after it each have a time limit (the
// transport's), so a silent proxy cannot hold the caller.
#include <cstdint>
#include <string>
#include <string_view>

namespace veydrin::notify {

// Returns on success; throws NotifyError with a text that names the failed step.
void socks5_tunnel_probe(std::string_view proxy_url, const std::string& target_host, std::uint16_t target_port);

}  // namespace veydrin::notify
