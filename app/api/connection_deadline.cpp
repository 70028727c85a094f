#include "app/api/connection_deadline.h"

namespace veydrin::api::transport {

void ConnectionDeadline::cancel() {
  clear();
  armed_ = Clock::time_point::max();
  timer_.cancel();
}

void ConnectionDeadline::arm() {
  armed_ = deadline_;
  timer_.expires_at(armed_);
  timer_.async_wait([this, owner = owner_](error_code ec) {
    if (ec) return;  // re-armed earlier or cancelled: a newer wait or none stands
    const auto alive = owner.lock();
    if (!alive) return;
    armed_ = Clock::time_point::max();
    if (deadline_ == Clock::time_point::max()) return;
    if (deadline_ <= Clock::now()) return alive->close();
    arm();
  });
}

}  // namespace veydrin::api::transport
