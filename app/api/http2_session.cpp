// HTTP/2 over nghttp2: the library keeps the protocol state, this session moves bytes between it
// and the socket and turns each finished stream into one request for the router. At most 100
// streams at once; a header block past 16 KiB is answered 431 and a body past the limit is
// dispatched at once as too large (the rest of that stream is dropped, never kept).
#include <nghttp2/nghttp2.h>

#include <boost/asio/post.hpp>
#include <charconv>
#include <cstring>
#include <map>

#include "app/api/transport.h"

namespace veydrin::api::transport {

namespace net = boost::asio;

namespace {

struct StreamState {
  ApiRequest request;
  std::size_t header_bytes = 0;
  bool headers_too_large = false;
  bool dispatched = false;
  bool request_closed = false;  // the peer ended its side
  // The answer being sent.
  std::string body;
  std::size_t body_sent = 0;
  std::vector<std::pair<std::string, std::string>> answer_headers;
};

class Http2Session : public std::enable_shared_from_this<Http2Session> {
 public:
  Http2Session(std::shared_ptr<Connection> connection, std::string initial,
               std::shared_ptr<const ServerContext> context, std::string peer_ip)
      : connection_(std::move(connection)),
        pending_(std::move(initial)),
        context_(std::move(context)),
        peer_ip_(std::move(peer_ip)) {}

  ~Http2Session() {
    if (session_) nghttp2_session_del(session_);
  }

  void start() {
    nghttp2_session_callbacks* callbacks = nullptr;
    nghttp2_session_callbacks_new(&callbacks);
    nghttp2_session_callbacks_set_on_begin_headers_callback(callbacks, &on_begin_headers);
    nghttp2_session_callbacks_set_on_header_callback(callbacks, &on_header);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(callbacks, &on_data_chunk);
    nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, &on_frame_recv);
    nghttp2_session_callbacks_set_on_stream_close_callback(callbacks, &on_stream_close);
    nghttp2_session_callbacks_set_on_frame_send_callback(callbacks, &on_frame_send);
    nghttp2_option* options = nullptr;
    nghttp2_option_new(&options);
    nghttp2_option_set_max_outbound_ack(options, 1000);
    nghttp2_session_server_new2(&session_, callbacks, this, options);
    nghttp2_option_del(options);
    nghttp2_session_callbacks_del(callbacks);

    const nghttp2_settings_entry settings[] = {
        {NGHTTP2_SETTINGS_MAX_CONCURRENT_STREAMS, max_http2_streams},
        {NGHTTP2_SETTINGS_MAX_HEADER_LIST_SIZE, static_cast<std::uint32_t>(max_header_bytes)},
    };
    nghttp2_submit_settings(session_, NGHTTP2_FLAG_NONE, settings, std::size(settings));

    // The preface must arrive within the header deadline; afterwards the idle limit applies.
    connection_->expires_after(context_->limits.header_deadline);
    if (!pending_.empty()) {
      if (!feed(reinterpret_cast<const std::uint8_t*>(pending_.data()), pending_.size())) return close();
      pending_.clear();
    }
    flush();
    read();
  }

 private:
  static Http2Session& self_of(void* user_data) { return *static_cast<Http2Session*>(user_data); }

  bool feed(const std::uint8_t* data, std::size_t size) { return nghttp2_session_mem_recv(session_, data, size) >= 0; }

  void read() {
    connection_->read_some(net::buffer(read_buffer_), [self = shared_from_this()](error_code ec, std::size_t n) {
      if (ec) return self->close();
      if (!self->feed(self->read_buffer_.data(), n)) {
        self->flush();
        return self->close_after_flush();
      }
      self->rearm();
      self->flush();
      if (self->closed_) return;
      self->read();
    });
  }

  // An idle connection may wait up to the idle limit; one with open streams the body deadline.
  void rearm() {
    const auto& limits = context_->limits;
    connection_->expires_after(streams_.empty() ? limits.idle_limit : limits.body_deadline);
  }

