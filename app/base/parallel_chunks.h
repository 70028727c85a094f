#pragma once
// Runs work over a large list on a few threads of its own: `each(first, last)` is called once
// per chunk of [0, count), the chunks in parallel, and the call returns when all have ended. For
// per-item work that reads shared data and writes only its own items (a million findings' keys);
// small lists run on the calling thread. The first exception of a chunk is thrown again here.
#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace veydrin::base {

// At most this many threads, and no thread for fewer than `kItemsPerThread` items.
inline constexpr std::size_t kMaxChunkThreads = 8;
inline constexpr std::size_t kItemsPerThread = 16'384;

// The cores this process may run on: its affinity, which a launcher or the user may have
// narrowed, else the machine's. Chunks beyond them would run in a second round on the same
// cores, and the call would end with its slowest.
inline std::size_t usable_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0)
    if (const int count = CPU_COUNT(&set); count > 0) return static_cast<std::size_t>(count);
  return std::max<std::size_t>(1, std::thread::hardware_concurrency());
}

template <class Each>
void parallel_chunks(std::size_t count, Each&& each) {
  const std::size_t cores = usable_cores();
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

// The items of [0, count) that `passes`, in order, tested on a few threads (a search over a
// million findings). `passes` reads shared data only.
template <class Passes>
std::vector<std::size_t> parallel_positions(std::size_t count, Passes&& passes) {
  // Each chunk keeps its own passing positions; joined in chunk order they are in list order.
  std::mutex lock;
  std::vector<std::pair<std::size_t, std::vector<std::size_t>>> chunks;
  parallel_chunks(count, [&](std::size_t first, std::size_t last) {
    std::vector<std::size_t> found;
    for (std::size_t i = first; i < last; ++i)
      if (passes(i)) found.push_back(i);
    const std::scoped_lock hold(lock);
    chunks.emplace_back(first, std::move(found));
  });
  std::sort(chunks.begin(), chunks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  if (chunks.size() == 1) return std::move(chunks.front().second);
  std::vector<std::size_t> out;
  std::size_t total = 0;
  for (const auto& chunk : chunks) total += chunk.second.size();
  out.reserve(total);
  for (const auto& chunk : chunks) out.insert(out.end(), chunk.second.begin(), chunk.second.end());
  return out;
}

// A list of `count` default items whose memory was first touched on a few threads: at a million
// large items, the page faults of a fresh allocation on one thread cost more than making them.
template <class T>
std::vector<T> sized_in_parallel(std::size_t count) {
  std::vector<T> out;
  out.reserve(count);
  auto* bytes = reinterpret_cast<volatile unsigned char*>(out.data());
  constexpr std::size_t kPage = 4096;
  const std::size_t size = count * sizeof(T);
  parallel_chunks((size + kPage - 1) / kPage, [&](std::size_t first, std::size_t last) {
    for (std::size_t page = first; page < last; ++page) bytes[page * kPage] = 0;
  });
  out.resize(count);
  return out;
}

}  // namespace veydrin::base
