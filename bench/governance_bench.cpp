// Governance statistics over 90 days of history, one scan a day with 5,000 findings each,
// against only reading and parsing the same rows (the floor the statistics cannot go below).
// The ratio benchmark times both in each iteration so that the figure comes from one run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/governance/governance_stats.h"
#include "core/json/value.h"
#include "core/model/wasted_resource.h"

namespace {

using namespace veydrin;

constexpr std::int64_t now = 1'760'000'000;
constexpr int days = 90;
constexpr int findings_per_scan = 5000;

const std::vector<store::ScanHistoryItem>& history() {
  static const std::vector<store::ScanHistoryItem> rows = [] {
    const char* providers[] = {"AWS", "Azure", "GCP", "Alibaba", "Linode", "DigitalOcean", "Vultr", "Hetzner"};
    std::vector<store::ScanHistoryItem> out;
    for (int d = 0; d < days; ++d) {
      std::vector<WastedResource> findings;
      findings.reserve(findings_per_scan);
      for (int i = 0; i < findings_per_scan; ++i) {
        findings.push_back({.id = "res-" + std::to_string(d) + "-" + std::to_string(i),
                            .provider = providers[(i + d) % 8],
                            .region = "us-east-1",
                            .resource_type = "EBS Volume",
                            .details = "Available (Unattached) - 500GB gp3",
                            .estimated_monthly_cost = 1.25 * (i % 40),
                            .action_type = "DELETE"});
      }
      store::ScanHistoryItem row;
      row.id = d + 1;
      row.scanned_at = (now / 86400 - days + 1 + d) * 86400 + 32400;
      row.status = "completed";
      row.results_json = json::to_json(findings);
      row.scan_meta = R"({"scan_checks_attempted":40,"scan_checks_succeeded":37,"scan_checks_failed":3,)"
                      R"("scan_error_buckets":{"auth":1,"timeout":1},"scanned_accounts":["prod","shared","dev"]})";
      out.push_back(std::move(row));
    }
    return out;
  }();
  return rows;
}

// What every computation has to do at least: read each row's findings and summary.
std::size_t parse_only(const std::vector<store::ScanHistoryItem>& rows) {
  std::size_t seen = 0;
  for (const auto& row : rows) {
    seen += json::from_text<std::vector<WastedResource>>(row.results_json).size();
    seen += json::parse(*row.scan_meta).size();
  }
  return seen;
}

void BM_ParseOnly(benchmark::State& state) {
  const auto& rows = history();
  for (auto _ : state) benchmark::DoNotOptimize(parse_only(rows));
  state.SetItemsProcessed(state.iterations() * days * findings_per_scan);
}

void BM_ComputeGovernanceStats(benchmark::State& state) {
  const auto& rows = history();
  for (auto _ : state) benchmark::DoNotOptimize(governance::compute_governance_stats(rows, {}, 90, now));
  state.SetItemsProcessed(state.iterations() * days * findings_per_scan);
}

void BM_StatsToParseRatio(benchmark::State& state) {
  const auto& rows = history();
  using Clock = std::chrono::steady_clock;
  Clock::duration parse{}, stats{};
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(parse_only(rows));
    auto middle = Clock::now();
    benchmark::DoNotOptimize(governance::compute_governance_stats(rows, {}, 90, now));
    auto end = Clock::now();
    parse += middle - start;
    stats += end - middle;
  }
  state.counters["stats_over_parse"] = std::chrono::duration<double>(stats) / std::chrono::duration<double>(parse);
}

BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeGovernanceStats)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatsToParseRatio)->Unit(benchmark::kMillisecond);

}  // namespace
