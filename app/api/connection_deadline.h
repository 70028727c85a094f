#pragma once
// One deadline for whatever a connection has pending, kept by a single timer that is re-armed
// lazily: moving the deadline later only records it, and the timer, when it fires early, waits
// again for the deadline then set. A request's steps (idle wait, header, answer) mostly move the
// deadline later, so the timer is touched about once per header deadline, not on every read and
// write. Past the deadline the connection closes, which ends whatever it has pending.
#include <boost/asio/basic_waitable_timer.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <memory>

#include "app/api/transport.h"

namespace veydrin::api::transport {

// Each connection lives on one of the runtime's single-thread event loops, whose executor keeps
// its steps apart as a strand would, and is named by its concrete type: a type-erased executor
// would be copied and queried on every operation.
using LoopExecutor = boost::asio::io_context::executor_type;

class ConnectionDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ConnectionDeadline(const LoopExecutor& loop) : timer_(loop) {}

  // The connection that holds this deadline and closes once it has passed. A wait holds it
  // weakly: it keeps nothing alive, and a wait that completes after the connection has gone
  // touches nothing.
  void watch(std::weak_ptr<Connection> owner) { owner_ = std::move(owner); }

  void set(std::chrono::milliseconds limit) {
    deadline_ = Clock::now() + limit;
    if (deadline_ < armed_) arm();
  }
  void clear() { deadline_ = Clock::time_point::max(); }
  void cancel();

 private:
  void arm();

  boost::asio::basic_waitable_timer<Clock, boost::asio::wait_traits<Clock>, LoopExecutor> timer_;
  std::weak_ptr<Connection> owner_;
  Clock::time_point deadline_ = Clock::time_point::max();
  Clock::time_point armed_ = Clock::time_point::max();  // when the pending wait ends; max: none
};

}  // namespace veydrin::api::transport
