// HTTP/1.1: Beast's parser over bytes this session reads itself. One request at a time per
// connection; the header under a deadline and a 16 KiB limit, the body under the body limit
// (never buffered past it) and read only once the access gate has let the header pass,
// keep-alive with an idle limit. A refused or oversized request ends the connection after its
// answer. Until a request has carried the access token, an answer must be taken by the peer
// within the short write limit: a peer that pipelines requests and never reads holds a
// connection no longer than that.
#include <array>
#include <boost/asio/post.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <iterator>
#include <optional>
#include <utility>

#include "app/api/transport.h"

namespace veydrin::api::transport {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

std::string lower(beast::string_view s) {
  std::string out(s.data(), s.size());
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The origin form of a request target: an absolute-form target ("http://host/v1/x?y") is
// routed by its path and query, as RFC 9112 asks of a server.
beast::string_view origin_form(beast::string_view target) {
  for (beast::string_view scheme : {"http://", "https://"}) {
    if (target.size() < scheme.size() || !beast::iequals(target.substr(0, scheme.size()), scheme)) continue;
    const beast::string_view rest = target.substr(scheme.size());
    const std::size_t path = rest.find_first_of("/?");
    return path == beast::string_view::npos ? beast::string_view() : rest.substr(path);
  }
  return target;
}

// The answer's bytes into `out`, whose room is kept from answer to answer.
void serialize(std::string& out, const ApiResponse& response, unsigned version, bool keep_alive) {
  out.clear();
  out += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
  out += std::to_string(response.status);
  out += ' ';
  const auto reason = http::obsolete_reason(static_cast<http::status>(response.status));
  out.append(reason.data(), reason.size());
  out += "\r\n";
  auto header = [&](std::string_view name, std::string_view value) {
    out.append(name);
    out += ": ";
    out.append(value);
    out += "\r\n";
  };
  if (!response.content_type.empty()) header("content-type", response.content_type);
  for (const auto& [name, value] : response.headers) header(name, value);
  header("content-length", std::to_string(response.body.size()));
  if (!keep_alive && version != 10) header("connection", "close");
  if (keep_alive && version == 10) header("connection", "keep-alive");
  out += "\r\n";
  if (!response.omit_body) out += response.body;
}

class Http1Session : public std::enable_shared_from_this<Http1Session> {
 public:
  Http1Session(std::shared_ptr<Connection> connection, std::string initial,
               std::shared_ptr<const ServerContext> context, std::string peer_ip)
      : connection_(std::move(connection)),
        pending_(std::move(initial)),
        context_(std::move(context)),
        peer_ip_(std::move(peer_ip)) {}

  void start() { wait_for_request(); }

 private:
  const ConnectionLimits& limits() const { return context_->limits; }

  // A kept-alive connection may stay silent up to the idle limit; once bytes arrive, the whole
  // header must follow within the header deadline.
  void wait_for_request() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(max_header_bytes));
    parser_->body_limit(static_cast<std::uint64_t>(max_body_bytes));
    parser_->eager(false);
    body_too_large_ = false;
    if (!pending_.empty()) {
      connection_->expires_after(limits().header_deadline);
      return take_header();
    }
    connection_->expires_after(limits().idle_limit);
    read([this] {
      connection_->expires_after(limits().header_deadline);
      take_header();
    });
  }

  // Reads more bytes into `pending_`, then continues; a closed or timed-out peer ends it all.
  template <class Next>
  void read(Next next) {
    connection_->read_some(net::buffer(scratch_), [self = shared_from_this(), next](error_code ec, std::size_t n) {
      if (ec) return self->connection_->close();
      self->pending_.append(self->scratch_.data(), n);
      next();
    });
  }

  // Feeds what is pending; false when the request is refused or more bytes must come first.
  bool feed() {
    error_code ec;
    std::size_t used = 0;
    while (!pending_.empty()) {
      const std::size_t n = parser_->put(net::buffer(pending_.data() + used, pending_.size() - used), ec);
      used += n;
      if (n == 0 && !ec) break;
      if (ec == http::error::need_more) {
        ec = {};
        break;
      }
      if (ec || parser_->is_done() || (!parser_->eager() && parser_->is_header_done()) || used == pending_.size())
        break;
    }
    pending_.erase(0, used);
    if (ec == http::error::header_limit) return refuse(431, "Request header fields too large"), false;
    if (ec == http::error::body_limit) {
      body_too_large_ = true;
      return dispatch(), false;
    }
    if (ec) return refuse(400, "Bad request: " + ec.message()), false;
    if (pending_.size() >= max_header_bytes && !parser_->is_header_done()) {
      return refuse(431, "Request header fields too large"), false;
    }
    return true;
  }

