#include "app/jobs/demo_data.h"

#include <gtest/gtest.h>

#include "app/store/unix_time.h"

namespace veydrin::jobs {
namespace {

TEST(DemoData, ThirteenFixedFindingsAndTotalsThatFollowTheClock) {
  const auto findings = generate_demo_data();
  ASSERT_EQ(findings.size(), 13u);
  EXPECT_EQ(json::to_json(findings[0]),
            R"({"id":"vol-0abc123def456","provider":"AWS","region":"us-east-1","resource_type":"EBS Volume",)"
            R"("details":"Available (Unattached) - 500GB gp3","estimated_monthly_cost":40.0,"action_type":"DELETE"})");
  EXPECT_EQ(
      json::to_json(findings[12]),
      R"({"id":"ocid1.instance.oc1...","provider":"Oracle","region":"us-ashburn-1",)"
      R"("resource_type":"Compute Instance","details":"Stopped (Idle) - k8s-node-3","estimated_monthly_cost":0.0,)"
      R"("action_type":"DELETE"})");
  EXPECT_EQ(generate_demo_data(), findings);

  constexpr std::int64_t now = 1'760'000'123;
  store::FixedClock clock(now);
  const auto stats = generate_demo_stats();
  EXPECT_EQ(stats.total_savings, 1611.75);
  EXPECT_EQ(stats.wasted_resource_count, 13);
  EXPECT_EQ(stats.cleanup_count, 15);
  ASSERT_EQ(stats.history.size(), 30u);
  std::vector<double> running;
  for (std::size_t i = 0; i < stats.history.size(); ++i) {
    EXPECT_EQ(stats.history[i].cleaned_at, now - 86'400 * static_cast<std::int64_t>(29 - i));
    running.push_back(stats.history[i].running_total);
  }
  std::vector<double> expected(4, 120.0);
  for (double step : {220.0, 310.0, 390.0, 460.0, 520.0}) expected.insert(expected.end(), 5, step);
  expected.push_back(570.0);
  EXPECT_EQ(running, expected);

  clock.set(now + 7);
  const auto later = generate_demo_stats();
  EXPECT_EQ(later.history.back().cleaned_at, now + 7);
  EXPECT_EQ(later.total_savings, stats.total_savings);
}

}  // namespace
}  // namespace veydrin::jobs
