#include "core/net/body_stream.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace veydrin::net {

struct BodyStream::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Event> events;
  bool chunk_pending = false;
  bool aborted = false;
};

BodyStream::BodyStream(const HttpClient& client, Request request) : state_(std::make_shared<State>()) {
  auto state = state_;
  request.on_head = [state](long status, const Headers& headers) {
    std::lock_guard lock(state->mutex);
    state->events.push_back({Event::Kind::head, status, headers, {}});
    state->changed.notify_all();
    return !state->aborted;
  };
  request.on_body = [state](std::string_view chunk) {
    std::unique_lock lock(state->mutex);
    state->changed.wait(lock, [&] { return state->aborted || !state->chunk_pending; });
    if (state->aborted) return false;
    state->chunk_pending = true;
    state->events.push_back({Event::Kind::chunk, 0, {}, std::string(chunk)});
    state->changed.notify_all();
    return true;
  };
  request.on_progress = [state](std::uint64_t, std::optional<std::uint64_t>) {
    std::lock_guard lock(state->mutex);
    return !state->aborted;
  };
  transfer_ = std::thread([state, client, request = std::move(request)] {
    Event last;
    try {
      const Response response = client.send(request);
      last = {Event::Kind::end, response.status, response.headers, {}};
    } catch (const std::exception& e) {
      last = {Event::Kind::error, 0, {}, e.what()};
    } catch (...) {
      last = {Event::Kind::error, 0, {}, "unknown transfer failure"};
    }
    std::lock_guard lock(state->mutex);
    state->events.push_back(std::move(last));
    state->changed.notify_all();
  });
}

BodyStream::~BodyStream() {
  {
    std::lock_guard lock(state_->mutex);
    state_->aborted = true;
    state_->changed.notify_all();
  }
  transfer_.join();
}

BodyStream::Event BodyStream::next(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  if (!state_->changed.wait_for(lock, std::max(limit, std::chrono::milliseconds(0)),
                                [&] { return !state_->events.empty(); }))
    return {};
  Event event = std::move(state_->events.front());
  state_->events.pop_front();
  if (event.kind == Event::Kind::chunk) {
    state_->chunk_pending = false;
    state_->changed.notify_all();
  }
  return event;
}

BodyStream::Opened BodyStream::open(const HttpClient& client, Request request, const RedirectPolicy& policy,
                                    const WaitForHead& wait) {
  for (int hop = 0;; ++hop) {
    policy.check_address(request.url);
    auto stream = std::make_unique<BodyStream>(client, request);
    Event head = wait(*stream);
    if (head.kind == Event::Kind::error) throw std::runtime_error(head.data);
    const auto location = find_header(head.headers, "Location");
    if (!is_redirect_status(head.status) || !location) return {std::move(stream), std::move(head)};
    if (hop >= policy.max_hops) throw std::runtime_error("too many redirects");
    request.url = redirect_target(request.url, *location);
  }
}

}  // namespace veydrin::net
