// Findings and check results print field by field in failure messages. This file does not
// include the printers: it checks that every test program sees them through the shared
// precompiled header.
#include <gtest/gtest.h>

#include "core/model/check_result.h"

namespace veydrin {
namespace {

TEST(TestPrinters, FindingsPrintFieldByField) {
  const WastedResource finding{"i-1", "AWS", "us-east-1", "EC2 Instance", "Stopped \"web\"", 12.5, "REVIEW"};
  EXPECT_EQ(::testing::PrintToString(finding),
            R"(WastedResource{id: "i-1", provider: "AWS", region: "us-east-1", resource_type: "EC2 Instance", )"
            R"(details: "Stopped \"web\"", estimated_monthly_cost: 12.5, action_type: "REVIEW"})");
  // Inside containers, as ElementsAre and vector comparisons show them.
  EXPECT_NE(::testing::PrintToString(std::vector<WastedResource>{finding}).find("region: \"us-east-1\""),
            std::string::npos);
}

TEST(TestPrinters, CheckResultsPrintFindingsAndWhatWasNotJudged) {
  const CheckResult result({WastedResource{.id = "vol-1"}},
                           {{2, "AccessDenied", "vol-2 attachments"}, {std::nullopt, "cut short", "listing"}});
  const std::string shown = ::testing::PrintToString(result);
  EXPECT_TRUE(shown.starts_with("CheckResult{found: [\n  WastedResource{id: \"vol-1\", ")) << shown;
  EXPECT_NE(shown.find(R"(Unjudged{count: 2, reason: "AccessDenied", request: "vol-2 attachments"})"),
            std::string::npos)
      << shown;
  EXPECT_NE(shown.find(R"(Unjudged{count: unknown, reason: "cut short", request: "listing"})"), std::string::npos)
      << shown;
  EXPECT_EQ(::testing::PrintToString(CheckResult{}), "CheckResult{found: [], unjudged: []}");
}

}  // namespace
}  // namespace veydrin
