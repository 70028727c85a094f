#include "core/env/fair_mutex.h"

#include <algorithm>

namespace veydrin::env {

void FairMutex::lock() { wait_until(std::chrono::steady_clock::time_point::max()); }

bool FairMutex::try_lock() {
  std::lock_guard guard(mutex_);
  if (held_ || !waiting_.empty()) return false;
  held_ = true;
  return true;
}

bool FairMutex::wait_until(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock guard(mutex_);
  if (!held_ && waiting_.empty()) {
    held_ = true;
    return true;
  }
  std::uint64_t ticket = next_ticket_++;
  waiting_.push_back(ticket);
  auto my_turn = [&] { return !held_ && waiting_.front() == ticket; };
  bool granted = deadline == std::chrono::steady_clock::time_point::max()
                     ? (changed_.wait(guard, my_turn), true)
                     : changed_.wait_until(guard, deadline, my_turn);
  if (!granted) {
    waiting_.erase(std::find(waiting_.begin(), waiting_.end(), ticket));
    changed_.notify_all();  // the next in line may now be at the front
    return false;
  }
  waiting_.pop_front();
  held_ = true;
  return true;
}

void FairMutex::unlock() {
  {
    std::lock_guard guard(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

std::size_t FairMutex::waiting() {
  std::lock_guard guard(mutex_);
  return waiting_.size();
}

}  // namespace veydrin::env
