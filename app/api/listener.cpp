// The start of the local API and its one listener: resolve, bind, accept, and hand each
// connection to HTTP/1.1 or HTTP/2 (ALPN under TLS, the connection preface otherwise).
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iostream>

#include "app/api/connection_caps.h"
#include "app/api/route_table.h"
#include "app/api/schedule_runner.h"
#include "app/api/schedule_store.h"
#include "app/api/self_signed_cert.h"
#include "app/api/tls_config.h"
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
using transport::ServerContext;
// Each connection lives on one of the runtime's single-thread event loops, whose executor keeps
// its steps apart as a strand would, and is named by its concrete type: a type-erased executor
// would be copied and queried on every operation.
using LoopExecutor = net::io_context::executor_type;
using PlainStream = net::basic_stream_socket<tcp, LoopExecutor>;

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

// One deadline for whatever a connection has pending, kept by a single timer that is re-armed
// lazily: moving the deadline later only records it, and the timer, when it fires early, waits
// again for the deadline then set. A request's steps (idle wait, header, answer) mostly move the
// deadline later, so the timer is touched about once per header deadline, not on every read and
// write. Past the deadline the connection closes, which ends whatever it has pending.
class ConnectionDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ConnectionDeadline(const LoopExecutor& loop) : timer_(loop) {}

  // The connection that holds this deadline and closes once it has passed. A wait holds it
  // weakly: it keeps nothing alive, and a wait that completes after the connection has gone
  // touches nothing.
  void watch(std::weak_ptr<transport::Connection> owner) { owner_ = std::move(owner); }

  void set(std::chrono::milliseconds limit) {
    deadline_ = Clock::now() + limit;
    if (deadline_ < armed_) arm();
  }
  void clear() { deadline_ = Clock::time_point::max(); }
  void cancel() {
    clear();
    armed_ = Clock::time_point::max();
    timer_.cancel();
  }

 private:
  void arm() {
    armed_ = deadline_;
    timer_.expires_at(armed_);
    timer_.async_wait([this, owner = owner_](error_code ec) {
      if (ec) return;  // re-armed earlier or cancelled: a newer wait or none stands
      const auto alive = owner.lock();
      if (!alive) return;
      armed_ = Clock::time_point::max();
      if (deadline_ == Clock::time_point::max()) return;
      if (deadline_ <= Clock::now()) return alive->close();
      arm();
    });
  }

  net::basic_waitable_timer<Clock, net::wait_traits<Clock>, LoopExecutor> timer_;
  std::weak_ptr<transport::Connection> owner_;
  Clock::time_point deadline_ = Clock::time_point::max();
  Clock::time_point armed_ = Clock::time_point::max();  // when the pending wait ends; max: none
};

// An accepted socket behind the connection interface, with its deadline. It holds its place
// under the connection caps while it lives.
class SocketConnection : public transport::Connection, public std::enable_shared_from_this<SocketConnection> {
 public:
  SocketConnection(PlainStream socket, std::unique_ptr<ConnectionCaps::Place> place)
      : socket_(std::move(socket)), deadline_(socket_.get_executor()), place_(std::move(place)) {}

  // Once shared: past its deadline it closes, and should its place go to a newer connection, it
  // closes on its own loop.
  void hold_place() {
    deadline_.watch(weak_from_this());
    place_->on_taken_back([weak = weak_from_this()] {
      if (auto self = weak.lock()) net::post(self->executor(), [self] { self->close(); });
    });
  }

  void expires_after(std::chrono::milliseconds limit) override { deadline_.set(limit); }
  void expires_never() override { deadline_.clear(); }
  void close() override {
    deadline_.cancel();
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }
  net::any_io_executor executor() override { return socket_.get_executor(); }
  void request_started() override { place_->request_started(); }
  void passed_gate() override { place_->passed_gate(); }

 protected:
  PlainStream socket_;

 private:
  ConnectionDeadline deadline_;
  std::unique_ptr<ConnectionCaps::Place> place_;
};

class PlainConnection final : public SocketConnection {
 public:
  using SocketConnection::SocketConnection;

  void read_some(net::mutable_buffer into, Done done) override { socket_.async_read_some(into, std::move(done)); }
  void write_all(net::const_buffer from, Done done) override { net::async_write(socket_, from, std::move(done)); }
  void end_writing() override {
    error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
  }
};

// OpenSSL's own socket BIO writes with write(2), which raises SIGPIPE once the peer has gone;
// this one sends with MSG_NOSIGNAL, as every other write of the server does, and otherwise
// reads and writes the descriptor as that BIO would.
int socket_bio_descriptor(BIO* bio) { return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio))); }

// A call interrupted by a signal is made again; one that would block asks OpenSSL to retry once
// the socket is ready.
template <class Call>
int socket_bio_call(BIO* bio, Call call, void (*retry)(BIO*)) {
  BIO_clear_retry_flags(bio);
  ssize_t result = 0;
  do {
    result = call(socket_bio_descriptor(bio));
  } while (result < 0 && errno == EINTR);
  if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) retry(bio);
  return static_cast<int>(result);
}

int socket_bio_write(BIO* bio, const char* data, int size) {
  return socket_bio_call(
      bio, [&](int fd) { return ::send(fd, data, static_cast<std::size_t>(size), MSG_NOSIGNAL); },
      [](BIO* b) { BIO_set_retry_write(b); });
}

int socket_bio_read(BIO* bio, char* into, int size) {
  return socket_bio_call(
      bio, [&](int fd) { return ::recv(fd, into, static_cast<std::size_t>(size), 0); },
      [](BIO* b) { BIO_set_retry_read(b); });
}

