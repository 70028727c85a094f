#include "core/notify/socks5_probe.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "core/net/url_parts.h"
#include "core/notify/channel_senders.h"
#include "core/notify/notify_transport.h"

namespace veydrin::notify {
namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

[[noreturn]] void fail(const std::string& text) { throw NotifyError(text); }

std::string os_error(int code) { return std::strerror(code); }

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The empty text on success, else why the I/O failed (the OS's text, end of file, or the limit).
std::string wait_for(int fd, short events, Clock::time_point deadline) {
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return "handshake timed out";
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready > 0) return {};
    if (ready < 0 && errno != EINTR) return os_error(errno);
  }
}

std::string send_all(int fd, const Bytes& bytes, Clock::time_point deadline) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (auto why = wait_for(fd, POLLOUT, deadline); !why.empty()) return why;
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return os_error(errno);
    }
    sent += static_cast<std::size_t>(n);
  }
  return {};
}

std::string read_exact(int fd, std::uint8_t* out, std::size_t size, Clock::time_point deadline) {
  std::size_t got = 0;
  while (got < size) {
    if (auto why = wait_for(fd, POLLIN, deadline); !why.empty()) return why;
    const ssize_t n = ::recv(fd, out + got, size - got, 0);
    if (n == 0) return "unexpected end of file";
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return os_error(errno);
    }
    got += static_cast<std::size_t>(n);
  }
  return {};
}

struct Addresses {
  int error = 0;
  std::shared_ptr<addrinfo> list;
};

Addresses resolve(const std::string& host, std::uint16_t port, bool numeric_only) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  if (numeric_only) hints.ai_flags = AI_NUMERICHOST;
  addrinfo* list = nullptr;
  Addresses out;
  out.error = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
  if (out.error == 0) out.list.reset(list, ::freeaddrinfo);
  return out;
}

// A connected socket within the limit, or the probe's failure.
int connect_proxy(const std::string& host, std::uint16_t port, Clock::time_point deadline) {
  const Addresses found = resolve(host, port, false);
  if (found.error != 0) fail("SOCKS probe: proxy TCP connect failed: " + std::string(::gai_strerror(found.error)));
  std::string last_error = "no address";
  for (addrinfo* a = found.list.get(); a; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) {
      last_error = os_error(errno);
      continue;
    }
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
    if (errno != EINPROGRESS) {
      last_error = os_error(errno);
      ::close(fd);
      continue;
    }
    const std::string why = wait_for(fd, POLLOUT, deadline);
    if (!why.empty()) {
      ::close(fd);
      if (why == "handshake timed out") fail("SOCKS probe timeout: cannot connect to proxy endpoint");
      last_error = why;
      continue;
    }
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error == 0) return fd;
    last_error = os_error(error);
    ::close(fd);
  }
  fail("SOCKS probe: proxy TCP connect failed: " + last_error);
}

std::string_view reply_text(std::uint8_t code) {
  static constexpr std::array<std::string_view, 9> texts = {"succeeded",
                                                            "general SOCKS server failure",
                                                            "connection not allowed by ruleset",
                                                            "network unreachable",
                                                            "host unreachable",
                                                            "connection refused",
                                                            "TTL expired",
                                                            "command not supported",
                                                            "address type not supported"};
  return code < texts.size() ? texts[code] : "unknown SOCKS reply code";
}

void append_port(Bytes& out, std::uint16_t port) {
  out.push_back(static_cast<std::uint8_t>(port >> 8));
  out.push_back(static_cast<std::uint8_t>(port & 0xFF));
}

Bytes connect_request(std::string_view scheme, const std::string& host, std::uint16_t port) {
  Bytes request = {0x05, 0x01, 0x00};
  if (scheme == "socks5h") {
    if (host.empty() || host.size() > 255) fail("SOCKS probe: target host length is invalid");
    request.push_back(0x03);
    request.push_back(static_cast<std::uint8_t>(host.size()));
    request.insert(request.end(), host.begin(), host.end());
  } else {
    Addresses found = resolve(host, port, true);
    if (found.error != 0) found = resolve(host, port, false);
    if (found.error != 0)
      fail("SOCKS probe: local DNS failed for " + host + ": " + std::string(::gai_strerror(found.error)));
    const addrinfo* first = found.list.get();
    if (!first) fail("SOCKS probe: no DNS answers for " + host);
    if (first->ai_family == AF_INET) {
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(first->ai_addr);
      const auto* b = reinterpret_cast<const std::uint8_t*>(&v4->sin_addr);
      request.push_back(0x01);
      request.insert(request.end(), b, b + 4);
    } else {
      const auto* v6 = reinterpret_cast<const sockaddr_in6*>(first->ai_addr);
      const auto* b = reinterpret_cast<const std::uint8_t*>(&v6->sin6_addr);
      request.push_back(0x04);
      request.insert(request.end(), b, b + 16);
    }
  }
  append_port(request, port);
  return request;
}

}  // namespace

