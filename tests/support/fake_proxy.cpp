#include "tests/support/fake_proxy.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <tuple>

namespace veydrin::testing {
namespace {

int listen_on_loopback(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 64) != 0)
    throw std::runtime_error("fake proxy cannot listen");
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

bool write_all(int fd, const void* data, std::size_t size) {
  auto p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool read_exact(int fd, void* data, std::size_t size) {
  auto p = static_cast<char*>(data);
  while (size > 0) {
    ssize_t n = ::recv(fd, p, size, 0);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Only loopback destinations: a test proxy must never reach anything else.
int connect_to(const std::string& host, int port) {
  if (host != "127.0.0.1" && host != "localhost" && host != "::1") return -1;
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0) return -1;
  int fd = -1;
  for (addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
    fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd >= 0 && ::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(list);
  return fd;
}

void relay(int a, int b) {
  char buf[16384];
  pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
  while (::poll(fds, 2, 10'000) > 0) {
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = ::recv(fds[i].fd, buf, sizeof buf, 0);
      if (n <= 0 || !write_all(fds[1 - i].fd, buf, static_cast<std::size_t>(n))) return;
    }
  }
}

std::string base64_decode(const std::string& in) {
  std::string out(in.size(), '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
  if (n < 0) return {};
  out.resize(static_cast<std::size_t>(n));
  while (!in.empty() && in.back() == '=' && !out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

std::pair<std::string, int> split_host_port(const std::string& authority, int default_port) {
  if (authority.starts_with('[')) {
    auto close = authority.find(']');
    std::string host = authority.substr(1, close - 1);
    auto colon = authority.find(':', close);
    return {host, colon == std::string::npos ? default_port : std::stoi(authority.substr(colon + 1))};
  }
  auto colon = authority.rfind(':');
  if (colon == std::string::npos) return {authority, default_port};
  return {authority.substr(0, colon), std::stoi(authority.substr(colon + 1))};
}

}  // namespace

int closed_local_port() {
  int port = 0;
  int fd = listen_on_loopback(port);
  ::close(fd);
  return port;
}

FakeProxy::FakeProxy(Options options) : options_(std::move(options)) {
  listen_fd_ = listen_on_loopback(port_);
  acceptor_ = std::thread([this] { accept_loop(); });
}

FakeProxy::~FakeProxy() { stop(); }

std::string FakeProxy::url() const {
  return std::string(options_.kind == Kind::http ? "http" : "socks5") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> FakeProxy::destinations() const {
  std::lock_guard lock(mutex_);
  return destinations_;
}

std::vector<std::string> FakeProxy::credentials_seen() const {
  std::lock_guard lock(mutex_);
  return credentials_;
}

std::string FakeProxy::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void FakeProxy::record(std::vector<std::string>& list, std::string value) {
  std::lock_guard lock(mutex_);
  list.push_back(std::move(value));
}

void FakeProxy::stop() {
  if (stopping_.exchange(true)) return;
  ::shutdown(listen_fd_, SHUT_RDWR);
  ::close(listen_fd_);
  if (acceptor_.joinable()) acceptor_.join();
  {
    std::lock_guard lock(mutex_);
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& w : workers_) w.join();
  for (int fd : open_fds_) ::close(fd);
}

void FakeProxy::accept_loop() {
  while (!stopping_) {
    int client = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) {
      if (stopping_) return;
      continue;
    }
    ++connections_;
    {
      std::lock_guard lock(mutex_);
      open_fds_.push_back(client);
    }
    workers_.emplace_back([this, client] { serve(client); });
  }
}

void FakeProxy::serve(int client) {
  if (options_.kind == Kind::http) {
    serve_http(client);
  } else if (options_.script) {
    serve_script(client);
  } else {
    serve_socks5(client);
  }
  ::shutdown(client, SHUT_RDWR);
}

void FakeProxy::serve_http(int client) {
  std::string head;
  char c;
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    if (::recv(client, &c, 1, 0) != 1) return;
    head += c;
  }
  auto line_end = head.find("\r\n");
  std::string line = head.substr(0, line_end);
  auto sp1 = line.find(' '), sp2 = line.rfind(' ');
  std::string method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string given;
  for (std::size_t pos = line_end + 2; pos < head.size();) {
    auto end = head.find("\r\n", pos);
    std::string h = head.substr(pos, end - pos);
    pos = end + 2;
    if (strncasecmp(h.c_str(), "Proxy-Authorization:", 20) == 0) {
      auto value = h.substr(20);
      value.erase(0, value.find_first_not_of(' '));
      if (value.starts_with("Basic ")) given = base64_decode(value.substr(6));
    }
  }
  record(credentials_, given);
  if (options_.credentials && given != options_.credentials->first + ":" + options_.credentials->second) {
    std::string deny =
        "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
        "Content-Length: 0\r\nConnection: close\r\n\r\n";
    write_all(client, deny.data(), deny.size());
    return;
  }
  std::string host;
  int port = 80;
  std::string forward;
  if (method == "CONNECT") {
    std::tie(host, port) = split_host_port(target, 443);
  } else {
    // Absolute form: http://host:port/path -> origin form to the server.
    auto rest = target.substr(target.find("://") + 3);
    auto slash = rest.find('/');
    std::tie(host, port) = split_host_port(rest.substr(0, slash), 80);
    forward = method + " " + (slash == std::string::npos ? "/" : rest.substr(slash)) + line.substr(sp2) +
              head.substr(line_end);
  }
  record(destinations_, host + ":" + std::to_string(port));
  int upstream = connect_to(host, port);
  if (upstream < 0) {
    std::string bad = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    write_all(client, bad.data(), bad.size());
    return;
  }
  if (method == "CONNECT") {
    std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
    write_all(client, ok.data(), ok.size());
  } else {
    write_all(upstream, forward.data(), forward.size());
  }
  relay(client, upstream);
  ::close(upstream);
}

void FakeProxy::serve_script(int client) {
  auto keep = [&](const char* data, std::size_t size) {
    std::lock_guard lock(mutex_);
    received_.append(data, size);
  };
  auto read_until_closed = [&] {
    char buf[512];
    for (ssize_t n; (n = ::recv(client, buf, sizeof buf, 0)) > 0;) keep(buf, static_cast<std::size_t>(n));
  };
  for (const ScriptStep& step : *options_.script) {
    std::string got(step.read, '\0');
    if (!read_exact(client, got.data(), got.size())) return;
    keep(got.data(), got.size());
    if (step.stall) return read_until_closed();
    if (!step.reply.empty() && !write_all(client, step.reply.data(), step.reply.size())) return;
    if (step.close) return;
  }
  read_until_closed();
}

void FakeProxy::serve_socks5(int client) {
  unsigned char hello[2];
  if (!read_exact(client, hello, 2) || hello[0] != 5) return;
  std::vector<unsigned char> methods(hello[1]);
  if (!read_exact(client, methods.data(), methods.size())) return;
  bool want_auth = options_.credentials.has_value();
  unsigned char chosen = want_auth ? 2 : 0;
  bool offered = false;
  for (auto m : methods) offered = offered || m == chosen;
  if (!offered && !want_auth) {
    for (auto m : methods) offered = offered || m == 0;
  }
  unsigned char reply[2] = {5, static_cast<unsigned char>(offered ? chosen : 0xFF)};
  write_all(client, reply, 2);
  if (!offered) return;
  std::string given;
  if (want_auth) {
    unsigned char ver_len[2];
    if (!read_exact(client, ver_len, 2)) return;
    std::string user(ver_len[1], '\0');
    unsigned char plen;
    if (!read_exact(client, user.data(), user.size()) || !read_exact(client, &plen, 1)) return;
    std::string pass(plen, '\0');
    if (!read_exact(client, pass.data(), pass.size())) return;
    given = user + ":" + pass;
    bool ok = options_.credentials->first == user && options_.credentials->second == pass;
    unsigned char status[2] = {1, static_cast<unsigned char>(ok ? 0 : 1)};
    write_all(client, status, 2);
    record(credentials_, given);
    if (!ok) return;
  } else {
    record(credentials_, "");
  }
  unsigned char request[4];
  if (!read_exact(client, request, 4) || request[1] != 1) return;
  std::string host;
  if (request[3] == 1) {
    unsigned char a[4];
    if (!read_exact(client, a, 4)) return;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, a, text, sizeof text);
    host = text;
  } else if (request[3] == 3) {
    unsigned char len;
    if (!read_exact(client, &len, 1)) return;
    host.assign(len, '\0');
    if (!read_exact(client, host.data(), len)) return;
  } else if (request[3] == 4) {
    unsigned char a[16];
    if (!read_exact(client, a, 16)) return;
    char text[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, a, text, sizeof text);
    host = text;
  } else {
    return;
  }
  unsigned char port_bytes[2];
  if (!read_exact(client, port_bytes, 2)) return;
  int port = port_bytes[0] << 8 | port_bytes[1];
  record(destinations_, host + ":" + std::to_string(port));
  int upstream = connect_to(host, port);
  unsigned char answer[10] = {5, static_cast<unsigned char>(upstream < 0 ? 5 : 0), 0, 1, 127, 0, 0, 1, 0, 0};
  write_all(client, answer, sizeof answer);
  if (upstream < 0) return;
  relay(client, upstream);
  ::close(upstream);
}

}  // namespace veydrin::testing
