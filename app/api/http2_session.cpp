// HTTP/2 over nghttp2: the library keeps the protocol state, this session moves bytes between it
// and the socket and turns each finished stream into one request for the router. At most 100
// streams at once; a request the access gate refuses is answered from its header block, and a
// body past the limit is dispatched at once as too large (the rest of such a stream is dropped,
// never kept).
//
// What a peer can cost is bounded:
// - a header list past the 16 KiB we advertise ends the connection (GOAWAY ENHANCE_YOUR_CALM)
//   at the field that crosses it, before the rest is decoded: a few bytes of references to the
//   peer's HPACK table can stand for megabytes, and once a block is left half decoded the
//   table can no longer be followed;
// - answers wait in memory only up to a small budget per connection: past it, requests already
//   read wait to be served until the peer takes the answers (a peer that keeps its window shut
//   holds that budget, and is closed once no answer byte has moved for the body deadline);
// - reading stops while the frames queued for the peer pile up (a peer that sends but does not
//   read), and a peer that has not acknowledged our SETTINGS by the header deadline is closed.
// A peer that sends HEADERS or DATA on a stream it closed itself, or opens a stream below one it
// already opened, is ended with GOAWAY; nghttp2 passes over these.
#include <nghttp2/nghttp2.h>

#include <algorithm>
#include <array>
#include <bit>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <utility>

#include "app/api/transport.h"

namespace veydrin::api::transport {

namespace net = boost::asio;

namespace {

// Frames queued for the peer past which no more is read from it until they are written.
constexpr std::size_t max_outbound_frames = 256;
// Answer bytes kept for the peer past which no further request is served until it takes them,
// and requests in service at once: what a connection can hold is the budget and the answers of
// the requests already in service when it filled.
constexpr std::size_t max_buffered_answer_bytes = 256 * 1024;
constexpr int max_requests_in_service = 8;
// How many stream ids are remembered for telling a reused stream id from a new one.
constexpr std::size_t remembered_stream_ids = 1024;

// The newest ids of a growing sequence, at most `remembered_stream_ids` of them. Kept sorted
// in a ring: ids mostly come in ascending order, so adding one is a step at the back and
// forgetting one a step at the front, without a node per id.
class RecentIds {
 public:
  void add(std::int32_t id) {
    if (ids_.empty() || id > ids_.back()) {
      ids_.push_back(id);
    } else {
      const auto at = std::upper_bound(ids_.begin(), ids_.end(), id);
      if (at != ids_.begin() && *std::prev(at) == id) return;
      ids_.insert(at, id);
    }
    if (ids_.size() > remembered_stream_ids) {
      floor_ = ids_.front();
      ids_.pop_front();
    }
  }
  bool contains(std::int32_t id) const { return std::binary_search(ids_.begin(), ids_.end(), id); }
  // True when `id` is newer than every id already forgotten.
  bool remembers_around(std::int32_t id) const { return id > floor_; }

 private:
  std::deque<std::int32_t> ids_;
  std::int32_t floor_ = 0;
};

// nghttp2's memory for one session. Most of its allocations are small and last one request (a
// stream, its header fields, a frame queued for the peer), so the blocks freed are kept by size
// for the session's next requests, up to a small budget; larger ones go to malloc as they come.
// Each block carries its room in front of it (one alignment unit), for free and realloc.
class SessionMemory {
 public:
  SessionMemory() = default;
  SessionMemory(const SessionMemory&) = delete;
  SessionMemory& operator=(const SessionMemory&) = delete;
  ~SessionMemory() {
    for (FreeBlock* list : kept_) {
      while (list) std::free(room_of(std::exchange(list, list->next)));
    }
  }

  nghttp2_mem* allocator() { return &allocator_; }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  static constexpr std::size_t prefix = alignof(std::max_align_t);
  static constexpr std::size_t smallest = 32;
  static constexpr std::size_t classes = 8;  // 32 .. 4096 bytes
  static constexpr std::size_t largest_kept = smallest << (classes - 1);
  static constexpr std::size_t kept_budget = 16 * 1024;

