#pragma once
// The real local API server, started in this process on 127.0.0.1 at a free port with a temp
// data folder and database, plus a raw loopback client for requests no polite client sends.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/api/local_api_state.h"
#include "app/api/server.h"
#include "app/base/app_handle.h"
#include "core/net/http_client.h"
#include "tests/support/temp_dir.h"

namespace veydrin::testing {

inline constexpr std::string_view api_test_token = "test-token-0123456789abcdef";
// The token and a JSON body's content type: the headers of the calls that send one.
inline const net::Headers api_json_headers{{"Authorization", "Bearer " + std::string(api_test_token)},
                                           {"Content-Type", "application/json"}};

class ApiTestServer {
 public:
  struct Options {
    bool tls = false;
    std::string bind_host = "127.0.0.1";
    std::uint16_t port = 0;
    api::AuthFailureTable::Clock clock;
    api::ConnectionLimits limits;
    std::chrono::milliseconds webhook_time_limit{8'000};
    base::LocalTools local_tools;
    std::chrono::milliseconds schedule_period{15'000};
    accounts::ProxyTestOptions proxy_test;
    // A data folder of an earlier server, to start again on the same database.
    std::optional<std::filesystem::path> data_dir;
  };

  ApiTestServer() : ApiTestServer(Options{}) {}
  explicit ApiTestServer(Options options);
  ~ApiTestServer();

  bool started() const { return started_; }
  std::uint16_t port() const { return port_; }
  std::string url(std::string_view path_and_query) const;
  const api::LocalApiState& state() const { return *state_; }
  const std::filesystem::path& data_dir() const { return data_dir_; }
  std::filesystem::path cert_file() const { return data_dir_ / "local-api-cert.pem"; }
  std::vector<std::string> printed() const;
  std::vector<std::string> printed_errors() const;

  // One request through the program's own HTTP client (the token unless told otherwise).
  net::Response send(std::string method, std::string_view path, std::string body = {},
                     net::Headers headers = {{"Authorization", "Bearer " + std::string(api_test_token)}}) const;

 private:
  TempDir dir_;
  std::filesystem::path data_dir_;
  base::Runtime runtime_{base::Runtime::Sizes{.workers = 2, .blocking = 2, .scans = 2, .checks = 1}};
  base::AppHandle app_{runtime_};
  bool tls_ = false;
  bool started_ = false;
  std::uint16_t port_ = 0;
  std::optional<api::LocalApiState> state_;
  mutable std::mutex mutex_;
  std::vector<std::string> printed_;
  std::vector<std::string> errors_;
};

// A plain TCP client of 127.0.0.1 that sends exact bytes, from `source_ip` when given (any
// 127.x address is this machine).
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port, const char* source_ip = nullptr);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  bool send(std::string_view bytes);  // false once the server has closed
  // Everything the server sends until it closes or `limit` passes.
  std::string read_until_closed(std::chrono::milliseconds limit);
  // One HTTP/1.1 answer (head and Content-Length body), or what came before `limit`.
  std::string read_answer(std::chrono::milliseconds limit);
  // True when the server closed the connection within `limit`.
  bool closed_within(std::chrono::milliseconds limit);
  bool connected() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string pending_;
};

}  // namespace veydrin::testing
