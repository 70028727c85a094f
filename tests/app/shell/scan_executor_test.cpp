// Many scans at once on a small runtime whose cloud holds every request: the program keeps
// answering other commands, and once the cloud answers again every scan ends. Scans wait for
// their credential checks, so a scan and its check must never compete for the same threads.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/jobs/scan_entry.h"
#include "app/shell/dispatcher.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/app/shell/fake_reply.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::scan {
namespace {

using veydrin::testing::FakeReply;

// A gate the fake's handlers wait at until the test opens it.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  bool wait_for_waiters(int n, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return waiting_ >= n; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

class ScanExecutorTest : public ScanFixture {
 protected:
  ScanExecutorTest() {
    small_app_.manage(base::AppState{dir_ / "vdn_pro.db"});
    endpoints_.endpoints.set("vultr", net::kApiService, cloud_.base_url());
    jobs::install_scan_routine([this](const base::AppHandle& handle, const jobs::ScanOptions& options) {
      return run_scan(handle, options, endpoints_);
    });
  }
  ~ScanExecutorTest() override {
    gate_.open();
    jobs::install_scan_routine({});
  }

  std::shared_ptr<FakeReply> send(const std::string& command, std::string payload) {
    auto reply = std::make_shared<FakeReply>();
    EXPECT_TRUE(dispatcher_.dispatch({command, false, std::move(payload), reply}));
    return reply;
  }

  Gate gate_;
  testing::FakeHttpServer cloud_;
  ScanEndpoints endpoints_;
  // Fewer threads than scans in every pool: two for commands, two for scans, one for checks.
  base::Runtime small_runtime_{base::Runtime::Sizes{.workers = 1, .blocking = 2, .scans = 2, .checks = 1}};
  base::AppHandle small_app_{small_runtime_};
  shell::ipc::Dispatcher dispatcher_{small_app_};
};

TEST_F(ScanExecutorTest, CommandsAnswerWhileEveryScanIsHeldAndEveryScanEndsAfterwards) {
  save_account("v1", "vultr", "prod", R"({"api_key":"key"})", 45);
  cloud_.on("GET", "*", [this](const testing::FakeRequest&) {
    gate_.wait();
    return testing::json_answer(R"({"error":"","status":401})", 401);
  });

  constexpr int kScans = 6;
  std::vector<std::shared_ptr<FakeReply>> scans;
  for (int i = 0; i < kScans; ++i)
    scans.push_back(send("run_scan", R"({"demoMode":false,"includeKubernetes":false,"includeAiRuntime":false})"));
  ASSERT_TRUE(gate_.wait_for_waiters(1, std::chrono::seconds(10))) << "no scan reached the cloud";

  // Every scan is held (by the cloud, or queued behind those it holds); other commands still answer.
  for (int i = 0; i < 3; ++i) {
    auto answer = send("get_scan_history", "{}")->wait();
    EXPECT_TRUE(answer.ok) << answer.json;
  }
  for (const auto& scan : scans) EXPECT_EQ(scan->answers(), 0);

  gate_.open();
  for (const auto& scan : scans) {
    auto answer = scan->wait();
    EXPECT_NE(answer.json, "<no answer>");
  }
}

}  // namespace
}  // namespace veydrin::scan
