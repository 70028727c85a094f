#pragma once
// The connection layer's shared parts, internal to the server. A connection is type-erased
// (plain TCP or TLS) so that each protocol session is compiled once, and the sessions parse
// and write bytes themselves: no composed stream operation is instantiated per stream type.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "app/api/router.h"
#include "app/api/server.h"

namespace veydrin::api::transport {

using error_code = boost::system::error_code;

// What a read or write calls once it is over: a move-only callable, kept in place when it is as
// small as the sessions' are (a shared pointer and a pointer or two), where a std::function
// would take a heap block for each operation.
class Completion {
 public:
  template <class F>
  requires(!std::is_same_v<std::decay_t<F>, Completion> && std::is_invocable_v<F&, error_code, std::size_t>)
      Completion(F f) {  // NOLINT: made from the lambda passed
    using Fn = std::decay_t<F>;
    if constexpr (sizeof(Fn) <= sizeof(room_) && alignof(Fn) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<Fn>) {
      new (&room_) Fn(std::move(f));
      kind_ = &in_place<Fn>;
    } else {
      new (&room_) Fn*(new Fn(std::move(f)));
      kind_ = &on_heap<Fn>;
    }
  }
  Completion(Completion&& other) noexcept : kind_(std::exchange(other.kind_, nullptr)) {
    if (kind_) kind_->move(&other.room_, &room_);
  }
  Completion& operator=(Completion&&) = delete;
  Completion(const Completion&) = delete;
  ~Completion() {
    if (kind_) kind_->destroy(&room_);
  }

  void operator()(error_code ec, std::size_t n) { kind_->call(&room_, ec, n); }

 private:
  struct Kind {
    void (*call)(void*, error_code, std::size_t);
    void (*move)(void* from, void* to);  // leaves `from` destroyed
    void (*destroy)(void*);
  };
  template <class Fn>
  static constexpr Kind in_place{[](void* room, error_code ec, std::size_t n) { (*static_cast<Fn*>(room))(ec, n); },
                                 [](void* from, void* to) {
                                   new (to) Fn(std::move(*static_cast<Fn*>(from)));
                                   static_cast<Fn*>(from)->~Fn();
                                 },
                                 [](void* room) { static_cast<Fn*>(room)->~Fn(); }};
  template <class Fn>
  static constexpr Kind on_heap{[](void* room, error_code ec, std::size_t n) { (**static_cast<Fn**>(room))(ec, n); },
                                [](void* from, void* to) { new (to) Fn*(*static_cast<Fn**>(from)); },
                                [](void* room) { delete *static_cast<Fn**>(room); }};

  const Kind* kind_;
  alignas(std::max_align_t) unsigned char room_[4 * sizeof(void*)];
};

// One accepted connection, plain or TLS, after its handshake.
class Connection {
 public:
  using Done = Completion;
  virtual ~Connection() = default;

  virtual void read_some(boost::asio::mutable_buffer into, Done done) = 0;
  virtual void write_all(boost::asio::const_buffer from, Done done) = 0;
  // A deadline for whatever is pending now and later; on expiry the connection closes.
  virtual void expires_after(std::chrono::milliseconds limit) = 0;
  virtual void expires_never() = 0;
  // Ends the sending side where the transport allows it (plain TCP), so the peer sees the end.
  virtual void end_writing() = 0;
  virtual void close() = 0;
  // What the connection caps weigh: the connection has taken a request off the wire, and a
  // request carried the access token, after which the connection keeps its place. One that
  // never carried it may be closed to make room for a new one (connection_caps.h).
  virtual void request_started() = 0;
  virtual void passed_gate() = 0;
  // The connection's event loop, run by one thread: every completion runs on it.
  virtual boost::asio::any_io_executor executor() = 0;
};

// What every connection of one server shares.
struct ServerContext {
  std::shared_ptr<const Router> router;
  ConnectionLimits limits;
};

// The client's first bytes of HTTP/2 with prior knowledge.
inline constexpr std::string_view http2_preface = "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n";

// Serves one connection; `initial` holds bytes already read to tell the protocols apart. The
// session owns itself until the connection ends.
void serve_http1(std::shared_ptr<Connection> connection, std::string initial,
                 std::shared_ptr<const ServerContext> context, std::string peer_ip);
void serve_http2(std::shared_ptr<Connection> connection, std::string initial,
                 std::shared_ptr<const ServerContext> context, std::string peer_ip);

}  // namespace veydrin::api::transport
