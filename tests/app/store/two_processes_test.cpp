// Two processes on one store, as a second instance of the program (or the UI harness, or a tool)
// beside the first: each opens the store again and again while its other threads write, as
// every command and API request does, and SQLite's own locking keeps the file whole.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/store/audit_log.h"
#include "app/store/scan_results.h"
#include "tests/app/store/store_fixture.h"

namespace veydrin::store::testing {
namespace {

using namespace std::chrono_literals;

std::vector<WastedResource> findings_of(int writer, int round) {
  std::vector<WastedResource> out;
  for (int i = 0; i < 200; ++i)
    out.push_back({"vol-" + std::to_string(writer) + "-" + std::to_string(round) + "-" + std::to_string(i), "AWS",
                   "eu-west-1", "EBS Volume", std::string(200, 'd'), 1.5, "DELETE"});
  return out;
}

// What one process does for `length`: a writer on a pool it keeps (as the long-lived work of a
// scan), when `keeps_a_pool`, beside one that opens the store for every write and lets it go
// again (as every command and API request does). Busy answers are SQLite's locking at work and
// are tried again; any other failure (a malformed file above all) is counted.
struct Outcome {
  int writes = 0;
  int failures = 0;
  std::string first_failure;
};

Outcome write_for(const std::filesystem::path& path, const std::shared_ptr<const platform::SecretProtector>& secrets,
                  int process, bool keeps_a_pool, std::chrono::milliseconds length) {
  std::atomic<int> writes = 0, failures = 0;
  std::mutex first_mutex;
  std::string first_failure;
  const auto end = std::chrono::steady_clock::now() + length;
  auto attempt = [&](auto&& write) {
    try {
      write();
      ++writes;
    } catch (const std::exception& e) {
      const std::string text = e.what();
      if (text.find("database is locked") != std::string::npos) return;
      ++failures;
      std::lock_guard lock(first_mutex);
      if (first_failure.empty()) first_failure = text;
    }
  };
  std::vector<std::thread> threads;
  if (keeps_a_pool) {
    threads.emplace_back([&] {
      const StorePool pool = init_db(path, secrets);
      for (int round = 0; std::chrono::steady_clock::now() < end; ++round)
        attempt([&] { save_scan_results(pool, findings_of(process, round)); });
    });
  }
  threads.emplace_back([&] {
    for (int round = 0; std::chrono::steady_clock::now() < end; ++round)
      attempt([&] {
        const StorePool pool = init_db(path, secrets);
        record_audit_log(pool, "WRITE", std::to_string(process), "round " + std::to_string(round));
      });
  });
  for (auto& thread : threads) thread.join();
  return {writes, failures, first_failure};
}

TEST_F(StoreTest, TwoProcessesWritingAtOnceKeepTheFileWhole) {
  open();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const Outcome outcome = write_for(db_path, secrets, 2, false, 4s);
    _exit(outcome.failures == 0 && outcome.writes > 0 ? 0 : 1);
  }
  const Outcome outcome = write_for(db_path, secrets, 1, true, 4s);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second process failed to write";
  EXPECT_EQ(outcome.failures, 0) << outcome.first_failure;
  EXPECT_GT(outcome.writes, 0);
  EXPECT_EQ(text("SELECT integrity_check AS v FROM pragma_integrity_check"), "ok");
}

}  // namespace
}  // namespace veydrin::store::testing
