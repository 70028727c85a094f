#pragma once
// One GET whose answer arrives as events: first the head, then chunks, then the end or an error,
// for a caller that judges the answer as it comes and keeps its own stall and cancel rules (a
// long download). The transfer runs on its own thread and hands over at most one chunk at a time,
// so memory holds one chunk of the body. Giving the stream up stops the transfer and joins its
// thread: the transfer notices within about a second (the client asks for progress at least that
// often), and no transfer outlives the caller that started it.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "core/net/http_client.h"
#include "core/net/redirect_policy.h"

namespace veydrin::net {

class BodyStream {
 public:
  struct Event {
    enum class Kind { head, chunk, end, error, none } kind = Kind::none;
    long status = 0;
    Headers headers;
    std::string data;  // a chunk, or the error text
  };

  // Starts the transfer; `request`'s streaming callbacks are the stream's own.
  BodyStream(const HttpClient& client, Request request);
  ~BodyStream();
  BodyStream(const BodyStream&) = delete;
  BodyStream& operator=(const BodyStream&) = delete;

  // The next event, or one of kind none when `limit` passed without one.
  Event next(std::chrono::milliseconds limit);

  // What open() gives: the stream of the final answer and that answer's head.
  struct Opened;
  using WaitForHead = std::function<Event(BodyStream&)>;
  // Sends the GET and waits for its head, following redirects as `policy` allows. `wait` waits
  // for one event of a stream and throws when the caller's patience ends; an error event is
  // thrown as std::runtime_error with its text, as are the policy's refusals.
  static Opened open(const HttpClient& client, Request request, const RedirectPolicy& policy, const WaitForHead& wait);

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread transfer_;
};

struct BodyStream::Opened {
  std::unique_ptr<BodyStream> stream;
  Event head;
};

}  // namespace veydrin::net
