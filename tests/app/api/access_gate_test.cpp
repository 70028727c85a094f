#include "app/api/access_gate.h"

#include <gtest/gtest.h>

namespace {

using namespace veydrin;
using Verdict = api::AuthFailureTable::Verdict;

constexpr std::string_view token = "gate-token-0123456789abcdef";

api::ApiRequest with_authorization(std::vector<std::string> values) {
  api::ApiRequest r;
  r.method = "GET";
  r.path = "/v1/scans";
  r.peer_ip = "203.0.113.23";
  for (auto& v : values) r.headers.emplace_back("authorization", std::move(v));
  return r;
}

TEST(BearerToken, Table) {
  const std::string t(token);
  const struct {
    std::vector<std::string> headers;
    bool valid;
  } cases[] = {
      {{"Bearer " + t}, true},
      {{"Bearer  " + t + "  "}, true},
      {{"Bearer \t" + t + "\t"}, true},
      {{}, false},
      {{""}, false},
      {{"bearer " + t}, false},
      {{"Bearer:" + t}, false},
      {{"Bearer\t" + t}, false},
      {{"Bearer"}, false},
      {{"Bearer "}, false},
      {{"Bearer " + t + "x"}, false},
      {{"Bearer " + t.substr(1)}, false},
      {{"Bearer " + t + " \xc3\xa9"}, false},  // a byte above 0x7E anywhere refuses
      {{"Bearer " + t + "\x7f"}, false},
      {{"Bearer wrong", "Bearer " + t}, false},  // only the first header counts
      {{"Bearer " + t, "Bearer wrong"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers.empty() ? "(none)" : c.headers.front());
    EXPECT_EQ(api::has_valid_bearer_token(with_authorization(c.headers), token), c.valid);
  }
}

TEST(BearerToken, ShortExpectedTokenAcceptsNothing) {
  EXPECT_FALSE(api::has_valid_bearer_token(with_authorization({"Bearer short"}), "short"));
  EXPECT_FALSE(api::has_valid_bearer_token(with_authorization({"Bearer "}), ""));
}

struct FailureTableTest : ::testing::Test {
  std::int64_t now = 1'000'000;
  api::AuthFailureTable table{[this] { return now; }};
};

TEST_F(FailureTableTest, ThirtyFailuresThen429UntilTheOldestExpires) {
  for (int i = 0; i < 30; ++i) EXPECT_EQ(table.record_failure("203.0.113.1"), Verdict::Unauthorized) << i;
  EXPECT_EQ(table.record_failure("203.0.113.1"), Verdict::TooManyFailures);
  EXPECT_EQ(table.failures_of("203.0.113.1"), 30u);                    // refused attempts are not recorded
  EXPECT_EQ(table.record_failure("10.0.0.2"), Verdict::Unauthorized);  // counted per address
  now += 60;                                                           // a failure 60 seconds old still counts
  EXPECT_EQ(table.record_failure("203.0.113.1"), Verdict::TooManyFailures);
  now += 1;
  EXPECT_EQ(table.record_failure("203.0.113.1"), Verdict::Unauthorized);
  EXPECT_EQ(table.failures_of("203.0.113.1"), 1u);
}

TEST_F(FailureTableTest, CorrectTokenAdmitsAndClearsTheRecord) {
  for (int i = 0; i < 31; ++i) table.record_failure("203.0.113.23");
  auto request = with_authorization({"Bearer " + std::string(token)});
  EXPECT_FALSE(api::enforce_api_access(request, token, table).has_value());
  EXPECT_EQ(table.failures_of("203.0.113.23"), 0u);
  request = with_authorization({"Bearer nope"});
  EXPECT_EQ(api::enforce_api_access(request, token, table)->status, 401);
}

TEST_F(FailureTableTest, ClockBefore1970NeverExpires) {
  now = 0;
  for (int i = 0; i < 30; ++i) table.record_failure("203.0.113.1");
  EXPECT_EQ(table.record_failure("203.0.113.1"), Verdict::TooManyFailures);
}

TEST(FailureTableBounds, ExpiredEntriesAreSweptAndTheCapHolds) {
  std::int64_t now = 5'000;
  api::AuthFailureTable table([&] { return now; }, 3);
  table.record_failure("a");
  now += 1;
  table.record_failure("b");
  table.record_failure("b");
  now += 1;
  table.record_failure("c");
  table.record_failure("d");  // at the cap: "a", whose newest failure is oldest, goes
  EXPECT_EQ(table.size(), 3u);
  EXPECT_EQ(table.failures_of("a"), 0u);
  EXPECT_EQ(table.failures_of("b"), 2u);
  now += 61;
  table.record_failure("e");  // a minute later the sweep drops every expired entry
  EXPECT_EQ(table.size(), 1u);
}

}  // namespace
