#include "app/base/runtime.h"

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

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

struct Runtime::Impl {
  explicit Impl(std::size_t blocking_threads) : guard(boost::asio::make_work_guard(io)), blocking(blocking_threads) {}

  boost::asio::io_context io;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard;
  boost::asio::thread_pool blocking;
  std::vector<std::thread> workers;
  bool stopped = false;
};

Runtime::Runtime(std::size_t workers, std::size_t blocking_threads)
    : impl_(std::make_unique<Impl>(blocking_threads ? blocking_threads : std::max<std::size_t>(8, 2 * cores()))) {
  const std::size_t n = workers ? workers : cores();
  impl_->workers.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    impl_->workers.emplace_back([this] {
      for (;;) {
        try {
          impl_->io.run();
          return;
        } catch (...) {
          // Handlers are guarded; this only catches a fault of Asio itself. Keep serving.
          log_startup_event("runtime worker caught: " + current_exception_text());
        }
      }
    });
  }
}

Runtime::~Runtime() { stop(); }

boost::asio::io_context& Runtime::io() { return impl_->io; }
boost::asio::thread_pool& Runtime::blocking() { return impl_->blocking; }

void Runtime::stop() {
  if (impl_->stopped) return;
  impl_->stopped = true;
  impl_->guard.reset();
  impl_->io.stop();
  for (auto& t : impl_->workers) {
    if (t.joinable()) t.join();
  }
  impl_->blocking.stop();
  impl_->blocking.join();
}

void Runtime::spawn(std::function<void()> task, std::function<void(std::string)> on_error) {
  boost::asio::post(impl_->io, [task = std::move(task), on_error = std::move(on_error)] { guarded(task, on_error); });
}

void Runtime::spawn_blocking(std::function<void()> work, std::function<void(std::string)> on_error) {
  boost::asio::post(impl_->blocking, [work = std::move(work), on_error = std::move(on_error)] { guarded(work, on_error); });
}

Runtime& runtime() {
  static Runtime instance;
  return instance;
}

}  // namespace veydrin::base
