#include "tests/app/api/api_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <future>

namespace veydrin::testing {

ApiTestServer::ApiTestServer(Options options)
    : data_dir_(options.data_dir.value_or(dir_ / "app-data")), tls_(options.tls) {
  app_.manage(base::AppState{data_dir_ / "vdn_pro.db"});
  std::promise<void> listening;
  api::ApiServerHooks hooks;
  hooks.on_listening = [&](const api::LocalApiState& state, std::uint16_t port) {
    state_ = state;
    port_ = port;
    listening.set_value();
  };
  hooks.print = [this](std::string_view line) {
    std::lock_guard lock(mutex_);
    printed_.emplace_back(line);
  };
  hooks.print_error = [this](std::string_view line) {
    std::lock_guard lock(mutex_);
    errors_.emplace_back(line);
  };
  hooks.clock = options.clock;
  hooks.primary_local_address = [] { return std::optional<std::string>("192.168.1.20"); };
  hooks.limits = options.limits;
  hooks.webhook_time_limit = options.webhook_time_limit;
  hooks.local_tools = options.local_tools;
  hooks.schedule_period = options.schedule_period;
  hooks.proxy_test = options.proxy_test;
  started_ = api::start_api_server(app_,
                                   api::ApiServerSettings{.bind_host = options.bind_host,
                                                          .access_token = std::string(api_test_token),
                                                          .data_dir = data_dir_,
                                                          .port = options.port,
                                                          .tls = options.tls},
                                   std::move(hooks));
}

ApiTestServer::~ApiTestServer() { runtime_.stop(); }

std::string ApiTestServer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> ApiTestServer::printed() const {
  std::lock_guard lock(mutex_);
  return printed_;
}

std::vector<std::string> ApiTestServer::printed_errors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}

net::Response ApiTestServer::send(std::string method, std::string_view path, std::string body,
                                  net::Headers headers) const {
  net::HttpClient client(net::ClientOptions{.extra_ca_file = tls_ ? cert_file().string() : std::string()});
  net::Request request;
  request.method = std::move(method);
  request.url = url(path);
  request.headers = std::move(headers);
  request.body = std::move(body);
  request.limits.total = std::chrono::seconds(20);
  return client.send(request);
}

RawConnection::RawConnection(std::uint16_t port, const char* source_ip) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (source_ip) {
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, source_ip, &source.sin_addr);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConnection::send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

namespace {
// Reads what is there within the deadline; false when the peer closed (or on error).
bool read_some(int fd, std::string& into, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return true;
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return true;
  char buffer[16384];
  const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}
}  // namespace

std::string RawConnection::read_until_closed(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline && read_some(fd_, pending_, deadline)) {
  }
  return std::exchange(pending_, {});
}

std::string RawConnection::read_answer(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::size_t end = pending_.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::size_t length = 0;
      const std::size_t at = pending_.find("content-length: ");
      if (at != std::string::npos && at < end) {
        std::from_chars(pending_.data() + at + 16, pending_.data() + end, length);
      }
      if (pending_.size() >= end + 4 + length) {
        std::string answer = pending_.substr(0, end + 4 + length);
        pending_.erase(0, end + 4 + length);
        return answer;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline || !read_some(fd_, pending_, deadline)) {
      return std::exchange(pending_, {});
    }
  }
}

bool RawConnection::closed_within(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!read_some(fd_, pending_, deadline)) return true;
  }
  return false;
}

}  // namespace veydrin::testing
