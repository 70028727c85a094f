#include "app/scan/step_estimate.h"

#include <gtest/gtest.h>

namespace veydrin::scan {
namespace {

TEST(StepEstimate, PerAccountCounts) {
  using Rules = std::set<std::string, std::less<>>;
  struct Case {
    const char* provider;
    EnabledRules rules;
    std::uint64_t count;
  } cases[] = {
      {"AWS", std::nullopt, 19},         {"aws", Rules{}, 1},
      {"aws", Rules{"aws_rds_idle"}, 2}, {"aws", Rules{"aws_ec2_idle"}, 1},
      {"azure", std::nullopt, 14},       {"gcp", std::nullopt, 11},
      {"hetzner", std::nullopt, 6},      {"gcp", Rules{"a", "b", "c"}, 3},
      {"Azure", std::nullopt, 14},       {"azure", Rules{}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(estimate_rule_step_count(c.provider, c.rules), c.count) << c.provider;

  const std::vector<store::CloudProfile> hetzner{store::CloudProfile{.id = "h", .provider = "hetzner"}};
  EXPECT_EQ(estimate_scan_steps({"dev"}, hetzner, {}), 29u);
  EXPECT_EQ(estimate_scan_steps({}, {}, {}), 2u);
}

}  // namespace
}  // namespace veydrin::scan
