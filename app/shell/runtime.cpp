#include "app/shell/runtime.h"

#include <algorithm>
#include <stdexcept>

#include "app/shell/startup_log.h"

namespace veydrin::shell {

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

Runtime::Runtime(std::size_t workers, std::size_t blocking_threads)
    : guard_(boost::asio::make_work_guard(io_)),
      blocking_(blocking_threads ? blocking_threads : std::max<std::size_t>(8, 2 * cores())) {
  const std::size_t n = workers ? workers : cores();
  workers_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    workers_.emplace_back([this] {
      for (;;) {
        try {
          io_.run();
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

void Runtime::stop() {
  if (stopped_) return;
  stopped_ = true;
  guard_.reset();
  io_.stop();
  for (auto& t : workers_) {
    if (t.joinable()) t.join();
  }
  blocking_.stop();
  blocking_.join();
}

void Runtime::spawn(std::function<void()> task, std::function<void(std::string)> on_error) {
  boost::asio::post(io_, [task = std::move(task), on_error = std::move(on_error)] { guarded(task, on_error); });
}

void Runtime::spawn_blocking(std::function<void()> work, std::function<void(std::string)> on_error) {
  boost::asio::post(blocking_, [work = std::move(work), on_error = std::move(on_error)] { guarded(work, on_error); });
}

Runtime& runtime() {
  static Runtime instance;
  return instance;
}

}  // namespace veydrin::shell
