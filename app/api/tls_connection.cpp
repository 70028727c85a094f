#include "app/api/tls_connection.h"

#include <openssl/err.h>
#include <sys/socket.h>

#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <cerrno>
#include <cstdint>

namespace veydrin::api::transport {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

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

}  // namespace

TlsConnection::TlsConnection(PlainStream socket, std::unique_ptr<ConnectionCaps::Place> place, SSL* ssl)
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

template <class Attempt, class Finish>
void TlsConnection::drive(Attempt attempt, Finish finish, bool waited) {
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

void TlsConnection::handshake(std::function<void(error_code, std::string_view)> done) {
  drive([this](std::size_t&) { return SSL_do_handshake(ssl_.get()); },
        [this, done = std::move(done)](error_code ec, std::size_t) {
          const unsigned char* alpn = nullptr;
          unsigned int alpn_length = 0;
          if (!ec) SSL_get0_alpn_selected(ssl_.get(), &alpn, &alpn_length);
          done(ec, std::string_view(reinterpret_cast<const char*>(alpn), alpn_length));
        },
        false);
}

void TlsConnection::read_some(net::mutable_buffer into, Done done) {
  drive([this, into](std::size_t& n) { return SSL_read_ex(ssl_.get(), into.data(), into.size(), &n); }, std::move(done),
        false);
}

void TlsConnection::write_all(net::const_buffer from, Done done) {
  drive(
      [this, from](std::size_t& n) {
        const int ok = SSL_write_ex(ssl_.get(), from.data(), from.size(), &n);
        if (ok == 1) n = from.size();
        return ok;
      },
      std::move(done), false);
}

std::shared_ptr<TlsConnection> make_tls_connection(PlainStream socket, std::unique_ptr<ConnectionCaps::Place> place,
                                                   net::ssl::context& tls) {
  SSL* ssl = SSL_new(tls.native_handle());
  BIO* bio = ssl ? socket_bio(socket.native_handle()) : nullptr;
  if (!bio) {
    SSL_free(ssl);
    return nullptr;
  }
  SSL_set_bio(ssl, bio, bio);
  return std::make_shared<TlsConnection>(std::move(socket), std::move(place), ssl);
}

}  // namespace veydrin::api::transport
