#pragma once
// Starting the local API: state, the stored schedules and their runner, router, listen address,
// then plain HTTP or HTTPS with the self-signed certificate on one listener that speaks HTTP/1.1
// and HTTP/2 (told apart by ALPN under TLS and by the connection preface). There is no stop
// path: the server and the runner live as long as the runtime they run on; the runner keeps
// running when the listener cannot start.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/api/local_api_state.h"

namespace veydrin::base {
class AppHandle;
}

namespace veydrin::api {

struct ApiServerSettings {
  std::string bind_host = "0.0.0.0";
  std::string access_token;
  std::filesystem::path data_dir;
  std::uint16_t port = 9123;
  bool api_enabled = true;
  bool tls = true;
};

// Limits the connection layer enforces so that slow or idle peers hold no worker and little
// memory. Tests shorten them.
struct ConnectionLimits {
  std::chrono::milliseconds header_deadline{10'000};  // TLS handshake, preface, a request's header
  std::chrono::milliseconds body_deadline{30'000};    // a request's body, once its header is in
  std::chrono::milliseconds idle_limit{60'000};       // kept-alive connection with nothing to do
  std::chrono::milliseconds linger{2'000};            // reading and dropping what follows a refusal
  // An answer's writing on an HTTP/1.1 connection none of whose requests carried the token.
  std::chrono::milliseconds unproven_write_limit{2'000};
  // Connections held at once from one peer address and in all. Past either, a connection that
  // never carried the access token makes room, else the new one is closed at once
  // (connection_caps.h). 0 in all: the descriptor limit less room for the store and scans. 0 per
  // address: a quarter of all, at most 512, so that two or three addresses never fill every place.
  std::size_t max_per_address = 0;
  std::size_t max_total = 0;
};

struct ApiServerHooks {
  // Called once the listener is bound (tests learn the port and reach the state here).
  std::function<void(const LocalApiState&, std::uint16_t port)> on_listening;
  std::function<void(std::string_view)> print;        // progress lines (standard output)
  std::function<void(std::string_view)> print_error;  // failure lines (standard error)
  AuthFailureTable::Clock clock;                      // the access gate's clock
  // The machine's primary local address for the certificate's names; nothing when unknown.
  std::function<std::optional<std::string>()> primary_local_address;
  ConnectionLimits limits;
  std::chrono::milliseconds webhook_time_limit{8'000};  // a test delivery to a webhook receiver
  base::LocalTools local_tools;                         // kubectl and the GPU tools; the program's own by default
  std::chrono::milliseconds schedule_period{15'000};    // between the end of a runner pass and the next
  accounts::ProxyTestOptions proxy_test;                // the proxy test's probe target and limits
};

// Blocks until the server listens (true) or has failed and written its lines (false); run it
// on the pool for blocking work. Serving goes on on the runtime of `app`.
bool start_api_server(const base::AppHandle& app, ApiServerSettings settings, ApiServerHooks hooks = {});

// A resolved listen address, shown as "0.0.0.0:9123" or "[::1]:9123".
struct ApiSocketAddress {
  std::string ip;
  std::uint16_t port = 0;
  bool v6 = false;
  std::string to_string() const {
    return v6 ? "[" + ip + "]:" + std::to_string(port) : ip + ":" + std::to_string(port);
  }
};

std::variant<ApiSocketAddress, std::string> resolve_api_socket_addr(std::string_view bind_host, std::uint16_t port);

}  // namespace veydrin::api
