#include "app/store_commands/monitor_snapshots.h"

#include <gtest/gtest.h>

#include "tests/app/store_commands/command_fixture.h"

namespace veydrin::store_commands::testing {
namespace {

struct MonitorTest : CommandTest {
  // One collection: a history row per CPU figure (nullopt for a resource without one).
  void collect(std::int64_t at, const std::vector<std::optional<double>>& cpus) {
    auto connection = raw();
    store::sql::Statement insert(connection,
                                 "INSERT INTO resource_metrics_history (resource_id, cpu_utilization, collected_at) "
                                 "VALUES ('r', ?, ?)");
    for (const auto& cpu : cpus) {
      insert.bind_all(cpu, at);
      insert.run();
      insert.reset();
    }
  }
  void collect(std::int64_t at, std::size_t rows) { collect(at, std::vector<std::optional<double>>(rows)); }

  std::vector<store::MonitorSnapshot> series(const std::string& payload) {
    const Answer answer = call("get_monitor_snapshots", payload);
    EXPECT_TRUE(answer.ok) << answer.json;
    return answer.ok ? json::from_text<std::vector<store::MonitorSnapshot>>(answer.json)
                     : std::vector<store::MonitorSnapshot>{};
  }
  static std::int64_t floor_to(std::int64_t t, std::int64_t width) { return t / width * width; }
};

std::vector<std::optional<double>> cpus(std::size_t idle, std::size_t high, std::size_t others) {
  std::vector<std::optional<double>> out(idle, 1.9);
  out.insert(out.end(), high, 80.1);
  out.insert(out.end(), others, std::nullopt);
  return out;
}

TEST_F(MonitorTest, BucketsAverageTheCollectionsSinceTheCutOff) {
  create_store();
  EXPECT_EQ(call("get_monitor_snapshots", R"({"demoMode":false,"windowDays":7})"), ok("[]"));
  EXPECT_EQ(call("get_monitor_snapshots", R"({"demoMode":false})"), ok("[]"));

  const std::int64_t cutoff = now - 7 * 86'400;
  const std::int64_t width = 10'800;
  collect(cutoff - 1, 5);                           // before the window
  collect(cutoff, {std::nullopt, 2.0, 80.0, 0.0});  // at the cut-off; exactly 2 and 80 are neither
  const std::int64_t bucket = floor_to(now - 86'400, width);
  collect(bucket, cpus(4, 1, 5));               // 10 rows
  collect(bucket + 60, cpus(5, 2, 6));          // 13 rows: 11.5, 4.5 and 1.5 round up
  collect(bucket + width, cpus(1, 0, 9));       // 10 rows
  collect(bucket + width + 1, cpus(2, 0, 10));  // 12 rows: 11 and 1.5
  EXPECT_EQ(series(R"({"demoMode":false,"windowDays":7})"),
            (std::vector<store::MonitorSnapshot>{
                {floor_to(cutoff, width), 4, 1, 0}, {bucket, 12, 5, 2}, {bucket + width, 11, 2, 0}}));

  // Without a window: the latest collections one by one, oldest first.
  EXPECT_EQ(series(R"({"demoMode":false,"windowDays":null})"),
            (std::vector<store::MonitorSnapshot>{{cutoff - 1, 5, 0, 0},
                                                 {cutoff, 4, 1, 0},
                                                 {bucket, 10, 4, 1},
                                                 {bucket + 60, 13, 5, 2},
                                                 {bucket + width, 10, 1, 0},
                                                 {bucket + width + 1, 12, 2, 0}}));
}

TEST_F(MonitorTest, TheWindowChoosesTheCutOffAndTheBucketWidth) {
  create_store();
  const std::int64_t recent = now - 3'600, two_days = now - 2 * 86'400, day_89 = now - 89 * 86'400,
                     day_100 = now - 100 * 86'400;
  for (std::int64_t at : {recent, two_days, day_89, day_100}) collect(at, 1);
  auto points = [](std::vector<std::int64_t> times) {
    std::vector<store::MonitorSnapshot> out;
    for (std::int64_t t : times) out.push_back({t, 1, 0, 0});
    return out;
  };
  struct Case {
    const char* window;
    std::vector<store::MonitorSnapshot> expected;
  } cases[] = {
      {"0", points({floor_to(recent, 10'800)})},
      {"-3", points({floor_to(recent, 10'800)})},
      {"7", points({floor_to(two_days, 10'800), floor_to(recent, 10'800)})},
      {"8", points({floor_to(two_days, 43'200), floor_to(recent, 43'200)})},
      {"30", points({floor_to(two_days, 43'200), floor_to(recent, 43'200)})},
      {"31", points({floor_to(two_days, 86'400), floor_to(recent, 86'400)})},
      {"365", points({floor_to(day_89, 86'400), floor_to(two_days, 86'400), floor_to(recent, 86'400)})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(series(std::string(R"({"demoMode":false,"windowDays":)") + c.window + "}"), c.expected) << c.window;
}

TEST_F(MonitorTest, WithoutAWindowTheLatest24Collections) {
  create_store();
  for (std::int64_t i = 0; i < 30; ++i) collect(1'000 + i, 1);
  const auto answered = series(R"({"demoMode":false})");
  ASSERT_EQ(answered.size(), 24u);
  EXPECT_EQ(answered.front().collected_at, 1'006);
  EXPECT_EQ(answered.back().collected_at, 1'029);

  exec("INSERT INTO resource_metrics_history (resource_id, collected_at) VALUES ('r', 'soon')");
  EXPECT_EQ(call("get_monitor_snapshots", R"({"demoMode":false})"),
            refused(R"(error occurred while decoding column \"collected_at\": mismatched types; expected INTEGER, )"
                    R"(found TEXT)"));
}

TEST_F(MonitorTest, DemonstrationSeriesFollowTheClockAlone) {
  using Point = std::tuple<std::int64_t, std::int64_t, std::int64_t>;  // total, idle, high load
  auto counts = [](const store::MonitorSnapshot& s) {
    return Point{s.total_resources, s.idle_resources, s.high_load_resources};
  };
  struct Case {
    const char* window;
    std::size_t points;
    std::int64_t spacing;
    Point first, second, last;
  } cases[] = {
      {"7", 56, 10'800, {19, 2, 4}, {18, 6, 1}, {20, 2, 4}},   {"-5", 56, 10'800, {19, 2, 4}, {18, 6, 1}, {20, 2, 4}},
      {"30", 72, 43'200, {27, 3, 1}, {26, 2, 2}, {20, 2, 4}},  {"90", 90, 86'400, {26, 6, 1}, {25, 5, 4}, {20, 2, 4}},
      {"365", 90, 86'400, {26, 6, 1}, {25, 5, 4}, {20, 2, 4}}, {"null", 24, 300, {14, 4, 0}, {13, 3, 0}, {11, 2, 2}},
  };
  for (const Case& c : cases) {
    const auto answered = series(std::string(R"({"demoMode":true,"windowDays":)") + c.window + "}");
    ASSERT_EQ(answered.size(), c.points) << c.window;
    for (std::size_t i = 0; i < answered.size(); ++i)
      EXPECT_EQ(answered[i].collected_at, now - c.spacing * static_cast<std::int64_t>(c.points - 1 - i)) << c.window;
    EXPECT_EQ(counts(answered[0]), c.first) << c.window;
    EXPECT_EQ(counts(answered[1]), c.second) << c.window;
    EXPECT_EQ(counts(answered.back()), c.last) << c.window;
  }
  EXPECT_FALSE(std::filesystem::exists(db_path)) << "the store is not opened";
}

}  // namespace
}  // namespace veydrin::store_commands::testing