  static std::size_t class_of(std::size_t size) {
    return size <= smallest ? 0 : static_cast<std::size_t>(std::bit_width(size - 1)) - std::bit_width(smallest - 1);
  }
  static void* room_of(void* payload) { return static_cast<char*>(payload) - prefix; }
  static std::size_t& capacity_of(void* payload) { return *static_cast<std::size_t*>(room_of(payload)); }

  void* allocate(std::size_t size) {
    const std::size_t capacity = size <= largest_kept ? smallest << class_of(size) : size;
    if (capacity <= largest_kept) {
      if (FreeBlock* block = kept_[class_of(capacity)]) {
        kept_[class_of(capacity)] = block->next;
        kept_bytes_ -= capacity;
        return block;
      }
    }
    void* room = std::malloc(prefix + capacity);
    if (!room) return nullptr;
    void* payload = static_cast<char*>(room) + prefix;
    capacity_of(payload) = capacity;
    return payload;
  }

  void release(void* payload) {
    if (!payload) return;
    const std::size_t capacity = capacity_of(payload);
    if (capacity <= largest_kept && kept_bytes_ + capacity <= kept_budget) {
      auto* block = static_cast<FreeBlock*>(payload);
      block->next = kept_[class_of(capacity)];
      kept_[class_of(capacity)] = block;
      kept_bytes_ += capacity;
      return;
    }
    std::free(room_of(payload));
  }

  void* resize(void* payload, std::size_t size) {
    if (!payload) return allocate(size);
    if (size == 0) return release(payload), nullptr;
    const std::size_t capacity = capacity_of(payload);
    if (size <= capacity) return payload;
    void* moved = allocate(size);
    if (!moved) return nullptr;
    std::memcpy(moved, payload, capacity);
    release(payload);
    return moved;
  }

  static SessionMemory& of(void* user_data) { return *static_cast<SessionMemory*>(user_data); }

  std::array<FreeBlock*, classes> kept_{};
  std::size_t kept_bytes_ = 0;
  nghttp2_mem allocator_{
      this,
      [](std::size_t size, void* user_data) { return of(user_data).allocate(size); },
      [](void* payload, void* user_data) { of(user_data).release(payload); },
      [](std::size_t count, std::size_t size, void* user_data) -> void* {
        if (size != 0 && count > SIZE_MAX / size) return nullptr;
        void* payload = of(user_data).allocate(count * size);
        if (payload) std::memset(payload, 0, count * size);
        return payload;
      },
      [](void* payload, std::size_t size, void* user_data) { return of(user_data).resize(payload, size); },
  };
};

struct StreamState {
  ApiRequest request;
  std::size_t header_bytes = 0;
  bool dispatched = false;
  bool waiting = false;         // complete, waiting for room in the answer budget
  bool request_closed = false;  // the peer ended its side
  bool peer_reset = false;      // the peer sent RST_STREAM
  bool reset_by_us = false;     // we sent RST_STREAM (frames in flight from the peer are ignored)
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
    nghttp2_session_callbacks_set_on_begin_frame_callback(callbacks, &on_begin_frame);
    nghttp2_session_callbacks_set_on_begin_headers_callback(callbacks, &on_begin_headers);
    nghttp2_session_callbacks_set_on_header_callback(callbacks, &on_header);
    nghttp2_session_callbacks_set_on_data_chunk_recv_callback(callbacks, &on_data_chunk);
    nghttp2_session_callbacks_set_on_frame_recv_callback(callbacks, &on_frame_recv);
    nghttp2_session_callbacks_set_on_stream_close_callback(callbacks, &on_stream_close);
    nghttp2_session_callbacks_set_on_frame_send_callback(callbacks, &on_frame_send);
    nghttp2_option* options = nullptr;
    nghttp2_option_new(&options);
    nghttp2_option_set_max_outbound_ack(options, 1000);
    nghttp2_session_server_new3(&session_, callbacks, this, options, memory_.allocator());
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

  bool backlogged() const { return nghttp2_session_get_outbound_queue_size(session_) > max_outbound_frames; }

