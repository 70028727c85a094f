#pragma once
// Forward proxies on 127.0.0.1 for tests: an HTTP proxy (CONNECT tunnels and absolute-form
// plain requests) and a minimal SOCKS5 proxy (no auth or user/password). They relay to the
// address the client asks for, count what passes through them and record the credentials
// they were given. One thread per connection: for tests, not for load.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace veydrin::testing {

class FakeProxy {
 public:
  enum class Kind { http, socks5 };
  // One scripted exchange: read exactly `read` bytes, then write `reply`; `close` ends the
  // connection after it, `stall` answers nothing more and only reads until the client leaves.
  struct ScriptStep {
    std::size_t read = 0;
    std::string reply;
    bool close = false;
    bool stall = false;
  };
  struct Options {
    Kind kind = Kind::http;
    // When set, clients must send these (Basic Proxy-Authorization, or SOCKS5 user/password).
    std::optional<std::pair<std::string, std::string>> credentials;
    // SOCKS5 only: instead of speaking the protocol, each connection plays these steps and
    // records every byte the client sends (see received()); after the last step it keeps
    // reading until the client closes.
    std::optional<std::vector<ScriptStep>> script;
  };

  explicit FakeProxy(Options options);
  ~FakeProxy();
  FakeProxy(const FakeProxy&) = delete;
  FakeProxy& operator=(const FakeProxy&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:{port}" or "socks5://127.0.0.1:{port}".
  std::string url() const;

  int connections() const { return connections_; }
  // "host:port" of every destination relayed to, in order.
  std::vector<std::string> destinations() const;
  // "user:password" as each client sent it (empty when it sent none).
  std::vector<std::string> credentials_seen() const;
  // Scripted mode: the bytes clients sent, in arrival order.
  std::string received() const;
  void stop();

 private:
  void accept_loop();
  void serve(int client);
  void serve_http(int client);
  void serve_socks5(int client);
  void serve_script(int client);
  void record(std::vector<std::string>& list, std::string value);

  Options options_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> destinations_;
  std::vector<std::string> credentials_;
  std::string received_;
  std::vector<int> open_fds_;
  std::vector<std::thread> workers_;
  std::thread acceptor_;
};

// A port on 127.0.0.1 that nothing listens on.
int closed_local_port();

}  // namespace veydrin::testing
