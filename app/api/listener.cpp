// The start of the local API and its one listener: resolve, bind, accept, and hand each
// connection to HTTP/1.1 or HTTP/2 (ALPN under TLS, the connection preface otherwise). The
// connection kinds are socket_connection.h and tls_connection.h, their deadline
// connection_deadline.h.
#include <sys/resource.h>

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <cstdint>
#include <iostream>

#include "app/api/connection_caps.h"
#include "app/api/route_table.h"
#include "app/api/schedule_runner.h"
#include "app/api/schedule_store.h"
#include "app/api/self_signed_cert.h"
#include "app/api/socket_connection.h"
#include "app/api/tls_config.h"
#include "app/api/tls_connection.h"
#include "app/api/transport.h"
#include "app/base/app_handle.h"
#include "app/base/startup_log.h"
#include "app/base/telemetry.h"
#include "core/text/utf8.h"

namespace veydrin::api {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
using tcp = net::ip::tcp;
using transport::error_code;
using transport::PlainStream;
using transport::ServerContext;

namespace {

void print_line(const ApiServerHooks& hooks, std::string_view line) {
  if (hooks.print) return hooks.print(line);
  std::cout << line << std::endl;
}
void print_error_line(const ApiServerHooks& hooks, std::string_view line) {
  if (hooks.print_error) return hooks.print_error(line);
  std::cerr << line << std::endl;
}

// The cap on all connections when none is set: the process's descriptor limit less 256 for the
// store, the scans and the rest of the program (half of a limit under 512).
std::size_t connections_within_descriptor_limit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 512;
  const std::size_t descriptors =
      limit.rlim_cur == RLIM_INFINITY ? std::size_t{1} << 20 : static_cast<std::size_t>(limit.rlim_cur);
  constexpr std::size_t room = 256;
  return descriptors >= 2 * room ? descriptors - room : descriptors / 2;
}

bool may_still_be_preface(std::string_view seen) {
  const std::string_view preface = transport::http2_preface;
  const std::size_t n = std::min(seen.size(), preface.size());
  return preface.substr(0, n) == seen.substr(0, n);
}

// Reads until the first bytes tell the protocols apart, then serves the connection.
void detect_and_serve(std::shared_ptr<transport::Connection> connection, std::shared_ptr<std::string> seen,
                      std::shared_ptr<const ServerContext> context, std::string peer_ip) {
  if (!seen->empty() && !may_still_be_preface(*seen)) {
    return transport::serve_http1(std::move(connection), std::move(*seen), std::move(context), std::move(peer_ip));
  }
  if (seen->size() >= transport::http2_preface.size()) {
    return transport::serve_http2(std::move(connection), std::move(*seen), std::move(context), std::move(peer_ip));
  }
  connection->expires_after(context->limits.header_deadline);
  auto chunk = std::make_shared<std::array<char, 1024>>();
  connection->read_some(net::buffer(*chunk), [connection, seen, chunk, context, peer_ip](error_code ec, std::size_t n) {
    if (ec) return connection->close();
    seen->append(chunk->data(), n);
    detect_and_serve(connection, seen, context, peer_ip);
  });
}

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(base::Runtime& runtime, std::shared_ptr<ssl::context> tls)
      : runtime_(runtime), acceptor_(net::make_strand(runtime.io())), retry_(runtime.io()), tls_(std::move(tls)) {}

