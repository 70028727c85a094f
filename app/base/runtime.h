#pragma once
// The asynchronous runtime: one io_context run by one thread per core for tasks and timers, event
// loops of one thread each for work that keeps to one thread, and thread pools for blocking work
// (SQLite, libcurl, child processes). Every task catches every
// exception at its edge: an exception that escapes a thread ends the process.
//
// Blocking work is split by how long it holds a thread, so that no task ever waits for a task of
// its own pool (which deadlocks once every thread of the pool waits):
//   blocking: commands, routes and other short work; answers must keep coming however many scans run.
//   scans:    whole scans and metric collections, which hold a thread for minutes.
//   checks:   the credential checks a scan waits for before it starts an account.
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
  struct Sizes {
    std::size_t workers = 0;   // default: one per core
    std::size_t blocking = 0;  // default: at least 8
    std::size_t scans = 0;     // default: at least 8
    std::size_t checks = 0;    // default: at least 4
  };
  explicit Runtime(std::size_t workers = 0, std::size_t blocking_threads = 0);
  explicit Runtime(Sizes sizes);
  ~Runtime();  // stops the loop and joins every thread
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  boost::asio::io_context& io();
  boost::asio::thread_pool& blocking();

  // Event loops run by one thread each, as many as the workers, started on first use. What is
  // bound to one of them (a connection of the local API and everything it does) runs its every
  // step on that thread: no step waits for another thread's lock or finds its data in another
  // core's cache, and no strand is needed to keep its steps apart.
  std::size_t loop_count() const;
  boost::asio::io_context& loop(std::size_t index);

  // Runs `task` on a worker thread. An exception that escapes it goes to `on_error` (its text).
  void spawn(std::function<void()> task, std::function<void(std::string)> on_error = {});
  // Runs blocking `work` on the blocking pool, same error rule.
  void spawn_blocking(std::function<void()> work, std::function<void(std::string)> on_error = {});
  // Runs a scan (or a metric collection) on the scan pool, same error rule.
  void spawn_scan(std::function<void()> work, std::function<void(std::string)> on_error = {});
  // Runs a credential check that a scan waits for on the check pool, same error rule.
  void spawn_check(std::function<void()> work, std::function<void(std::string)> on_error = {});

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