long socket_bio_control(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

// A BIO over the descriptor, which stays the socket's to close; null when OpenSSL is out of memory.
BIO* socket_bio(int descriptor) {
  static BIO_METHOD* const method = [] {
    BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK | BIO_TYPE_DESCRIPTOR, "api socket");
    if (!made) return made;
    BIO_meth_set_write(made, &socket_bio_write);
    BIO_meth_set_read(made, &socket_bio_read);
    BIO_meth_set_ctrl(made, &socket_bio_control);
    return made;
  }();
  BIO* bio = method ? BIO_new(method) : nullptr;
  if (!bio) return nullptr;
  BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(descriptor)));
  BIO_set_init(bio, 1);
  return bio;
}

// TLS with OpenSSL reading and writing the socket itself, without blocking: an operation is
// tried, and when OpenSSL wants the socket readable or writable first, tried again once it is.
// No buffers stand between OpenSSL and the socket, and a read or write is one call when the
// socket is ready, as it mostly is.
class TlsConnection final : public SocketConnection {
 public:
  // `ssl` reads and writes the socket's descriptor.
  TlsConnection(PlainStream socket, std::unique_ptr<ConnectionCaps::Place> place, SSL* ssl)
      : SocketConnection(std::move(socket), std::move(place)), ssl_(ssl) {
    SSL_set_accept_state(ssl_.get());
    // OpenSSL keeps its record buffers for the connection's life (about 34 KiB) instead of
    // freeing them whenever they empty, after every request; read-ahead takes a record's header
    // and body, and what follows, in one read.
    SSL_clear_mode(ssl_.get(), SSL_MODE_RELEASE_BUFFERS);
    SSL_set_mode(ssl_.get(), SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_set_read_ahead(ssl_.get(), 1);
    error_code ignored;  // setting it on an open socket does not fail
    socket_.non_blocking(true, ignored);
  }

  // Completes with the protocol ALPN chose, empty when none.
  void handshake(std::function<void(error_code, std::string_view)> done) {
    drive([this](std::size_t&) { return SSL_do_handshake(ssl_.get()); },
          [this, done = std::move(done)](error_code ec, std::size_t) {
            const unsigned char* alpn = nullptr;
            unsigned int alpn_length = 0;
            if (!ec) SSL_get0_alpn_selected(ssl_.get(), &alpn, &alpn_length);
            done(ec, std::string_view(reinterpret_cast<const char*>(alpn), alpn_length));
          },
          false);
  }

  void read_some(net::mutable_buffer into, Done done) override {
    drive([this, into](std::size_t& n) { return SSL_read_ex(ssl_.get(), into.data(), into.size(), &n); },
          std::move(done), false);
  }
  // Without partial writes OpenSSL reports success once all of `from` is sent; a retry after
  // a wait passes the same bytes again, as it asks.
  void write_all(net::const_buffer from, Done done) override {
    drive(
        [this, from](std::size_t& n) {
          const int ok = SSL_write_ex(ssl_.get(), from.data(), from.size(), &n);
          if (ok == 1) n = from.size();
          return ok;
        },
        std::move(done), false);
  }
  void end_writing() override {}

 private:
  // Tries `attempt` (an OpenSSL call, 1 on success, setting the bytes moved) until it succeeds
  // or fails, waiting on the socket between tries. The caller's completion never runs inside
  // the call that started the operation, as with any asynchronous operation.
  template <class Attempt, class Finish>
  void drive(Attempt attempt, Finish finish, bool waited) {
    auto complete = [this, waited](Finish& finish, error_code ec, std::size_t n) {
      if (waited) return finish(ec, n);
      net::post(socket_.get_executor(), [finish = std::move(finish), ec, n]() mutable { finish(ec, n); });
    };
    // A closed socket's descriptor may already belong to another connection.
    if (!socket_.is_open()) return complete(finish, net::error::operation_aborted, 0);
    std::size_t n = 0;
    // OpenSSL reads the reason for a failure from the thread's error queue, which must hold
    // nothing older.
    if (ERR_peek_error() != 0) ERR_clear_error();
    const int result = attempt(n);
    if (result == 1) return complete(finish, error_code(), n);
    const int reason = SSL_get_error(ssl_.get(), result);
    if (reason == SSL_ERROR_WANT_READ || reason == SSL_ERROR_WANT_WRITE) {
      const auto wait = reason == SSL_ERROR_WANT_READ ? tcp::socket::wait_read : tcp::socket::wait_write;
      return socket_.async_wait(wait, [self = shared_from_this(), this, attempt = std::move(attempt),
                                       finish = std::move(finish)](error_code ec) mutable {
        if (ec) return finish(ec, 0);
        drive(std::move(attempt), std::move(finish), true);
      });
    }
    error_code ec = net::error::connection_reset;
    if (reason == SSL_ERROR_ZERO_RETURN) ec = net::error::eof;
    if (reason == SSL_ERROR_SSL) {
      if (const unsigned long code = ERR_get_error())
        ec = error_code(static_cast<int>(code), net::error::get_ssl_category());
    }
    ERR_clear_error();
    complete(finish, ec, 0);
  }

  struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
  };
  std::unique_ptr<SSL, SslFree> ssl_;
};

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
      auto connection = std::make_shared<PlainConnection>(std::move(socket), std::move(place));
      connection->hold_place();
      return detect_and_serve(connection, std::make_shared<std::string>(), context_, std::move(peer_ip));
    }
    SSL* ssl = SSL_new(tls_->native_handle());
    BIO* bio = ssl ? socket_bio(socket.native_handle()) : nullptr;
    if (!bio) return SSL_free(ssl);
    SSL_set_bio(ssl, bio, bio);
    auto connection = std::make_shared<TlsConnection>(std::move(socket), std::move(place), ssl);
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