  void take_header() {
    if (!feed()) return;
    if (!parser_->is_header_done()) return read([this] { take_header(); });
    const auto& header = parser_->get();
    version_ = header.version();
    // HTTP/1.1 asks for exactly one Host (RFC 9112); HTTP/1.0 may go without.
    if (version_ == 11 && header.count(http::field::host) != 1) {
      return refuse(400, header.count(http::field::host) == 0 ? "Bad request: missing Host header"
                                                              : "Bad request: more than one Host header");
    }
    // A body framed by anything but chunked coding (last) or a length cannot be delimited
    // here; reading on would take its bytes as the next request.
    if (header.count(http::field::transfer_encoding) > 0 && !parser_->chunked()) {
      return refuse(400, "Bad request: unsupported transfer encoding");
    }
    const auto length = parser_->content_length();
    if (length && *length > max_body_bytes) {
      body_too_large_ = true;  // not read at all: the answer goes out and the connection ends
      return dispatch();
    }
    if (parser_->is_done()) return dispatch();
    // No body is read, nor invited with `100 Continue`, for a request the gate refuses.
    if (auto refusal = context_->router->refuse_head(request_head())) {
      refused_ = true;
      keep_alive_ = false;
      return write(std::move(*refusal));
    }
    parser_->eager(true);
    connection_->expires_after(limits().body_deadline);
    if (beast::iequals(header[http::field::expect], "100-continue")) {
      auto go_on = std::make_shared<std::string>("HTTP/1.1 100 Continue\r\n\r\n");
      return connection_->write_all(net::buffer(*go_on),
                                    [self = shared_from_this(), go_on](error_code ec, std::size_t) {
                                      if (ec) return self->connection_->close();
                                      self->take_body();
                                    });
    }
    take_body();
  }

  void take_body() {
    if (!parser_->is_done()) {
      if (!feed()) return;
      if (!parser_->is_done()) return read([this] { take_body(); });
    }
    dispatch();
  }

  // The request as the router sees it, without its body.
  ApiRequest request_head() const {
    const auto& message = parser_->get();
    ApiRequest request;
    request.method = std::string(message.method_string());
    const beast::string_view target = origin_form(message.target());
    const std::size_t question = target.find('?');
    request.path = std::string(target.substr(0, question));
    if (request.path.empty()) request.path = "/";  // "http://host" or "http://host?q"
    if (question != beast::string_view::npos) request.query = std::string(target.substr(question + 1));
    request.headers.reserve(static_cast<std::size_t>(std::distance(message.begin(), message.end())));
    for (const auto& field : message)
      request.headers.emplace_back(lower(field.name_string()), std::string(field.value()));
    request.peer_ip = peer_ip_;
    return request;
  }

  void dispatch() {
    auto& message = parser_->get();
    ApiRequest request = request_head();
    if (body_too_large_) {
      request.body_too_large = true;
    } else {
      request.body = std::move(message.body());
    }
    version_ = message.version();
    keep_alive_ = message.keep_alive() && !body_too_large_;
    connection_->expires_never();
    // An answer made at once is written at once; one from the blocking pool comes back to the
    // connection's loop first.
    bool carried_token = false;
    auto answer = context_->router->serve(
        std::move(request),
        [self = shared_from_this()](ApiResponse response) {
          net::post(self->connection_->executor(),
                    [self, response = std::move(response)]() mutable { self->write(std::move(response)); });
        },
        &carried_token);
    // The gate's word first: the caps never see a request of a proven caller as one without it.
    if (carried_token) {
      proven_ = true;
      connection_->passed_gate();
    }
    connection_->request_started();
    if (answer) write(*answer);
  }

  void write(const ApiResponse& response) {
    connection_->expires_after(proven_ ? limits().body_deadline : limits().unproven_write_limit);
    serialize(out_, response, version_, keep_alive_);
    connection_->write_all(net::buffer(out_),
                           [self = shared_from_this()](error_code ec, std::size_t) { self->after_write(ec); });
  }

  void after_write(error_code ec) {
    // A kept-alive connection keeps the room of an ordinary answer, not of its largest one.
    if (out_.capacity() > 64 * 1024) std::string().swap(out_);
    if (ec) return connection_->close();
    if (body_too_large_ || refused_) return linger();
    if (!keep_alive_) return connection_->close();
    wait_for_request();
  }

  // Plain-text refusal of a request the parser could not take; the connection ends after it.
  void refuse(int status, std::string text) {
    refused_ = true;
    keep_alive_ = false;
    write(ApiResponse{.status = status, .content_type = "text/plain; charset=utf-8", .body = std::move(text)});
  }

  // After a refusal the peer may still be sending: end our side, then read and drop what comes
  // (into the scratch buffer, never kept) until the peer stops or the linger time is over, so
  // the peer reads the answer instead of a reset.
  void linger() {
    connection_->end_writing();
    connection_->expires_after(limits().linger);
    drain();
  }

  void drain() {
    connection_->read_some(net::buffer(scratch_), [self = shared_from_this()](error_code ec, std::size_t) {
      if (ec) return self->connection_->close();
      self->drain();
    });
  }

  std::shared_ptr<Connection> connection_;
  std::string pending_;
  std::shared_ptr<const ServerContext> context_;
  std::string peer_ip_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::string out_;
  unsigned version_ = 11;
  bool keep_alive_ = true;
  bool body_too_large_ = false;
  bool refused_ = false;
  bool proven_ = false;  // a request of this connection carried the access token
  std::array<char, 16384> scratch_{};
};

}  // namespace

void serve_http1(std::shared_ptr<Connection> connection, std::string initial,
                 std::shared_ptr<const ServerContext> context, std::string peer_ip) {
  std::make_shared<Http1Session>(std::move(connection), std::move(initial), std::move(context), std::move(peer_ip))
      ->start();
}

}  // namespace veydrin::api::transport