  // Sends what nghttp2 has queued; one write at a time.
  void flush() {
    if (writing_ || closed_) return;
    write_buffer_.clear();
    for (;;) {
      const std::uint8_t* data = nullptr;
      const ssize_t n = nghttp2_session_mem_send(session_, &data);
      if (n < 0) return close();
      if (n == 0) break;
      write_buffer_.append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
      if (write_buffer_.size() >= 64 * 1024) break;
    }
    if (write_buffer_.empty()) {
      if (!nghttp2_session_want_read(session_) && !nghttp2_session_want_write(session_)) close();
      return;
    }
    writing_ = true;
    connection_->write_all(net::buffer(write_buffer_), [self = shared_from_this()](error_code ec, std::size_t) {
      self->writing_ = false;
      if (ec) return self->close();
      self->rearm();
      self->flush();
      if (self->closing_ && !self->writing_) self->close();
    });
  }

  void close_after_flush() {
    closing_ = true;
    if (!writing_) close();
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    connection_->close();
  }

  void dispatch(std::int32_t id, StreamState& state) {
    state.dispatched = true;
    if (state.headers_too_large) {
      // Answered after the current input is taken: nghttp2 must not send from its own callbacks.
      return net::post(connection_->executor(), [self = shared_from_this(), id] {
        self->respond(id, ApiResponse{.status = 431,
                                      .content_type = "text/plain; charset=utf-8",
                                      .body = "Request header fields too large"});
      });
    }
    ApiRequest request = std::move(state.request);
    request.peer_ip = peer_ip_;
    context_->router->serve(std::move(request), [self = shared_from_this(), id](ApiResponse response) {
      net::post(self->connection_->executor(),
                [self, id, response = std::move(response)]() mutable { self->respond(id, std::move(response)); });
    });
  }

  void respond(std::int32_t id, ApiResponse response) {
    auto it = streams_.find(id);
    if (it == streams_.end() || closed_) return;  // the peer reset the stream meanwhile
    StreamState& state = it->second;
    state.answer_headers.clear();
    state.answer_headers.emplace_back(":status", std::to_string(response.status));
    if (!response.content_type.empty()) state.answer_headers.emplace_back("content-type", response.content_type);
    state.answer_headers.emplace_back("content-length", std::to_string(response.body.size()));
    for (auto& header : response.headers) state.answer_headers.push_back(std::move(header));
    state.body = response.omit_body ? std::string() : std::move(response.body);
    state.body_sent = 0;

    std::vector<nghttp2_nv> nva;
    nva.reserve(state.answer_headers.size());
    for (auto& [name, value] : state.answer_headers) {
      nva.push_back(nghttp2_nv{reinterpret_cast<std::uint8_t*>(name.data()),
                               reinterpret_cast<std::uint8_t*>(value.data()), name.size(), value.size(),
                               NGHTTP2_NV_FLAG_NONE});
    }
    nghttp2_data_provider provider{};
    provider.read_callback = &read_body;
    nghttp2_submit_response(session_, id, nva.data(), nva.size(), state.body.empty() ? nullptr : &provider);
    flush();
  }

  static ssize_t read_body(nghttp2_session*, std::int32_t id, std::uint8_t* out, std::size_t length,
                           std::uint32_t* flags, nghttp2_data_source*, void* user_data) {
    auto& self = self_of(user_data);
    auto it = self.streams_.find(id);
    if (it == self.streams_.end()) return NGHTTP2_ERR_TEMPORAL_CALLBACK_FAILURE;
    StreamState& state = it->second;
    const std::size_t n = std::min(length, state.body.size() - state.body_sent);
    std::memcpy(out, state.body.data() + state.body_sent, n);
    state.body_sent += n;
    if (state.body_sent == state.body.size()) *flags |= NGHTTP2_DATA_FLAG_EOF;
    return static_cast<ssize_t>(n);
  }

  static int on_begin_headers(nghttp2_session*, const nghttp2_frame* frame, void* user_data) {
    if (frame->hd.type == NGHTTP2_HEADERS && frame->headers.cat == NGHTTP2_HCAT_REQUEST) {
      self_of(user_data).streams_[frame->hd.stream_id];
    }
    return 0;
  }