void socks5_tunnel_probe(std::string_view proxy_url, const std::string& target_host, std::uint16_t target_port) {
  const auto url = net::parse_url_parts(proxy_url);
  if (!url) fail("invalid proxy URL for SOCKS probe: not an absolute URL");
  if (url->scheme != "socks5h" && url->scheme != "socks5")
    fail("SOCKS probe skipped: unsupported proxy scheme " + url->scheme);
  if (url->host.empty()) fail("SOCKS probe: proxy host missing");
  if (!url->port) fail("SOCKS probe: proxy port missing");
  const auto colon = url->userinfo.find(':');
  const std::string user = url->userinfo.substr(0, colon);
  const std::string password = colon == std::string::npos ? std::string() : url->userinfo.substr(colon + 1);

  const NotifyTransport transport = notify_transport();
  const Socket socket(
      connect_proxy(url->host, static_cast<std::uint16_t>(*url->port), Clock::now() + transport.socks_connect_limit));
  const int fd = socket.fd();
  const auto deadline = Clock::now() + transport.socks_handshake_limit;
  auto step = [&](const std::string& why, std::string_view what) {
    if (!why.empty()) fail("SOCKS probe: " + std::string(what) + ": " + why);
  };

  step(send_all(fd, user.empty() ? Bytes{0x05, 0x01, 0x00} : Bytes{0x05, 0x02, 0x00, 0x02}, deadline),
       "failed to send greeting");
  std::array<std::uint8_t, 2> selection{};
  step(read_exact(fd, selection.data(), 2, deadline), "failed to read greeting response");
  if (selection[0] != 0x05) fail("SOCKS probe: invalid greeting version " + std::to_string(selection[0]));
  if (selection[1] == 0xFF) fail("SOCKS probe: proxy rejected all auth methods");
  if (selection[1] == 0x02) {
    if (user.empty() || user.size() > 255 || password.size() > 255)
      fail("SOCKS probe: invalid username/password length for proxy auth");
    Bytes auth = {0x01, static_cast<std::uint8_t>(user.size())};
    auth.insert(auth.end(), user.begin(), user.end());
    auth.push_back(static_cast<std::uint8_t>(password.size()));
    auth.insert(auth.end(), password.begin(), password.end());
    step(send_all(fd, auth, deadline), "failed to send auth request");
    std::array<std::uint8_t, 2> status{};
    step(read_exact(fd, status.data(), 2, deadline), "failed to read auth response");
    if (status[1] != 0) fail("SOCKS probe: proxy auth failed (status=" + std::to_string(status[1]) + ")");
  } else if (selection[1] != 0x00) {
    fail("SOCKS probe: unsupported auth method selected by proxy (" + std::to_string(selection[1]) + ")");
  }

  step(send_all(fd, connect_request(url->scheme, target_host, target_port), deadline),
       "failed to send CONNECT request");
  std::array<std::uint8_t, 4> header{};
  step(read_exact(fd, header.data(), 4, deadline), "failed to read CONNECT response header");
  if (header[0] != 0x05) fail("SOCKS probe: invalid CONNECT response version " + std::to_string(header[0]));
  if (header[1] != 0)
    fail("SOCKS probe: CONNECT rejected (code=" + std::to_string(header[1]) + " " + std::string(reply_text(header[1])) +
         ")");
  std::size_t bound = 0;
  if (header[3] == 0x01) {
    bound = 6;
  } else if (header[3] == 0x04) {
    bound = 18;
  } else if (header[3] == 0x03) {
    std::uint8_t length = 0;
    step(read_exact(fd, &length, 1, deadline), "failed to read domain length");
    bound = std::size_t{length} + 2;
  } else {
    fail("SOCKS probe: unsupported bind address type " + std::to_string(header[3]));
  }
  std::vector<std::uint8_t> discard(bound);
  step(read_exact(fd, discard.data(), bound, deadline), "failed to read bind address");
}

}  // namespace veydrin::notify
