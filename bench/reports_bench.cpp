// Report files of one history row with 10,000 findings in each form, and the Kubernetes
// governance report over a year of history (one scan a day), each against reading and parsing
// the same rows from the store. Every benchmark times both in each iteration, so its ratio
// counter comes from one run on one machine state.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/base/store_access.h"
#include "app/reports/k8s_reports.h"
#include "app/reports/report_artifacts.h"
#include "app/reports/report_findings.h"
#include "app/store/scan_results.h"
#include "bench/bench_dir.h"

namespace {

using namespace veydrin;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t now = 1'760'000'000;

std::vector<WastedResource> findings_of(int count, int seed) {
  const char* types[] = {"K8s NodeGroup (EKS)", "K8s Orphan PV (EKS)", "EBS Volume",  "K8s Ownership Gap (GKE)",
                         "Elastic IP",          "K8s Orphan IP (AKS)", "AI Idle GPU", "Snapshot"};
  std::vector<WastedResource> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    out.push_back({.id = "cluster-" + std::to_string(i % 37) + "/pool-" + std::to_string((i + seed) % 11),
                   .provider = i % 5 == 0 ? "GCP" : "AWS",
                   .region = "us-east-1",
                   .resource_type = types[i % 8],
                   .details = "Node pool in cluster 'c" + std::to_string(i % 37) + "' idle (a, b)",
                   .estimated_monthly_cost = 1.25 * (i % 40),
                   .action_type = i % 3 == 0 ? "RIGHTSIZE" : "DELETE"});
  }
  return out;
}

struct Fixture {
  bench::BenchDir dir;
  store::StorePool pool;
  explicit Fixture(int rows, int findings_per_row) : pool(base::open_store(dir / "bench.db")) {
    auto connection = pool.acquire();
    connection->exec("BEGIN");
    for (int d = 0; d < rows; ++d) {
      const std::string text = json::to_json(findings_of(findings_per_row, d));
      std::string quoted;
      for (const char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
      connection->exec(("INSERT INTO scan_history (scanned_at, total_waste, resource_count, status, results_json) "
                        "VALUES (" +
                        std::to_string(now - d * 86400) + ", 100, " + std::to_string(findings_per_row) +
                        ", 'completed', '" + quoted + "')")
                           .c_str());
    }
    connection->exec("COMMIT");
    std::filesystem::create_directories(dir / "api-reports");
  }
};

// The floor: every stored row read and its findings parsed.
std::size_t read_and_parse(const store::StorePool& pool) {
  std::size_t seen = 0;
  for (const auto& row : store::get_scan_history(pool)) {
    seen += reports::parse_findings_array(row.results_json).value_or(std::vector<json::Value>{}).size();
  }
  return seen;
}

template <class Work>
void ratio_to_read_and_parse(benchmark::State& state, const store::StorePool& pool, Work work) {
  double floor_seconds = 0, work_seconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(read_and_parse(pool));
    auto t1 = Clock::now();
    work();
    auto t2 = Clock::now();
    floor_seconds += std::chrono::duration<double>(t1 - t0).count();
    work_seconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["read_parse_ms"] = floor_seconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["work_ms"] = work_seconds * 1e3 / static_cast<double>(state.iterations());
  state.counters["ratio"] = work_seconds / floor_seconds;
}

void BM_ReportFileOf10000Findings(benchmark::State& state) {
  static Fixture fixture(1, 10'000);
  const char* formats[] = {"json", "csv", "pdf"};
  const std::string format = formats[state.range(0)];
  state.SetLabel(format);
  ratio_to_read_and_parse(state, fixture.pool, [&] {
    reports::ReportArtifactTable table;  // one record per run, like one request
    reports::generate_report([&] { return fixture.pool; }, fixture.dir / "api-reports", table,
                             {.format = format, .scan_history_id = std::nullopt, .include_esg = true},
                             {.now = [] { return now; }, .new_report_id = {}});
  });
}
BENCHMARK(BM_ReportFileOf10000Findings)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_K8sGovernanceOverAYear(benchmark::State& state) {
  static Fixture fixture(365, 1'000);
  ratio_to_read_and_parse(state, fixture.pool, [&] {
    const auto history = store::get_scan_history(fixture.pool);
    benchmark::DoNotOptimize(reports::compute_k8s_governance_report(history, 365, now));
  });
}
BENCHMARK(BM_K8sGovernanceOverAYear)->Unit(benchmark::kMillisecond);

}  // namespace
