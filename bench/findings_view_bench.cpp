// The results screen's findings view at a large account's scale (100,000 and 1,000,000 findings
// shaped as the browser benchmark seeds them): reading and enriching the rows it is built from,
// building it from them, opening it after a write to the findings (read and build), after new
// findings were saved through the command (built from them as saved), and opening
// it again while nothing it was built from changed (the kept view, copied for the screen), with
// the process's resident memory after opens that build. Figures only; the screen's goal is
// first rows within 1 s.
//
//   build/bench/bench_findings_view [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "app/base/app_handle.h"
#include "app/base/store_access.h"
#include "app/store/scan_results.h"
#include "app/store/unix_time.h"
#include "app/store_commands/enriched_scan_results.h"
#include "app/store_commands/findings_view.h"
#include "app/store_commands/findings_view_commands.h"
#include "app/store_commands/scan_results_commands.h"

namespace {

using namespace veydrin;

constexpr std::int64_t now = 1'760'000'000;

// One file per size for the whole run, removed at the end.
struct ViewStore {
  explicit ViewStore(std::size_t count) {
    std::string pattern = (std::filesystem::temp_directory_path() / "veydrin-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    app.manage({dir / "vdn_pro.db"});
    const store::StorePool pool = base::open_store(dir / "vdn_pro.db");
    static constexpr const char* types[] = {"EBS Volume", "EC2 Instance", "EBS Snapshot", "Elastic IP", "Managed Disk"};
    static constexpr const char* actions[] = {"DELETE", "RIGHTSIZE", "ARCHIVE", "DELETE"};
    static constexpr const char* providers[] = {"AWS", "Azure", "GCP", "AWS"};
    static constexpr const char* regions[] = {"us-east-1", "eu-west-1", "ap-south-1"};
    std::vector<WastedResource> findings;
    findings.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      std::string number = std::to_string(i);
      findings.push_back({.id = "res-" + std::string(6 - std::min<std::size_t>(6, number.size()), '0') + number + "-" +
                                std::to_string(i * 7919 % 100'003),
                          .provider = providers[i % 4],
                          .region = regions[i % 3],
                          .resource_type = types[i % 5],
                          .details = "Idle for " + std::to_string(i % 90) + " days in acct-" + std::to_string(i % 40) +
                                     ", last attached to host " + std::to_string(i % 997),
                          .estimated_monthly_cost = static_cast<double>(i * 37 % 500) + 0.25,
                          .action_type = actions[i % 4]});
    }
    store::save_scan_results(pool, findings);
  }
  ~ViewStore() { std::filesystem::remove_all(dir); }
  ViewStore(const ViewStore&) = delete;
  ViewStore& operator=(const ViewStore&) = delete;
  store::StorePool pool() const { return base::open_store(dir / "vdn_pro.db"); }

  std::filesystem::path dir;
  base::Runtime runtime{1, 2};
  base::AppHandle app{runtime};
};

const ViewStore& view_store(std::size_t count) {
  static std::map<std::size_t, std::unique_ptr<ViewStore>> stores;
  auto& made = stores[count];
  if (!made) made = std::make_unique<ViewStore>(count);
  return *made;
}

store_commands::FindingFilters no_filters() { return {}; }

// The process's resident memory, in MB.
double resident_mb() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

void ViewRowsRead(benchmark::State& state) {
  const ViewStore& bench = view_store(static_cast<std::size_t>(state.range(0)));
  const store::StorePool pool = bench.pool();
  for (auto _ : state) benchmark::DoNotOptimize(store_commands::current_enriched_scan_rows(pool, now));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ViewRowsRead)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void ViewBuild(benchmark::State& state) {
  const ViewStore& bench = view_store(static_cast<std::size_t>(state.range(0)));
  const std::vector<store_commands::EnrichedScanResult> rows =
      store_commands::current_enriched_scan_rows(bench.pool(), now);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<store_commands::EnrichedScanResult> copy = rows;
    state.ResumeTiming();
    benchmark::DoNotOptimize(store_commands::FindingsView(std::move(copy)));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ViewBuild)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each open follows a write to one finding, so the view is read and built again.
void ViewOpenAfterWrite(benchmark::State& state) {
  const ViewStore& bench = view_store(static_cast<std::size_t>(state.range(0)));
  const store::StorePool pool = bench.pool();
  for (auto _ : state) {
    state.PauseTiming();
    pool.acquire()->exec("UPDATE scanned_resources SET details = details || '.' WHERE rowid = 1");
    state.ResumeTiming();
    benchmark::DoNotOptimize(store_commands::open_findings_view_body(bench.app, no_filters(), 0, 100));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Once the replaced view is freed and the heap trimmed, which an open leaves to the blocking
  // pool after its answer.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  state.counters["resident_MB"] = resident_mb();
}
BENCHMARK(ViewOpenAfterWrite)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Each open follows new findings saved through the command (as the seeding of the browser
// benchmark saves them, and a scan its own): the view is prepared from them as saved, on the
// blocking pool, and the open waits for it. From the save's answer to the open's.
void ViewOpenAfterSave(benchmark::State& state) {
  const ViewStore& bench = view_store(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    store_commands::replace_scan_results_body(bench.app, store::get_scan_results(bench.pool()));
    state.ResumeTiming();
    benchmark::DoNotOptimize(store_commands::open_findings_view_body(bench.app, no_filters(), 0, 100));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ViewOpenAfterSave)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows of findings just saved, as the open after a save makes them before its view.
void SavedRows(benchmark::State& state) {
  const ViewStore& bench = view_store(static_cast<std::size_t>(state.range(0)));
  const std::vector<WastedResource> saved = store::get_scan_results(bench.pool());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<WastedResource> copy = saved;
    state.ResumeTiming();
    benchmark::DoNotOptimize(store_commands::saved_enriched_scan_rows(bench.pool(), now, std::move(copy)));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SavedRows)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

void ViewOpenKept(benchmark::State& state) {
  const ViewStore& bench = view_store(static_cast<std::size_t>(state.range(0)));
  benchmark::DoNotOptimize(store_commands::open_findings_view_body(bench.app, no_filters(), 0, 100));
  for (auto _ : state)
    benchmark::DoNotOptimize(store_commands::open_findings_view_body(bench.app, no_filters(), 0, 100));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ViewOpenKept)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
