#pragma once
// The asynchronous runtime: one io_context run by one thread per core for tasks and timers, and
// a separate thread pool for blocking work (SQLite, libcurl, child processes). Every task
// catches every exception at its edge: an exception that escapes a thread ends the process.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// Asio's headers are heavy and only the few files that use timers need them.
namespace boost::asio {
class io_context;
class thread_pool;
}  // namespace boost::asio

namespace veydrin::base {

class Runtime {
 public:
  // Defaults: one worker per core; blocking pool of at least 8 threads.
  explicit Runtime(std::size_t workers = 0, std::size_t blocking_threads = 0);
  ~Runtime();  // stops the loop and joins every thread
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::io_context& io();
  boost::asio::thread_pool& blocking();

  // Runs `task` on a worker thread. An exception that escapes it goes to `on_error` (its text).
  void spawn(std::function<void()> task, std::function<void(std::string)> on_error = {});
  // Runs blocking `work` on the blocking pool, same error rule.
  void spawn_blocking(std::function<void()> work, std::function<void(std::string)> on_error = {});

  // Stops the loop and joins the threads (idempotent).
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The text of the exception in flight (inside a catch block).
std::string current_exception_text();

// The process-wide runtime, started on first use; main stops it before the process ends.
Runtime& runtime();

}  // namespace veydrin::base
