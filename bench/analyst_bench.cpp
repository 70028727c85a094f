// The analyst summary over a store of 500 scans with 2,000 findings each, beside reading the
// same history alone (the floor: the summary must read every row to find the window's scans).
// The ratio benchmark times both in each iteration so that the figure comes from one run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/analyst/analyst_summary.h"
#include "app/base/store_access.h"
#include "app/jobs/attribution.h"
#include "app/store/unix_time.h"
#include "bench/bench_dir.h"

namespace {

using namespace veydrin;

constexpr std::int64_t now = 1'760'000'000;
constexpr int scans = 500;
constexpr int findings_per_scan = 2000;

struct SeededStore {
  bench::BenchDir dir;
  std::filesystem::path db = dir / "analyst.db";
  SeededStore() {
    const char* providers[] = {"AWS", "Azure", "GCP", "Alibaba", "Linode", "DigitalOcean", "Vultr", "Hetzner"};
    const auto pool = base::open_store(db);
    for (int s = 0; s < scans; ++s) {
      std::vector<WastedResource> findings;
      jobs::AttributionMap attribution;
      findings.reserve(findings_per_scan);
      for (int i = 0; i < findings_per_scan; ++i) {
        findings.push_back({.id = "res-" + std::to_string(s) + "-" + std::to_string(i),
                            .provider = providers[(i + s) % 8],
                            .region = "us-east-1",
                            .resource_type = i % 3 ? "EBS Volume" : "Elastic IP",
                            .details = "Available (Unattached) - 500GB gp3",
                            .estimated_monthly_cost = 1.25 * (i % 40),
                            .action_type = "DELETE"});
      }
      jobs::attribute_results_for_account(findings, 0, "acc-" + std::to_string(s % 4), "Team", attribution);
      const std::string meta =
          R"({"scanned_accounts":["prod"],"resource_attribution":)" + json::to_json(attribution) + "}";
      store::FixedClock clock(now - (scans - s) * 3600);  // one scan an hour: all inside the window
      store::save_scan_history(pool, findings, 0, findings_per_scan, meta);
    }
  }
};

SeededStore& seeded() {
  static SeededStore store;
  return store;
}

void BM_HistoryOnly(benchmark::State& state) {
  const auto pool = base::open_store(seeded().db);
  for (auto _ : state) benchmark::DoNotOptimize(store::get_scan_history(pool).size());
}
BENCHMARK(BM_HistoryOnly)->Unit(benchmark::kMillisecond);

void BM_Summary(benchmark::State& state) {
  const auto pool = base::open_store(seeded().db);
  for (auto _ : state) benchmark::DoNotOptimize(analyst::summary_from_store(pool, 30, now).total_findings);
}
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond);

void BM_SummaryToHistoryRatio(benchmark::State& state) {
  const auto pool = base::open_store(seeded().db);
  double history = 0, summary = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(store::get_scan_history(pool).size());
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(analyst::summary_from_store(pool, 30, now).total_findings);
    auto t2 = std::chrono::steady_clock::now();
    history += std::chrono::duration<double>(t1 - t0).count();
    summary += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["summary_over_history"] = summary / history;
}
BENCHMARK(BM_SummaryToHistoryRatio)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