  static int on_header(nghttp2_session*, const nghttp2_frame* frame, const std::uint8_t* name, std::size_t name_length,
                       const std::uint8_t* value, std::size_t value_length, std::uint8_t, void* user_data) {
    auto& self = self_of(user_data);
    auto it = self.streams_.find(frame->hd.stream_id);
    if (it == self.streams_.end()) return 0;
    StreamState& state = it->second;
    state.header_bytes += name_length + value_length + 32;
    if (state.header_bytes > max_header_bytes) state.headers_too_large = true;
    if (state.headers_too_large) return 0;
    std::string_view key(reinterpret_cast<const char*>(name), name_length);
    std::string text(reinterpret_cast<const char*>(value), value_length);
    if (key == ":method") {
      state.request.method = std::move(text);
    } else if (key == ":path") {
      const std::size_t question = text.find('?');
      state.request.path = text.substr(0, question);
      if (question != std::string::npos) state.request.query = text.substr(question + 1);
    } else if (!key.starts_with(':')) {
      state.request.headers.emplace_back(std::string(key), std::move(text));
    }
    return 0;
  }

  static int on_data_chunk(nghttp2_session*, std::uint8_t, std::int32_t id, const std::uint8_t* data,
                           std::size_t length, void* user_data) {
    auto& self = self_of(user_data);
    auto it = self.streams_.find(id);
    if (it == self.streams_.end() || it->second.dispatched) return 0;
    StreamState& state = it->second;
    if (state.request.body.size() + length > max_body_bytes) {
      state.request.body.clear();
      state.request.body.shrink_to_fit();
      state.request.body_too_large = true;
      self.dispatch(id, state);
      return 0;
    }
    state.request.body.append(reinterpret_cast<const char*>(data), length);
    return 0;
  }

  static int on_frame_recv(nghttp2_session*, const nghttp2_frame* frame, void* user_data) {
    auto& self = self_of(user_data);
    if (frame->hd.type != NGHTTP2_HEADERS && frame->hd.type != NGHTTP2_DATA) return 0;
    auto it = self.streams_.find(frame->hd.stream_id);
    if (it == self.streams_.end()) return 0;
    StreamState& state = it->second;
    if (frame->hd.flags & NGHTTP2_FLAG_END_STREAM) {
      state.request_closed = true;
      if (!state.dispatched) self.dispatch(frame->hd.stream_id, state);
    } else if (frame->hd.type == NGHTTP2_HEADERS && !state.dispatched) {
      // A declared length past the limit is refused before any of the body is read.
      if (state.headers_too_large) return self.dispatch(frame->hd.stream_id, state), 0;
      if (const std::string* length = state.request.header("content-length")) {
        std::uint64_t declared = 0;
        const auto [end, ec] = std::from_chars(length->data(), length->data() + length->size(), declared);
        if (ec == std::errc::result_out_of_range || (ec == std::errc() && declared > max_body_bytes)) {
          state.request.body_too_large = true;
          self.dispatch(frame->hd.stream_id, state);
        }
      }
    }
    return 0;
  }

  // Once the answer of a stream whose body is still coming has gone out, the rest is refused.
  static int on_frame_send(nghttp2_session* session, const nghttp2_frame* frame, void* user_data) {
    auto& self = self_of(user_data);
    if (!(frame->hd.flags & NGHTTP2_FLAG_END_STREAM)) return 0;
    auto it = self.streams_.find(frame->hd.stream_id);
    if (it != self.streams_.end() && !it->second.request_closed) {
      nghttp2_submit_rst_stream(session, NGHTTP2_FLAG_NONE, frame->hd.stream_id, NGHTTP2_NO_ERROR);
    }
    return 0;
  }

  static int on_stream_close(nghttp2_session*, std::int32_t id, std::uint32_t, void* user_data) {
    self_of(user_data).streams_.erase(id);
    return 0;
  }

  std::shared_ptr<Connection> connection_;
  std::string pending_;
  std::shared_ptr<const ServerContext> context_;
  std::string peer_ip_;
  nghttp2_session* session_ = nullptr;
  std::map<std::int32_t, StreamState> streams_;
  std::array<std::uint8_t, 16384> read_buffer_{};
  std::string write_buffer_;
  bool writing_ = false;
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace

void serve_http2(std::shared_ptr<Connection> connection, std::string initial,
                 std::shared_ptr<const ServerContext> context, std::string peer_ip) {
  std::make_shared<Http2Session>(std::move(connection), std::move(initial), std::move(context), std::move(peer_ip))
      ->start();
}

}  // namespace veydrin::api::transport