  void bind(const tcp::endpoint& endpoint) {
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(net::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(net::socket_base::max_listen_connections);
  }
  std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

  // The router is built once the port is bound, so what it reports is the port callers reach.
  void serve(std::shared_ptr<const ServerContext> context) {
    context_ = std::move(context);
    const ConnectionLimits& limits = context_->limits;
    const std::size_t total = limits.max_total ? limits.max_total : connections_within_descriptor_limit();
    const std::size_t per_address =
        limits.max_per_address ? limits.max_per_address : std::clamp<std::size_t>(total / 4, 1, 512);
    caps_ = std::make_shared<ConnectionCaps>(per_address, total);
    accept();
  }

 private:
  // Connections go to the loops in turn.
  void accept() {
    if (!caps_->may_accept()) {
      retry_.expires_after(std::chrono::milliseconds(2));
      return retry_.async_wait([self = shared_from_this()](error_code) { self->accept(); });
    }
    net::io_context& loop = runtime_.loop(next_loop_);
    next_loop_ = (next_loop_ + 1) % runtime_.loop_count();
    acceptor_.async_accept(loop.get_executor(), [self = shared_from_this()](error_code ec, PlainStream socket) {
      if (ec) {
        // Out of descriptors and the like: wait a moment and keep serving the others.
        base::log_startup_event("local api accept failed: " + ec.message());
        self->retry_.expires_after(std::chrono::milliseconds(100));
        return self->retry_.async_wait([self](error_code) { self->accept(); });
      }
      self->start_connection(std::move(socket));
      self->accept();
    });
  }

  void start_connection(PlainStream socket) {
    error_code ec;
    const auto peer = socket.remote_endpoint(ec);
    if (ec) return;
    std::string peer_ip = peer.address().to_string();
    auto place = caps_->admit(peer_ip);
    if (!place) return;  // no place can be made: the socket closes here
    socket.set_option(tcp::no_delay(true), ec);
    if (!tls_) {
      auto connection = std::make_shared<transport::PlainConnection>(std::move(socket), std::move(place));
      connection->hold_place();
      return detect_and_serve(connection, std::make_shared<std::string>(), context_, std::move(peer_ip));
    }
    auto connection = transport::make_tls_connection(std::move(socket), std::move(place), *tls_);
    if (!connection) return;
    connection->hold_place();
    connection->expires_after(context_->limits.header_deadline);
    connection->handshake(
        [connection, context = context_, peer_ip = std::move(peer_ip)](error_code ec, std::string_view alpn) {
          if (ec) return connection->close();
          if (alpn == "h2") return transport::serve_http2(connection, std::string(), context, peer_ip);
          detect_and_serve(connection, std::make_shared<std::string>(), context, peer_ip);
        });
  }

  base::Runtime& runtime_;
  std::size_t next_loop_ = 0;
  tcp::acceptor acceptor_;
  net::steady_timer retry_;
  std::shared_ptr<const ServerContext> context_;
  std::shared_ptr<ConnectionCaps> caps_;
  std::shared_ptr<ssl::context> tls_;
};

}  // namespace

std::variant<ApiSocketAddress, std::string> resolve_api_socket_addr(std::string_view bind_host, std::uint16_t port) {
  const std::string text = std::string(text::trim(bind_host)) + ":" + std::to_string(port);
  auto from_address = [&](const net::ip::address& address) {
    return ApiSocketAddress{address.to_string(), port, address.is_v6()};
  };
  error_code ec;
  // An address that already is a socket address: "1.2.3.4:80" or "[::1]:80".
  const std::size_t colon = text.rfind(':');
  std::string host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    const auto address = net::ip::make_address_v6(host.substr(1, host.size() - 2), ec);
    if (!ec) return from_address(address);
  }
  if (const auto address = net::ip::make_address(host, ec); !ec) return from_address(address);
  net::io_context io;
  tcp::resolver resolver(io);
  const auto results = resolver.resolve(host, std::to_string(port), ec);
  if (ec) return "failed to resolve local api address " + text + ": " + ec.message();
  if (results.empty()) return "no socket addresses resolved for " + text;
  return from_address(results.begin()->endpoint().address());
}

