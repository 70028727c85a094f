#include "app/api/socket_connection.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

namespace veydrin::api::transport {

namespace net = boost::asio;
using tcp = net::ip::tcp;

void SocketConnection::hold_place() {
  deadline_.watch(weak_from_this());
  place_->on_taken_back([weak = weak_from_this()] {
    if (auto self = weak.lock()) net::post(self->executor(), [self] { self->close(); });
  });
}

void SocketConnection::close() {
  deadline_.cancel();
  error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_both, ignored);
  socket_.close(ignored);
}

void PlainConnection::read_some(net::mutable_buffer into, Done done) { socket_.async_read_some(into, std::move(done)); }

void PlainConnection::write_all(net::const_buffer from, Done done) { net::async_write(socket_, from, std::move(done)); }

void PlainConnection::end_writing() {
  error_code ignored;
  socket_.shutdown(tcp::socket::shutdown_send, ignored);
}

}  // namespace veydrin::api::transport
