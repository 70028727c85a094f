#pragma once
// An accepted socket behind the connection interface, with its deadline, and the plain TCP kind
// of it (the TLS kind is tls_connection.h). It holds its place under the connection caps while
// it lives.
#include <boost/asio/basic_stream_socket.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <memory>

#include "app/api/connection_caps.h"
#include "app/api/connection_deadline.h"
#include "app/api/transport.h"

namespace veydrin::api::transport {

using PlainStream = boost::asio::basic_stream_socket<boost::asio::ip::tcp, LoopExecutor>;

class SocketConnection : public Connection, public std::enable_shared_from_this<SocketConnection> {
 public:
  SocketConnection(PlainStream socket, std::unique_ptr<ConnectionCaps::Place> place)
      : socket_(std::move(socket)), deadline_(socket_.get_executor()), place_(std::move(place)) {}

  // Once shared: past its deadline it closes, and should its place go to a newer connection, it
  // closes on its own loop.
  void hold_place();

  void expires_after(std::chrono::milliseconds limit) override { deadline_.set(limit); }
  void expires_never() override { deadline_.clear(); }
  void close() override;
  boost::asio::any_io_executor executor() override { return socket_.get_executor(); }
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

  void read_some(boost::asio::mutable_buffer into, Done done) override;
  void write_all(boost::asio::const_buffer from, Done done) override;
  void end_writing() override;
};

}  // namespace veydrin::api::transport
