#include "app/base/runtime.h"

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/base/startup_log.h"

namespace veydrin::base {

namespace {
std::size_t cores() { return std::max<std::size_t>(1, std::thread::hardware_concurrency()); }

// Runs `fn`; an escaping exception becomes a call of `on_error` (or a log line when nobody asked).
void guarded(const std::function<void()>& fn, const std::function<void(std::string)>& on_error) {
  try {
    fn();
  } catch (...) {
    std::string text = current_exception_text();
    try {
      if (on_error) {
        on_error(std::move(text));
      } else {
        log_startup_event("task failed: " + text);
      }
    } catch (...) {
      log_startup_event("task failed and its error handler failed: " + text);
    }
  }
}
}  // namespace

std::string current_exception_text() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

namespace {
// Runs `io` until it is stopped. Handlers are guarded; a fault of Asio itself is logged and the
// loop goes on serving.
void run_until_stopped(boost::asio::io_context& io) {
  for (;;) {
    try {
      io.run();
      return;
    } catch (...) {
      log_startup_event("runtime worker caught: " + current_exception_text());
    }
  }
}
}  // namespace

// An event loop and the one thread that runs it.
struct RuntimeLoop {
  boost::asio::io_context io{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{boost::asio::make_work_guard(io)};
  std::thread thread;
};

struct Runtime::Impl {
  explicit Impl(const Sizes& sizes)
      : loop_count(sizes.workers ? sizes.workers : cores()),
        guard(boost::asio::make_work_guard(io)),
        blocking(sizes.blocking ? sizes.blocking : std::max<std::size_t>(8, 2 * cores())),
        scans(sizes.scans ? sizes.scans : std::max<std::size_t>(8, cores())),
        checks(sizes.checks ? sizes.checks : std::max<std::size_t>(4, cores() / 2)) {}

  // The loops outlive the io_context and the pools: work queued there (a pending accept, a
  // blocking task's answer) may hold sockets bound to a loop.
  std::size_t loop_count;
  std::vector<std::unique_ptr<RuntimeLoop>> loops;
  std::once_flag loops_started;
  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard;
  boost::asio::thread_pool blocking;
  boost::asio::thread_pool scans;
  boost::asio::thread_pool checks;
  std::vector<std::thread> workers;
  bool stopped = false;
};

Runtime::Runtime(std::size_t workers, std::size_t blocking_threads)
    : Runtime(Sizes{.workers = workers, .blocking = blocking_threads}) {}

Runtime::Runtime(Sizes sizes) : impl_(std::make_unique<Impl>(sizes)) {
  impl_->workers.reserve(impl_->loop_count);
  for (std::size_t i = 0; i < impl_->loop_count; ++i) {
    impl_->workers.emplace_back([this] { run_until_stopped(impl_->io); });
  }
}

Runtime::~Runtime() { stop(); }

boost::asio::io_context& Runtime::io() { return impl_->io; }
boost::asio::thread_pool& Runtime::blocking() { return impl_->blocking; }

std::size_t Runtime::loop_count() const { return impl_->loop_count; }

boost::asio::io_context& Runtime::loop(std::size_t index) {
  std::call_once(impl_->loops_started, [this] {
    for (std::size_t i = 0; i < impl_->loop_count; ++i) {
      auto loop = std::make_unique<RuntimeLoop>();
      loop->thread = std::thread([io = &loop->io] { run_until_stopped(*io); });
      impl_->loops.push_back(std::move(loop));
    }
  });
  return impl_->loops.at(index)->io;
}

void Runtime::stop() {
  if (impl_->stopped) return;
  impl_->stopped = true;
  impl_->guard.reset();
  impl_->io.stop();
  for (auto& t : impl_->workers) {
    if (t.joinable()) t.join();
  }
  // Scans wait for checks, and both may post short work: stop the waiting pools first.
  for (auto* pool : {&impl_->scans, &impl_->checks, &impl_->blocking}) {
    pool->stop();
    pool->join();
  }
  // Last, as the pools' work may still hand answers to a loop.
  std::call_once(impl_->loops_started, [] {});  // none start from now on
  for (auto& loop : impl_->loops) {
    loop->guard.reset();
    loop->io.stop();
    if (loop->thread.joinable()) loop->thread.join();
  }
}

void Runtime::spawn(std::function<void()> task, std::function<void(std::string)> on_error) {
  boost::asio::post(impl_->io, [task = std::move(task), on_error = std::move(on_error)] { guarded(task, on_error); });
}

namespace {
void post_guarded(boost::asio::thread_pool& pool, std::function<void()> work,
                  std::function<void(std::string)> on_error) {
  boost::asio::post(pool, [work = std::move(work), on_error = std::move(on_error)] { guarded(work, on_error); });
}
}  // namespace

void Runtime::spawn_blocking(std::function<void()> work, std::function<void(std::string)> on_error) {
  post_guarded(impl_->blocking, std::move(work), std::move(on_error));
}

void Runtime::spawn_scan(std::function<void()> work, std::function<void(std::string)> on_error) {
  post_guarded(impl_->scans, std::move(work), std::move(on_error));
}

void Runtime::spawn_check(std::function<void()> work, std::function<void(std::string)> on_error) {
  post_guarded(impl_->checks, std::move(work), std::move(on_error));
}

Runtime& runtime() {
  static Runtime instance;
  return instance;
}

}  // namespace veydrin::base
