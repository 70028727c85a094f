#pragma once
// A mutex that grants the lock in the order it was asked for, and whose waiters may give up
// after a time limit without disturbing the queue. The proxy and AWS credential locks use it,
// so a long scan cannot starve a connection test that asked first.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

namespace veydrin::env {

class FairMutex {
 public:
  void lock();
  bool try_lock();
  template <class Rep, class Period>
  bool try_lock_for(std::chrono::duration<Rep, Period> limit) {
    return wait_until(std::chrono::steady_clock::now() + limit);
  }
  void unlock();
  // How many threads wait in line (lets a test line them up without sleeping).
  std::size_t waiting();

 private:
  bool wait_until(std::chrono::steady_clock::time_point deadline);

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  std::uint64_t next_ticket_ = 0;
  std::deque<std::uint64_t> waiting_;
};

}  // namespace veydrin::env