bool start_api_server(const base::AppHandle& app, ApiServerSettings settings, ApiServerHooks hooks) {
  auto log = [](const std::string& line) { base::log_startup_event(line); };
  const std::filesystem::path reports_dir = settings.data_dir / "api-reports";
  std::error_code ignored;
  std::filesystem::create_directories(reports_dir, ignored);

  LocalApiState state;
  state.app_handle = &app;
  state.app_version = std::string(base::app_version);
  state.bind_host = settings.bind_host;
  state.port = settings.port;
  state.access_token = settings.access_token;
  state.api_enabled = settings.api_enabled;
  state.tls_enabled = settings.tls;
  state.reports_dir = reports_dir;
  state.auth_failures = std::make_shared<AuthFailureTable>(hooks.clock);
  state.webhook_time_limit = hooks.webhook_time_limit;
  state.proxy_test = hooks.proxy_test;
  state.local_tools = hooks.local_tools;

  // The stored schedules (none when the store cannot be read), then the runner, which keeps
  // running whether or not the listener comes up.
  auto stored_schedules = load_schedules_from_db(state);
  if (auto* loaded = std::get_if<ScheduleMap>(&stored_schedules)) {
    state.schedules->write([&](ScheduleMap& schedules) { schedules = std::move(*loaded); });
  }
  start_schedule_runner(state, hooks.schedule_period);

  const auto resolved = resolve_api_socket_addr(settings.bind_host, settings.port);
  if (const auto* error = std::get_if<std::string>(&resolved)) {
    log("failed to resolve local api socket address: " + *error);
    print_error_line(hooks, "❌ " + *error);
    return false;
  }
  const ApiSocketAddress& address = std::get<ApiSocketAddress>(resolved);
  const std::string scheme = settings.tls ? "https" : "http";
  print_line(hooks, "🚀 Local API Server attempting to bind to " + scheme + "://" + address.to_string());
  log("local api attempting bind " + scheme + "://" + address.to_string() +
      " (tls_enabled=" + (settings.tls ? "true" : "false") + ")");

  std::shared_ptr<ssl::context> tls;
  if (settings.tls) {
    const auto cert =
        ensure_local_api_self_signed_cert(settings.data_dir, settings.bind_host, hooks.primary_local_address);
    if (const auto* error = std::get_if<std::string>(&cert)) {
      log("failed to prepare local api self-signed cert: " + *error);
      print_error_line(hooks, "❌ Failed to prepare local api self-signed cert: " + *error);
      return false;
    }
    const auto& paths = std::get<CertificatePaths>(cert);
    try {
      tls = load_tls_config(paths);
    } catch (const std::exception& e) {
      log(std::string("failed to load local api tls config: ") + e.what());
      print_error_line(hooks, std::string("❌ Failed to load local api tls config: ") + e.what());
      return false;
    }
    print_line(hooks, "🚀 Local API Server ready at https://" + address.to_string());
    log("local api ready at https://" + address.to_string() + " with cert=" + paths.cert.string());
  }

  base::Runtime& runtime = app.runtime();
  auto listener = std::make_shared<Listener>(runtime, tls);
  try {
    listener->bind(tcp::endpoint(net::ip::make_address(address.ip), address.port));
  } catch (const std::exception& e) {
    if (settings.tls) {
      log(std::string("local api tls server exited with error: ") + e.what());
      print_error_line(hooks, std::string("❌ Local API TLS server failed: ") + e.what());
    } else {
      const std::string message = "failed to bind api server to " + address.to_string();
      log(message);
      print_error_line(hooks, "❌ " + message);
    }
    return false;
  }
  if (!settings.tls) {
    print_line(hooks, "🚀 Local API Server ready at http://" + address.to_string());
    log("local api ready at http://" + address.to_string());
  }
  state.port = listener->port();
  auto router = std::make_shared<const Router>(
      route_table(), state, [&runtime](std::function<void()> work) { runtime.spawn_blocking(std::move(work)); });
  if (hooks.on_listening) hooks.on_listening(router->state(), state.port);
  listener->serve(std::make_shared<const ServerContext>(ServerContext{router, hooks.limits}));
  return true;
}

}  // namespace veydrin::api
