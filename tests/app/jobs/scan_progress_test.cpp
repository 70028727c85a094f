#include "app/jobs/scan_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

#include "core/json/value.h"

namespace veydrin::jobs {
namespace {

// Records every event the page would receive.
struct Capture {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> events;

  base::AppHandle::Emitter emitter() {
    return [this](std::string event, std::string payload) {
      std::lock_guard lock(mutex);
      events.emplace_back(std::move(event), std::move(payload));
    };
  }
  std::vector<std::string> steps() {
    std::vector<std::string> out;
    for (const auto& [event, payload] : events) {
      auto p = json::from_text<ScanProgress>(payload);
      out.push_back(std::to_string(p.current) + "/" + std::to_string(p.total));
    }
    return out;
  }
};

struct ScanProgressTest : ::testing::Test {
  base::Runtime runtime{1, 1};
  Capture capture;
  base::AppHandle app{runtime, capture.emitter()};

  std::vector<std::string> run(std::uint64_t total, int steps) {
    ScanProgressEmitter emitter(app, total);
    for (int i = 0; i < steps; ++i) emitter.emit(scan_progress_event, {0, 0, "step"});
    emitter.emit_complete("Scan complete. Preparing results...");
    return capture.steps();
  }
};

TEST_F(ScanProgressTest, NumbersStayBelowTheTotalWhateverTheEstimate) {
  using S = std::vector<std::string>;
  EXPECT_EQ(run(5, 7), (S{"1/5", "2/5", "3/5", "4/5", "5/6", "6/7", "7/8", "7/7"}));
  capture.events.clear();
  EXPECT_EQ(run(10, 3), (S{"1/10", "2/10", "3/10", "10/10"}));
  capture.events.clear();
  EXPECT_EQ(run(0, 1), (S{"1/2", "1/1"}));
  capture.events.clear();
  EXPECT_EQ(run(0, 0), (S{"1/1"}));
}

TEST_F(ScanProgressTest, PayloadKeysAndOtherEventsPassUnchanged) {
  ScanProgressEmitter emitter(app, 4);
  emitter.emit("something-else", {42, 7, "as is"});
  emitter.emit(scan_progress_event, {42, 7, "AWS dev: Analyzing Elastic IPs..."});
  ASSERT_EQ(capture.events.size(), 2u);
  EXPECT_EQ(capture.events[0],
            (std::pair<std::string, std::string>{"something-else", R"({"current":42,"total":7,"message":"as is"})"}));
  EXPECT_EQ(capture.events[1].second, R"({"current":1,"total":4,"message":"AWS dev: Analyzing Elastic IPs..."})");
}

TEST_F(ScanProgressTest, TwoThreadsNeverRepeatOrLoseANumber) {
  ScanProgressEmitter emitter(app, 50);
  constexpr int per_thread = 500;
  auto work = [&] {
    for (int i = 0; i < per_thread; ++i) emitter.emit(scan_progress_event, {0, 0, "x"});
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  std::vector<std::uint64_t> seen;
  for (const auto& [event, payload] : capture.events) {
    auto p = json::from_text<ScanProgress>(payload);
    EXPECT_GT(p.total, p.current);
    seen.push_back(p.current);
  }
  std::sort(seen.begin(), seen.end());
  ASSERT_EQ(seen.size(), 2u * per_thread);
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i + 1);
}

}  // namespace
}  // namespace veydrin::jobs
