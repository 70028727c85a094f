#pragma once
// TLS with OpenSSL reading and writing the socket itself, without blocking: an operation is
// tried, and when OpenSSL wants the socket readable or writable first, tried again once it is.
// No buffers stand between OpenSSL and the socket, and a read or write is one call when the
// socket is ready, as it mostly is.
#include <openssl/ssl.h>

#include <boost/asio/ssl/context.hpp>
#include <functional>
#include <memory>
#include <string_view>

#include "app/api/socket_connection.h"

namespace veydrin::api::transport {

class TlsConnection final : public SocketConnection {
 public:
  // `ssl` reads and writes the socket's descriptor.
  TlsConnection(PlainStream socket, std::unique_ptr<ConnectionCaps::Place> place, SSL* ssl);

  // Completes with the protocol ALPN chose, empty when none.
  void handshake(std::function<void(error_code, std::string_view)> done);

  void read_some(boost::asio::mutable_buffer into, Done done) override;
  // Without partial writes OpenSSL reports success once all of `from` is sent; a retry after
  // a wait passes the same bytes again, as it asks.
  void write_all(boost::asio::const_buffer from, Done done) override;
  void end_writing() override {}

 private:
  // Tries `attempt` (an OpenSSL call, 1 on success, setting the bytes moved) until it succeeds
  // or fails, waiting on the socket between tries. The caller's completion never runs inside
  // the call that started the operation, as with any asynchronous operation.
  template <class Attempt, class Finish>
  void drive(Attempt attempt, Finish finish, bool waited);

  struct SslFree {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
  };
  std::unique_ptr<SSL, SslFree> ssl_;
};

// The TLS connection of an accepted socket under the configuration; null when OpenSSL cannot
// make one (out of memory), and the socket closes.
std::shared_ptr<TlsConnection> make_tls_connection(PlainStream socket, std::unique_ptr<ConnectionCaps::Place> place,
                                                   boost::asio::ssl::context& tls);

}  // namespace veydrin::api::transport
