#pragma once
// The connection layer's shared parts, internal to the server. A connection is type-erased
// (plain TCP or TLS) so that each protocol session is compiled once, and the sessions parse
// and write bytes themselves: no composed stream operation is instantiated per stream type.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/api/router.h"
#include "app/api/server.h"

namespace veydrin::api::transport {

using error_code = boost::system::error_code;

// One accepted connection, plain or TLS, after its handshake.
class Connection {
 public:
  using Done = std::function<void(error_code, std::size_t)>;
  virtual ~Connection() = default;

  virtual void read_some(boost::asio::mutable_buffer into, Done done) = 0;
  virtual void write_all(boost::asio::const_buffer from, Done done) = 0;
  // A deadline for whatever is pending now and later; on expiry the connection closes.
  virtual void expires_after(std::chrono::milliseconds limit) = 0;
  virtual void expires_never() = 0;
  // Ends the sending side where the transport allows it (plain TCP), so the peer sees the end.
  virtual void end_writing() = 0;
  virtual void close() = 0;
  // What the connection caps weigh: a request is being served (from its dispatch until its
  // answer is out), and a request carried the access token, after which the connection keeps its
  // place. An idle connection that never carried it is the first to make room for a new one.
  virtual void request_started() = 0;
  virtual void request_finished() = 0;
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
