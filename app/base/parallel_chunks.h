#pragma once
// Runs work over a large list on a few threads of its own: `each(first, last)` is called once
// per chunk of [0, count), the chunks in parallel, and the call returns when all have ended. For
// per-item work that reads shared data and writes only its own items (a million findings' keys);
// small lists run on the calling thread. The first exception of a chunk is thrown again here.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace veydrin::base {

// At most this many threads, and no thread for fewer than `kItemsPerThread` items.
inline constexpr std::size_t kMaxChunkThreads = 8;
inline constexpr std::size_t kItemsPerThread = 16'384;

template <class Each>
void parallel_chunks(std::size_t count, Each&& each) {
  const std::size_t cores = std::max<std::size_t>(1, std::thread::hardware_concurrency());
  const std::size_t threads = std::clamp<std::size_t>(count / kItemsPerThread, 1, std::min(cores, kMaxChunkThreads));
  if (threads == 1) {
    each(std::size_t{0}, count);
    return;
  }
  std::exception_ptr failure;
  std::mutex failure_lock;
  const std::size_t chunk = (count + threads - 1) / threads;
  {
    std::vector<std::jthread> running;
    running.reserve(threads);
    for (std::size_t first = 0; first < count; first += chunk) {
      running.emplace_back([&, first] {
        try {
          each(first, std::min(count, first + chunk));
        } catch (...) {
          const std::scoped_lock hold(failure_lock);
          if (!failure) failure = std::current_exception();
        }
      });
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace veydrin::base