  // Reads on unless the frames queued for the peer pile up; the next finished write goes on.
  void read() {
    if (backlogged()) {
      reading_paused_ = true;
      return;
    }
    connection_->read_some(net::buffer(read_buffer_), [self = shared_from_this()](error_code ec, std::size_t n) {
      if (ec) return self->close();
      if (!self->feed(self->read_buffer_.data(), n)) {
        self->flush();
        return self->close_after_flush();
      }
      self->rearm();
      self->serve_waiting();
      self->flush();
      if (self->closed_) return;
      self->read();
    });
  }

  // An idle connection may wait up to the idle limit; one with open streams the body deadline.
  // Until the peer acknowledges our SETTINGS the deadline set at the start stands. While answer
  // bytes wait for the peer, only their moving counts: whatever else it sends, a peer that
  // keeps its window shut is closed at the body deadline.
  void rearm() {
    if (!settings_acknowledged_) return;
    if (buffered_answer_bytes_ > 0 && buffered_answer_bytes_ == buffered_at_rearm_) return;
    buffered_at_rearm_ = buffered_answer_bytes_;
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
      self->serve_waiting();
      self->flush();
      if (self->closing_ && !self->writing_) return self->close();
      if (self->reading_paused_ && !self->closed_ && !self->backlogged()) {
        self->reading_paused_ = false;
        self->read();
      }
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

  // Answers a stream without the router, after the current input is taken: nghttp2 must not
  // send from its own callbacks.
  void answer_at_once(std::int32_t id, StreamState& state, ApiResponse response) {
    state.dispatched = true;
    net::post(connection_->executor(), [self = shared_from_this(), id, response = std::move(response)]() mutable {
      self->respond(id, std::move(response));
    });
  }

  bool has_room_for_answers() const {
    return buffered_answer_bytes_ < max_buffered_answer_bytes && in_service_ < max_requests_in_service;
  }

  // A complete request goes to the router, or waits its turn while answers fill the budget.
  void dispatch(std::int32_t id, StreamState& state) {
    state.dispatched = true;
    if (!has_room_for_answers() || !waiting_.empty()) {
      state.waiting = true;
      waiting_.push_back(id);
      return;
    }
    serve(id, state);
  }

  // The waiting requests, in arrival order, while there is room; a stream the peer reset
  // meanwhile is gone from the table and skipped.
  void serve_waiting() {
    while (!waiting_.empty() && has_room_for_answers() && !closed_) {
      const std::int32_t id = waiting_.front();
      waiting_.pop_front();
      if (auto it = streams_.find(id); it != streams_.end() && it->second.waiting) {
        it->second.waiting = false;
        serve(id, it->second);
      }
    }
  }

  void serve(std::int32_t id, StreamState& state) {
    ApiRequest request = std::move(state.request);
    request.peer_ip = peer_ip_;
    connection_->request_started();
    ++in_service_;
    // An answer made at once is queued at once (nghttp2 sends it with the next flush, after the
    // current input is taken); one from the blocking pool comes back to the loop first.
    bool carried_token = false;
    auto answer = context_->router->serve(
        std::move(request),
        [self = shared_from_this(), id](ApiResponse response) {
          net::post(self->connection_->executor(), [self, id, response = std::move(response)]() mutable {
            self->leave_service();
            self->respond(id, std::move(response));
          });
        },
        &carried_token);
    if (carried_token) connection_->passed_gate();
    if (answer) {
      leave_service();
      submit(id, std::move(*answer));
    }
  }

  // A request's answer came from the router (whether or not its stream is still there).
  void leave_service() { --in_service_; }

  void respond(std::int32_t id, ApiResponse response) {
    submit(id, std::move(response));
    serve_waiting();
    flush();
  }

  // Queues the answer of a stream in nghttp2 without sending it.
  void submit(std::int32_t id, ApiResponse response) {
    auto it = streams_.find(id);
    if (it == streams_.end() || closed_) return;  // the peer reset the stream meanwhile
    StreamState& state = it->second;
    buffered_answer_bytes_ -= state.body.size() - state.body_sent;
    state.answer_headers.clear();
    state.answer_headers.reserve(3 + response.headers.size());
    state.answer_headers.emplace_back(":status", std::to_string(response.status));
    if (!response.content_type.empty()) state.answer_headers.emplace_back("content-type", response.content_type);
    state.answer_headers.emplace_back("content-length", std::to_string(response.body.size()));
    for (auto& header : response.headers) state.answer_headers.push_back(std::move(header));
    state.body = response.omit_body ? std::string() : std::move(response.body);
    state.body_sent = 0;
    buffered_answer_bytes_ += state.body.size();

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
    self.buffered_answer_bytes_ -= n;
    if (state.body_sent == state.body.size()) *flags |= NGHTTP2_DATA_FLAG_EOF;
    return static_cast<ssize_t>(n);
  }

  static int on_begin_headers(nghttp2_session*, const nghttp2_frame* frame, void* user_data) {
    if (frame->hd.type == NGHTTP2_HEADERS && frame->headers.cat == NGHTTP2_HCAT_REQUEST) {
      // Room for a usual request's fields at once, not grown field by field.
      self_of(user_data).streams_[frame->hd.stream_id].request.headers.reserve(8);
    }
    return 0;
  }

  static int on_header(nghttp2_session* session, const nghttp2_frame* frame, const std::uint8_t* name,
                       std::size_t name_length, const std::uint8_t* value, std::size_t value_length, std::uint8_t,
                       void* user_data) {
    auto& self = self_of(user_data);
    auto it = self.streams_.find(frame->hd.stream_id);
    if (it == self.streams_.end()) return 0;
    StreamState& state = it->second;
    // Counted as SETTINGS_MAX_HEADER_LIST_SIZE counts (RFC 9113 section 6.5.2). Past it the
    // rest of the block is not decoded: the connection ends here.
    state.header_bytes += name_length + value_length + 32;
    if (state.header_bytes > max_header_bytes) {
      nghttp2_session_terminate_session(session, NGHTTP2_ENHANCE_YOUR_CALM);
      return NGHTTP2_ERR_CALLBACK_FAILURE;
    }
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
    if (frame->hd.type == NGHTTP2_SETTINGS && (frame->hd.flags & NGHTTP2_FLAG_ACK)) {
      self.settings_acknowledged_ = true;
      return 0;
    }
    auto it = self.streams_.find(frame->hd.stream_id);
    if (it == self.streams_.end()) return 0;
    StreamState& state = it->second;
    if (frame->hd.type == NGHTTP2_RST_STREAM) {
      state.peer_reset = true;
      return 0;
    }
    if (frame->hd.type != NGHTTP2_HEADERS && frame->hd.type != NGHTTP2_DATA) return 0;
    if (frame->hd.flags & NGHTTP2_FLAG_END_STREAM) {
      state.request_closed = true;
      if (!state.dispatched) self.dispatch(frame->hd.stream_id, state);
    } else if (frame->hd.type == NGHTTP2_HEADERS && !state.dispatched) {
      // A declared length past the limit, or a request the gate refuses, is answered before
      // any of the body is read.
      state.request.peer_ip = self.peer_ip_;
      if (auto refusal = self.context_->router->refuse_head(state.request)) {
        return self.answer_at_once(frame->hd.stream_id, state, std::move(*refusal)), 0;
      }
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

  // Once the answer of a stream whose body is still coming has gone out, the rest is read and
  // dropped for the linger time, so the peer can finish sending and read the answer; a stream
  // still open then is refused.
  static int on_frame_send(nghttp2_session*, const nghttp2_frame* frame, void* user_data) {
    auto& self = self_of(user_data);
    auto it = self.streams_.find(frame->hd.stream_id);
    if (it == self.streams_.end()) return 0;
    if (frame->hd.type == NGHTTP2_RST_STREAM) {
      it->second.reset_by_us = true;
    } else if ((frame->hd.flags & NGHTTP2_FLAG_END_STREAM) && !it->second.request_closed) {
      self.reset_after_linger(frame->hd.stream_id);
    }
    return 0;
  }

  void reset_after_linger(std::int32_t id) {
    auto timer = std::make_shared<net::steady_timer>(connection_->executor(), context_->limits.linger);
    timer->async_wait([self = shared_from_this(), timer, id](error_code) {
      if (self->closed_ || !self->streams_.contains(id)) return;
      nghttp2_submit_rst_stream(self->session_, NGHTTP2_FLAG_NONE, id, NGHTTP2_NO_ERROR);
      self->flush();
    });
  }

  static int on_stream_close(nghttp2_session*, std::int32_t id, std::uint32_t, void* user_data) {
    auto& self = self_of(user_data);
    auto it = self.streams_.find(id);
    if (it == self.streams_.end()) return 0;
    const StreamState& state = it->second;
    self.buffered_answer_bytes_ -= state.body.size() - state.body_sent;
    if (!state.reset_by_us) {
      if (state.peer_reset) {
        self.reset_by_peer_.add(id);
      } else if (state.request_closed) {
        self.ended_by_peer_.add(id);
      }
    }
    self.streams_.erase(it);
    return 0;
  }

  // HEADERS and DATA are checked against the streams the peer opened and closed before nghttp2
  // takes them: it passes over frames on a stream it no longer keeps, and the peer would wait
  // forever for an answer. A new stream below one already opened ends the connection
  // (PROTOCOL_ERROR), as does a frame on a stream the peer ended (STREAM_CLOSED); one on a stream
  // the peer reset is refused with RST_STREAM(STREAM_CLOSED). Frames after our own RST_STREAM
  // may have been in flight and are left to nghttp2, which ignores them.
  static int on_begin_frame(nghttp2_session* session, const nghttp2_frame_hd* hd, void* user_data) {
    auto& self = self_of(user_data);
    const std::int32_t id = hd->stream_id;
    if ((hd->type != NGHTTP2_HEADERS && hd->type != NGHTTP2_DATA) || id <= 0 || id % 2 == 0) return 0;
    const bool open = nghttp2_session_find_stream(session, id) != nullptr;
    if (hd->type == NGHTTP2_HEADERS && !open) {
      if (id > self.newest_opened_) {
        self.newest_opened_ = id;
        self.opened_.add(id);
        return 0;
      }
      if (!self.opened_.contains(id) && self.opened_.remembers_around(id)) {
        nghttp2_session_terminate_session(session, NGHTTP2_PROTOCOL_ERROR);  // below an opened id
        return 0;
      }
    }
    if (open) return 0;
    if (self.ended_by_peer_.contains(id)) {
      nghttp2_session_terminate_session(session, NGHTTP2_STREAM_CLOSED);
    } else if (self.reset_by_peer_.contains(id)) {
      nghttp2_submit_rst_stream(session, NGHTTP2_FLAG_NONE, id, NGHTTP2_STREAM_CLOSED);
    }
    return 0;
  }

  std::shared_ptr<Connection> connection_;
  std::string pending_;
  std::shared_ptr<const ServerContext> context_;
  std::string peer_ip_;
  SessionMemory memory_;  // outlives the session, which returns its memory when deleted
  nghttp2_session* session_ = nullptr;
  std::map<std::int32_t, StreamState> streams_;
  std::array<std::uint8_t, 16384> read_buffer_{};
  std::string write_buffer_;
  bool writing_ = false;
  bool reading_paused_ = false;
  bool settings_acknowledged_ = false;
  std::int32_t newest_opened_ = 0;
  std::size_t buffered_answer_bytes_ = 0;  // answer bodies queued, not yet handed to nghttp2
  std::size_t buffered_at_rearm_ = 0;
  int in_service_ = 0;                // requests with the router
  std::deque<std::int32_t> waiting_;  // complete requests waiting for room, in arrival order
  RecentIds opened_;                  // ids the peer opened streams with
  RecentIds ended_by_peer_;           // closed streams the peer had ended (END_STREAM), we had not reset
  RecentIds reset_by_peer_;           // streams the peer reset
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
