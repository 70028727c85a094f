// The schedule record and the table operations: first run times and slots at the ends of the
// 64-bit range, display order, removal, and what the stored form and the request body accept.
#include "app/api/schedules.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/json/error.h"

namespace {

using namespace veydrin;
using api::ApiSchedule;
using api::calculate_initial_next_run;
constexpr std::int64_t now = 1'760'000'000;
constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();

TEST(ScheduleTimes, FirstRunTimes) {
  struct Case {
    const char* what;
    std::optional<std::int64_t> run_at;
    std::optional<std::int64_t> interval;
    std::variant<std::int64_t, std::string> expected;
    std::int64_t at = now;
  };
  const std::string refused = "interval_minutes must be > 0";
  const Case cases[] = {
      {"repeating without start", std::nullopt, 10, now},
      {"repeating, start ahead", now + 500, 10, now + 500},
      {"repeating, start 1000 s back", now - 1000, 10, now + 200},
      {"repeating, start exactly one step back", now - 600, 10, now + 600},
      {"repeating hourly, 10,000 s back", now - 10'000, 60, now - 10'000 + 10'800},
      {"interval 0", now + 500, 0, refused},
      {"interval -5", std::nullopt, -5, refused},
      {"one-time, past", now - 1, std::nullopt, now},
      {"one-time, future", now + 1, std::nullopt, now + 1},
      {"one-time without start", std::nullopt, std::nullopt, now},
      {"start at the bottom of the range", min, 1, 52, 0},  // -2^63 + 60 × (⌊2^63 / 60⌋ + 1)
      {"step saturates", now - 1, max, max},
      {"slot saturates", now - 1, max / 60, max},
      {"start at the top stays", max, 1, max},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(calculate_initial_next_run(c.run_at, c.interval, c.at), c.expected);
  }
}

TEST(ScheduleTimes, NextSlotIsStrictlyLater) {
  EXPECT_EQ(api::next_slot_after(now, 1, now), now + 60);
  EXPECT_EQ(api::next_slot_after(now - 10'000, 60, now), now + 800);
  EXPECT_EQ(api::next_slot_after(max - 10, 1, max - 10), max);
  EXPECT_EQ(api::next_slot_after(now, max, now), max);
}

ApiSchedule at(std::string id, std::int64_t created_at) {
  return ApiSchedule{.id = std::move(id), .name = "n", .created_at = created_at};
}

TEST(ScheduleTable, ListsOldestFirstAndRemovesExactIds) {
  api::ScheduleMap table;
  for (const auto& s : {at("c", 300), at("a", 100), at("b", 200), at("neg", -5), at("b2", 200)}) table[s.id] = s;
  std::vector<std::string> tied;  // equal times keep the table's own order
  for (const auto& [id, s] : table)
    if (s.created_at == 200) tied.push_back(id);
  std::vector<std::string> listed;
  for (const ApiSchedule& s : api::list_schedules_sorted(table)) listed.push_back(s.id);
  EXPECT_EQ(listed, (std::vector<std::string>{"neg", "a", tied[0], tied[1], "c"}));
  EXPECT_TRUE(api::list_schedules_sorted({}).empty());

  EXPECT_FALSE(api::remove_schedule(table, "A"));
  EXPECT_FALSE(api::remove_schedule(table, " a"));
  EXPECT_TRUE(api::remove_schedule(table, "a"));
  EXPECT_FALSE(api::remove_schedule(table, "a"));
  EXPECT_EQ(table.size(), 4u);
}

constexpr std::string_view full_record =
    R"({"id":"s1","name":"nightly","enabled":true,"run_at":100,"interval_minutes":60,"timezone":"UTC",)"
    R"("next_run_at":3700,"last_run_at":100,"last_scan_id":"j1","last_error":null,"created_at":50,)"
    R"("updated_at":100,"scan":{"aws_profile":"prod","aws_region":null,"selected_accounts":null,)"
    R"("demo_mode":null,"report_emails":null,"include_kubernetes":null,"kubeconfig_path":null,)"
    R"("kube_context":null,"include_ai_runtime":null}})";

TEST(ScheduleRecords, StoredFormReadsAndWritesBack) {
  EXPECT_EQ(json::to_json(json::from_text<ApiSchedule>(full_record)), full_record);

  struct Case {
    const char* text;
    bool reads;
  };
  const Case cases[] = {
      {R"({"id":"s","name":"n","enabled":true,"run_at":1,"created_at":1,"updated_at":1,"scan":{}})", true},
      {R"({"id":"s","name":"n","enabled":true,"run_at":1,"created_at":1,"updated_at":1,"scan":{},)"
       R"("next_run_at":null,"extra":[{"x":1}]})",
       true},
      {R"({"id":"s","name":"n","enabled":true,"run_at":1,"updated_at":1,"scan":{}})", false},       // no created_at
      {R"({"id":"s","name":"n","enabled":true,"run_at":1,"created_at":1,"updated_at":1})", false},  // no scan
      {R"({"id":"s","name":"n","enabled":true,"run_at":1,"created_at":1,"updated_at":1,"scan":null})", false},
      {R"({"id":"s","id":"t","name":"n","enabled":true,"run_at":1,"created_at":1,"updated_at":1,"scan":{}})", false},
      {R"({"id":"s","name":"n","enabled":true,"run_at":1.5,"created_at":1,"updated_at":1,"scan":{}})", false},
      {R"(["s","n",true,1,null,null,null,null,null,null,1,1,{}])", true},
      {R"(["s","n",true,1,null,null,null,null,null,null,1,1])", false},  // every position is required
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool read = true;
    try {
      json::from_text<ApiSchedule>(c.text);
    } catch (const json::Error&) {
      read = false;
    }
    EXPECT_EQ(read, c.reads);
  }
}

TEST(ScheduleRecords, RequestBody) {
  struct Case {
    const char* text;
    bool reads;
  };
  const Case cases[] = {
      {"{}", true},
      {R"({"name":null,"enabled":null,"run_at":null,"interval_minutes":null,"timezone":null})", true},
      {R"({"scan":{"aws_region":"x","other":[{"a":1}]}})", true},
      {R"(["n",false])", true},  // trailing positions may be left off
      {R"({"scan":null})", false},
      {R"({"scan":{"aws_region":"x","aws_region":"y"}})", false},
      {R"({"name":"a","name":"b"})", false},
      {R"({"interval_minutes":1e3})", false},
      {R"({"run_at":9223372036854775808})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool read = true;
    try {
      const auto request = json::from_text<api::ApiScheduleRequest>(c.text);
      if (std::string_view(c.text) == "{}") {
        EXPECT_EQ(request.scan, jobs::ApiScanRequest{});
      }
    } catch (const json::Error&) {
      read = false;
    }
    EXPECT_EQ(read, c.reads);
  }
}

}  // namespace
