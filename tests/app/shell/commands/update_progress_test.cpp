#include "app/shell/update_progress.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <vector>

namespace {

using namespace veydrin;

TEST(UpdateProgress, Scale) {
  struct Case {
    std::uint64_t downloaded, total;
    double expected;
  } cases[] = {
      {250'000, 1'000'000, 25.0}, {1'200'000, 1'000'000, 100.0}, {0, 1'000'000, 0.0},    {0, 0, 0.0}, {1, 0, 1.0},
      {20'971'520, 0, 47.5},      {41'943'040, 0, 95.0},         {100'000'000, 0, 95.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(shell::compute_update_progress(c.downloaded, c.total), c.expected)
        << c.downloaded << "/" << c.total;
}

TEST(UpdateProgress, DetailPayload) {
  EXPECT_EQ(
      shell::update_progress_detail_json("downloading", 25.0, 10, 40, "https://h/x.exe", "Downloading installer..."),
      R"({"downloaded_bytes":10,"message":"Downloading installer...","progress":25.0,"stage":"downloading","total_bytes":40,"url":"https://h/x.exe"})");
  EXPECT_EQ(
      shell::update_progress_detail_json("selecting_route", 0.0, 0, 0, std::nullopt, "m"),
      R"({"downloaded_bytes":0,"message":"m","progress":0.0,"stage":"selecting_route","total_bytes":null,"url":""})");
  EXPECT_EQ(shell::update_progress_detail_json("x", std::nan(""), 0, std::nullopt, std::nullopt, ""),
            R"({"downloaded_bytes":0,"message":"","progress":null,"stage":"x","total_bytes":null,"url":""})");
}

TEST(UpdateProgress, CancelMarkerAndCommand) {
  EXPECT_EQ(shell::make_update_canceled_error().size(), 27u);
  EXPECT_TRUE(shell::is_update_canceled_error("stopped: __update_canceled_by_user__ here"));
  EXPECT_FALSE(shell::is_update_canceled_error("the download was canceled by the user"));

  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> events;
  base::Runtime runtime{1, 1};
  base::AppHandle app{runtime, [&](std::string event, std::string payload) {
                        std::lock_guard lock(mutex);
                        events.emplace_back(std::move(event), std::move(payload));
                      }};
  shell::reset_update_cancel();
  EXPECT_FALSE(shell::is_update_cancel_requested());
  shell::cancel_update_download_body(app);
  shell::cancel_update_download_body(app);
  EXPECT_TRUE(shell::is_update_cancel_requested());
  ASSERT_EQ(events.size(), 2u);
  for (const auto& [event, payload] : events) {
    EXPECT_EQ(event, "update-progress-detail");
    EXPECT_EQ(
        payload,
        R"({"downloaded_bytes":0,"message":"Cancel requested. Stopping download...","progress":0.0,"stage":"cancel_requested","total_bytes":null,"url":""})");
  }
  shell::reset_update_cancel();
}

}  // namespace
