// Governance statistics over hand-made history rows and lifecycle records, with the clock given.
#include "app/governance/governance_stats.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/governance/demo_history.h"
#include "core/json/value.h"
#include "core/model/wasted_resource.h"

namespace {

using namespace veydrin;
using namespace veydrin::governance;

constexpr std::int64_t day = 86400;
constexpr std::int64_t now = 1'760'000'000;  // 2025-10-09 08:53:20 UTC
constexpr std::int64_t today = now / day * day;

WastedResource finding(std::string provider, double cost) {
  return {.id = "r",
          .provider = std::move(provider),
          .region = "x",
          .resource_type = "t",
          .details = "d",
          .estimated_monthly_cost = cost};
}

store::ScanHistoryItem scan(std::int64_t at, std::vector<WastedResource> findings = {},
                            std::optional<std::string> meta = std::nullopt) {
  return {
      .scanned_at = at, .status = "completed", .results_json = json::to_json(findings), .scan_meta = std::move(meta)};
}

store::FindingLifecycleRecord record(std::string status, std::optional<std::int64_t> due = std::nullopt,
                                     std::optional<std::string> reason = std::nullopt) {
  return {.resource_id = "r", .provider = "aws", .status = std::move(status), .due_at = due, .reopen_reason = reason};
}

GovernanceStatsResponse stats(const std::vector<store::ScanHistoryItem>& rows,
                              const std::vector<store::FindingLifecycleRecord>& lifecycle = {},
                              std::optional<std::int64_t> window = std::nullopt, std::int64_t clock = now) {
  return compute_governance_stats(rows, lifecycle, window, clock);
}

TEST(GovernanceStats, WindowIsClampedAndEndsToday) {
  const struct {
    std::optional<std::int64_t> asked;
    std::int64_t days;
  } cases[] = {{std::nullopt, 30}, {0, 7}, {-5, 7}, {6, 7}, {7, 7}, {45, 45}, {90, 90}, {91, 90}, {365, 90}};
  for (const auto& c : cases) {
    const auto out = stats({}, {}, c.asked);
    SCOPED_TRACE(c.days);
    EXPECT_EQ(out.window_days, c.days);
    ASSERT_EQ(out.daily.size(), static_cast<std::size_t>(c.days));
    EXPECT_EQ(out.window_end_ts, today);
    EXPECT_EQ(out.daily.back().day_ts, today);
    EXPECT_EQ(out.daily.front().day_ts, out.window_start_ts);
    EXPECT_EQ(out.window_start_ts, today - (c.days - 1) * day);
    EXPECT_EQ(out.generated_at, now);
  }
}

TEST(GovernanceStats, EmptyHistoryAnswersZeroesInFullShape) {
  const auto out = stats({}, {}, 7);
  EXPECT_EQ(json::to_json(out.daily.back()),
            R"({"day_ts":1759968000,"day_label":"10-09","day_date":"2025-10-09","scan_runs":0,"positive_scan_runs":0,)"
            R"("findings":0,"savings":0.0,"estimated_co2e_kg_monthly":0.0,"scan_checks_attempted":0,)"
            R"("scan_checks_succeeded":0,"scan_checks_failed":0,"check_success_rate_pct":0.0})");
  EXPECT_EQ(json::to_json(out.error_taxonomy),
            R"({"taxonomy_version":"v1","total_failed_checks":0,"categories":[)"
            R"({"category":"auth","label":"Authentication / Authorization","count":0,"ratio_pct":0.0},)"
            R"({"category":"network","label":"Network Connectivity","count":0,"ratio_pct":0.0},)"
            R"({"category":"timeout","label":"Timeout","count":0,"ratio_pct":0.0},)"
            R"({"category":"config","label":"Configuration","count":0,"ratio_pct":0.0},)"
            R"({"category":"rate_limit","label":"Rate Limited","count":0,"ratio_pct":0.0},)"
            R"({"category":"service","label":"Provider Service","count":0,"ratio_pct":0.0},)"
            R"({"category":"unknown","label":"Unknown","count":0,"ratio_pct":0.0}]})");
  EXPECT_TRUE(out.providers.empty());
  EXPECT_TRUE(out.accounts.empty());
  EXPECT_FALSE(out.scorecard.last_scan_at);
  EXPECT_NE(json::to_json(out.scorecard).find(R"("last_scan_at":null)"), std::string::npos);
}

TEST(GovernanceStats, RowsCountOnlyInsideTheWindowByUtcDay) {
  const std::int64_t start = today - 6 * day;
  const struct {
    std::int64_t at;
    bool counted;
  } cases[] = {
      {start - 1, false},       // 23:59:59 the day before the window
      {start, true},            // 00:00:00 of its first day
      {today + day - 1, true},  // the last second of today
      {today + day, false},     // tomorrow (clock skew)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    const auto out = stats({scan(c.at)}, {}, 7);
    EXPECT_EQ(out.scorecard.scan_runs, c.counted ? 1u : 0u);
    EXPECT_EQ(out.scorecard.last_scan_at, c.counted ? std::optional(c.at) : std::nullopt);
  }
}

TEST(GovernanceStats, NegativeTimesFallOnTheirFloorDay) {
  // With the clock at the epoch the window is the seven days up to 1970-01-01.
  const auto out = stats({scan(-1), scan(-6 * day - 1), scan(-6 * day)}, {}, 7, 0);
  EXPECT_EQ(out.window_start_ts, -6 * day);
  EXPECT_EQ(out.scorecard.scan_runs, 2u);
  EXPECT_EQ(out.daily[5].scan_runs, 1u);  // -1 is 1969-12-31
  EXPECT_EQ(out.daily[5].day_date, "1969-12-31");
  EXPECT_EQ(out.daily[0].day_label, "12-26");
  EXPECT_EQ(out.daily[0].scan_runs, 1u);
}

TEST(GovernanceStats, UnreadableRowsStillCountAsScanRuns) {
  store::ScanHistoryItem broken = scan(now, {}, "{not json");
  broken.results_json = "[{\"provider\":\"aws\"}";
  store::ScanHistoryItem not_findings = scan(now, {}, "[1,2]");
  not_findings.results_json = "{\"a\":1}";
  const auto out = stats({broken, not_findings});
  EXPECT_EQ(out.scorecard.scan_runs, 2u);
  EXPECT_EQ(out.scorecard.findings, 0u);
  EXPECT_EQ(out.scorecard.scan_checks_attempted, 0);
  EXPECT_TRUE(out.providers.empty());
  EXPECT_TRUE(out.accounts.empty());
}

TEST(GovernanceStats, CheckCountsAreRoundedClampedAndFillUnknown) {
  const auto out = stats({
      scan(now, {},
           R"({"scan_checks_attempted":10.5,"scan_checks_succeeded":-3,"scan_checks_failed":2.5,)"
           R"("scan_error_buckets":{"auth":1}})"),
      scan(now, {},
           R"({"scan_checks_attempted":"9","scan_checks_failed":5,"scan_error_buckets":{"auth":4,"network":3}})"),
  });
  const auto& card = out.scorecard;
  EXPECT_EQ(card.scan_checks_attempted, 11);
  EXPECT_EQ(card.scan_checks_succeeded, 0);
  EXPECT_EQ(card.scan_checks_failed, 8);
  const auto& rows = out.error_taxonomy.categories;
  EXPECT_EQ(out.error_taxonomy.total_failed_checks, 8);
  EXPECT_EQ(rows[0].count, 5);  // auth: 1 + 4
  EXPECT_EQ(rows[1].count, 3);  // network: buckets above the failed count are used unchanged
  EXPECT_EQ(rows[6].count, 2);  // unknown: 3 failed, 1 in buckets
  EXPECT_EQ(rows[0].ratio_pct, 62.5);
  EXPECT_EQ(rows[1].ratio_pct, 37.5);
}

TEST(GovernanceStats, NoFailedChecksMeansNoRatios) {
  const auto out = stats({scan(now, {}, R"({"scan_checks_failed":0,"scan_error_buckets":{"auth":2}})")});
  EXPECT_EQ(out.error_taxonomy.categories[0].count, 2);
  EXPECT_EQ(out.error_taxonomy.categories[0].ratio_pct, 0);
}

TEST(GovernanceStats, HalvesRoundAwayFromZero) {
  // 1 of 16 checks: 6.25 per cent shows as 6.3; 1 finding over 8 scans: 0.125 shows as 0.13.
  std::vector<store::ScanHistoryItem> rows{
      scan(now, {finding("AWS", 1.0)}, R"({"scan_checks_attempted":16,"scan_checks_succeeded":1})")};
  for (int i = 0; i < 7; ++i) rows.push_back(scan(now));
  const auto out = stats(rows);
  EXPECT_EQ(out.scorecard.scan_check_success_rate_pct, 6.3);
  EXPECT_EQ(out.scorecard.avg_findings_per_scan, 0.13);
  EXPECT_EQ(out.scorecard.avg_savings_per_scan, 0.13);
  EXPECT_EQ(out.scorecard.positive_scan_rate_pct, 12.5);
  EXPECT_EQ(out.scorecard.identified_savings, 1.0);
  EXPECT_EQ(out.scorecard.estimated_co2e_kg_monthly, 0.42);
}

TEST(GovernanceStats, ProvidersCountScansFindingsAndPositiveRuns) {
  const auto out = stats({
      scan(now, {finding("B", 0), finding("A", 10)}),
      scan(now, {finding("B", 0), finding("B", -4)}),
      scan(now, {finding("Azure", 5), finding("AWS", 5)}),
  });
  ASSERT_EQ(out.providers.size(), 4u);
  EXPECT_EQ(json::to_json(out.providers[0]),
            R"({"provider":"A","scan_runs":1,"findings":1,"savings":10.0,"estimated_co2e_kg_monthly":4.2,)"
            R"("positive_scan_runs":1})");
  EXPECT_EQ(out.providers[1].provider, "AWS");  // equal savings and findings: byte order
  EXPECT_EQ(out.providers[2].provider, "Azure");
  EXPECT_EQ(json::to_json(out.providers[3]),
            R"({"provider":"B","scan_runs":2,"findings":3,"savings":0.0,"estimated_co2e_kg_monthly":0.0,)"
            R"("positive_scan_runs":0})");
  EXPECT_EQ(out.scorecard.findings, 6u);
  EXPECT_EQ(out.scorecard.positive_scan_runs, 2u);  // the zero-cost scan is not positive
  EXPECT_EQ(out.scorecard.active_providers, 4u);
}

TEST(GovernanceStats, AccountsCountOncePerScanWithCoverage) {
  const auto out = stats({
      scan(now, {}, R"({"scanned_accounts":["prod","  prod ","dev",7,""]})"),
      scan(now, {}, R"({"scanned_accounts":["prod"]})"),
      scan(now, {}, R"({"scanned_accounts":"prod"})"),
  });
  ASSERT_EQ(out.accounts.size(), 2u);
  EXPECT_EQ(json::to_json(out.accounts[0]), R"({"account":"prod","scan_runs":2,"coverage_pct":66.7})");
  EXPECT_EQ(json::to_json(out.accounts[1]), R"({"account":"dev","scan_runs":1,"coverage_pct":33.3})");
  EXPECT_EQ(out.scorecard.active_accounts, 2u);
}

// A scan that named an account but could not read it (a refused login) gives it no run: the
// account keeps its row at 0 runs and 0.0% coverage and is not counted as covered.
TEST(GovernanceStats, AnAccountTheScanCouldNotReadIsNotCovered) {
  const auto out = stats({
      scan(now, {},
           R"j({"scanned_accounts":["AWS (prod)","DIGITALOCEAN (do)"],"unread_accounts":["DIGITALOCEAN (do)"]})j"),
      scan(now, {}, R"j({"scanned_accounts":["AWS (prod)","LINODE (web)"],"unread_accounts":[" LINODE  (web)",3]})j"),
      // A summary from before the member reads as every account read.
      scan(now, {}, R"j({"scanned_accounts":["LINODE (web)"]})j"),
  });
  ASSERT_EQ(out.accounts.size(), 3u);
  EXPECT_EQ(json::to_json(out.accounts[0]), R"j({"account":"AWS (prod)","scan_runs":2,"coverage_pct":66.7})j");
  EXPECT_EQ(json::to_json(out.accounts[1]), R"j({"account":"LINODE (web)","scan_runs":1,"coverage_pct":33.3})j");
  EXPECT_EQ(json::to_json(out.accounts[2]), R"j({"account":"DIGITALOCEAN (do)","scan_runs":0,"coverage_pct":0.0})j");
  EXPECT_EQ(out.scorecard.active_accounts, 2u);
  EXPECT_EQ(out.scorecard.scan_runs, 3u);  // the scans themselves still count
}

TEST(GovernanceStats, LifecycleCountsIgnoreTheWindow) {
  const auto out = stats({}, {
                                 record("closed", now - 100, "again"),
                                 record("Closed"),
                                 record("assigned", now),         // due exactly now: not overdue
                                 record("in_progress", now - 1),  // a second late
                                 record("verified", std::nullopt, "   "),
                                 record("triaged", std::nullopt, "found again"),
                             });
  const auto& card = out.scorecard;
  EXPECT_EQ(card.lifecycle_total, 6);
  EXPECT_EQ(card.lifecycle_closed, 1);
  EXPECT_EQ(card.lifecycle_open, 5);
  EXPECT_EQ(card.lifecycle_assigned, 1);
  EXPECT_EQ(card.lifecycle_in_progress, 1);
  EXPECT_EQ(card.lifecycle_verified, 1);
  EXPECT_EQ(card.overdue_open, 1);
  EXPECT_EQ(card.reopened_open, 1);
  EXPECT_EQ(card.closure_rate_pct, 16.7);
  EXPECT_EQ(card.overdue_rate_pct, 20);
  EXPECT_EQ(card.reopened_rate_pct, 20);
}

TEST(GovernanceStats, EnvelopesCarryTheWindowAndOneBlock) {
  const auto out = stats({scan(now)}, {}, 7);
  EXPECT_TRUE(json::to_json(trend_response(out))
                  .starts_with(R"({"generated_at":1760000000,"window_days":7,"window_start_ts":1759449600,)"
                               R"("window_end_ts":1759968000,"daily":[{"day_ts":1759449600,)"));
  EXPECT_EQ(error_taxonomy_response(out).error_taxonomy, out.error_taxonomy);
}

// A history that passes through every branch of the statistics: the demonstration rows (every
// day, several providers and accounts, failed checks in buckets) with rows that are unreadable,
// on the window's edges, fractional, negative or saturating, and a lifecycle of every status.
std::vector<store::ScanHistoryItem> varied_history() {
  std::vector<store::ScanHistoryItem> rows = generate_demo_governance_history(std::nullopt, now);
  store::ScanHistoryItem broken = scan(now - 2 * day, {}, "{not json");
  broken.results_json = "[{\"provider\":\"aws\"}";
  rows.push_back(std::move(broken));
  rows.push_back(
      scan(today - 29 * day, {finding("aws", 12.345), finding("Azure (Global)", 0.005)},
           R"({"scan_checks_attempted":10.5,"scan_checks_succeeded":-3,"scan_checks_failed":2.5,)"
           R"("scan_error_buckets":{"AUTH":1,"weird":2,"rate_limit":"3"},"scanned_accounts":[" a  b ",7]})"));
  rows.push_back(scan(today - 30 * day, {finding("aws", 100)}, R"({"scan_checks_attempted":4})"));
  rows.push_back(scan(today + day - 1, {finding("", 98765.4321), finding("gcp", -5), finding("oracle", 7.5)},
                      R"({"scan_checks_attempted":5,"scan_checks_succeeded":3,"scan_checks_failed":2,)"
                      R"("scan_error_buckets":{"network":1},"scanned_accounts":["prod","prod","dev"]})"));
  rows.push_back(scan(today - 20 * day, {finding("aws", 2)},
                      R"({"scan_checks_attempted":18446744073709551615,"scan_checks_succeeded":9223372036854775807,)"
                      R"("scan_checks_failed":1e30,"scan_error_buckets":{"network":9223372036854775807}})"));
  rows.push_back(scan(today + day, {finding("aws", 1)}, R"({"scan_checks_attempted":1})"));
  rows.push_back(scan(today - 6 * day, {finding("B", 0), finding("b", 3.333)}, R"({"scan_checks_failed":-4})"));
  return rows;
}

std::vector<store::FindingLifecycleRecord> varied_lifecycle() {
  return {record("closed", now - 100, "again"),
          record("Closed"),
          record("assigned", now),
          record("in_progress", now - 1),
          record("verified", 0, " "),
          record("open", std::nullopt, "found again"),
          record("open", now - day)};
}

// Answers pinned once over the varied history: the statistics are computed section by section,
// and any change in what a section sums or rounds shows here byte for byte.
TEST(GovernanceStats, PinnedAnswersOverAVariedHistory) {
  std::ifstream file(std::string(VEYDRIN_GOVERNANCE_TEST_DIR) + "/fixtures/pinned_governance_stats.txt");
  ASSERT_TRUE(file) << "pinned answers missing";
  const auto rows = varied_history();
  const auto lifecycle = varied_lifecycle();
  for (const std::optional<std::int64_t> window : {std::optional<std::int64_t>(7), std::optional<std::int64_t>()}) {
    std::string pinned;
    ASSERT_TRUE(std::getline(file, pinned));
    EXPECT_EQ(json::to_json(compute_governance_stats(rows, lifecycle, window, now)), pinned)
        << "window " << window.value_or(30);
  }
}

TEST(DemoGovernanceHistory, RowCountsFollowTheWindow) {
  const struct {
    std::optional<std::int64_t> window;
    std::size_t rows;
  } cases[] = {{std::nullopt, 28}, {0, 7}, {3, 7}, {7, 7}, {30, 28}, {90, 83}, {365, 83}};
  for (const auto& c : cases) {
    EXPECT_EQ(generate_demo_governance_history(c.window, now).size(), c.rows) << c.rows;
  }
}

TEST(DemoGovernanceHistory, FirstRowsAndDeterminism) {
  const auto rows = generate_demo_governance_history(std::nullopt, now);
  EXPECT_EQ(rows[0].scanned_at, (now / day - 30) * day + 118800);
  EXPECT_EQ(rows[1].scanned_at, rows[0].scanned_at + 3600);
  EXPECT_EQ(*rows[0].scan_meta,
            R"({"duration_ms":18000,"scan_checks_attempted":16,"scan_checks_failed":3,"scan_checks_succeeded":13,)"
            R"("scan_error_buckets":{"auth":1,"network":1,"timeout":1},"scan_error_taxonomy_version":"v1",)"
            R"("scanned_accounts":["aws-prod-main","aws-shared-services"]})");
  EXPECT_EQ(*rows[1].scan_meta,
            R"({"duration_ms":19800,"scan_checks_attempted":17,"scan_checks_failed":0,"scan_checks_succeeded":17,)"
            R"("scan_error_buckets":{},"scan_error_taxonomy_version":"v1",)"
            R"("scanned_accounts":["aws-shared-services","azure-finance","gcp-analytics"]})");
  EXPECT_EQ(rows[0].resource_count, 6);
  EXPECT_EQ(rows[1].resource_count, 7);
  EXPECT_EQ(rows[0].id, 1);
  EXPECT_EQ(rows[0].status, "success");
  // Seed 0, first finding: 40 x 0.80.
  EXPECT_EQ(json::parse(rows[0].results_json)[0]["estimated_monthly_cost"], 32.0);

  const auto later = generate_demo_governance_history(std::nullopt, now + day);
  ASSERT_EQ(later.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(later[i].scanned_at, rows[i].scanned_at + day);
    EXPECT_EQ(later[i].results_json, rows[i].results_json);
  }
  EXPECT_EQ(compute_governance_stats(rows, {}, std::nullopt, now),
            compute_governance_stats(generate_demo_governance_history(std::nullopt, now), {}, std::nullopt, now));
}

TEST(DemoGovernanceHistory, BucketsAddUpToFailedChecks) {
  for (const auto& row : generate_demo_governance_history(90, now)) {
    const json::Value meta = json::parse(*row.scan_meta);
    std::int64_t sum = 0;
    for (const auto& [key, count] : meta["scan_error_buckets"].items()) sum += count.get<std::int64_t>();
    EXPECT_EQ(sum, meta["scan_checks_failed"].get<std::int64_t>());
  }
}

}  // namespace
