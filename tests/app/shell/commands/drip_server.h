#pragma once
// A plain-HTTP endpoint on 127.0.0.1 that sends its body in timed pieces and may then go
// silent with the connection open: the slow and stalled transfers that the shared fake server
// (which answers all at once) cannot express. HEAD gets the head alone.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veydrin::testing {

class DripServer {
 public:
  struct Piece {
    std::chrono::milliseconds wait;
    std::string bytes;
  };
  // `head_extra`: header lines ("Name: value\r\n"), e.g. a Content-Length. `hold`: stay silent
  // after the pieces until the server stops instead of closing.
  DripServer(std::string head_extra, std::vector<Piece> pieces, bool hold)
      : head_extra_(std::move(head_extra)), pieces_(std::move(pieces)), hold_(hold) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~DripServer() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    stop_cv_.notify_all();
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    acceptor_.join();
    for (auto& t : workers_) t.join();
  }

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  int gets() const { return gets_; }

 private:
  void accept_loop() {
    while (true) {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      std::lock_guard lock(mutex_);
      if (stopping_) {
        ::close(client);
        return;
      }
      workers_.emplace_back([this, client] { serve(client); });
    }
  }
  bool wait(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex_);
    return !stop_cv_.wait_for(lock, d, [&] { return stopping_; });
  }
  void serve(int client) {
    std::string request;
    char buf[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(client, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, static_cast<std::size_t>(n));
    }
    const bool head_only = request.starts_with("HEAD ");
    if (!head_only) ++gets_;
    const std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n" + head_extra_ + "\r\n";
    ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
    if (!head_only) {
      for (const auto& piece : pieces_) {
        if (!wait(piece.wait)) break;
        if (::send(client, piece.bytes.data(), piece.bytes.size(), MSG_NOSIGNAL) < 0) break;
      }
      if (hold_) {
        std::unique_lock lock(mutex_);
        stop_cv_.wait(lock, [&] { return stopping_; });
      }
    }
    ::close(client);
  }

  std::string head_extra_;
  std::vector<Piece> pieces_;
  bool hold_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> gets_{0};
  std::mutex mutex_;
  std::condition_variable stop_cv_;
  bool stopping_ = false;
  std::thread acceptor_;
  std::vector<std::thread> workers_;
};

}  // namespace veydrin::testing
