// The store's costs: the open that every operation pays, saving and reading findings, and the
// dashboard totals.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/store/scan_results.h"
#include "app/store/store_pool.h"
#include "bench/bench_dir.h"
#include "platform/secret_protector.h"

namespace {

using namespace veydrin;

using bench::BenchDir;

std::shared_ptr<const platform::SecretProtector> bench_secrets() {
  return std::make_shared<platform::SecretProtector>(platform::SecretProtector::Key{7});
}

std::vector<WastedResource> findings(std::int64_t n) {
  std::vector<WastedResource> out;
  out.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i) {
    out.push_back({.id = "vol-" + std::to_string(i / 2),  // pairs of findings share a resource
                   .provider = "AWS",
                   .region = "eu-west-1",
                   .resource_type = "EBS Volume",
                   .details = "Unattached volume of 100 GiB, created 2024-01-01",
                   .estimated_monthly_cost = 8.0 + static_cast<double>(i % 100) / 10,
                   .action_type = "DELETE"});
  }
  return out;
}

void OpenExisting(benchmark::State& state) {
  BenchDir dir;
  auto secrets = bench_secrets();
  store::init_db(dir / "vdn_pro.db", secrets);
  for (auto _ : state) benchmark::DoNotOptimize(store::init_db(dir / "vdn_pro.db", secrets));
}
BENCHMARK(OpenExisting)->Unit(benchmark::kMicrosecond);

void OpenFresh(benchmark::State& state) {
  BenchDir dir;
  auto secrets = bench_secrets();
  int n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store::init_db(dir / ("db" + std::to_string(n++)), secrets));
}
BENCHMARK(OpenFresh)->Unit(benchmark::kMicrosecond);

void SaveFindings(benchmark::State& state) {
  BenchDir dir;
  auto pool = store::init_db(dir / "vdn_pro.db", bench_secrets());
  auto list = findings(state.range(0));
  for (auto _ : state) store::save_scan_results(pool, list);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SaveFindings)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void ReadFindings(benchmark::State& state) {
  BenchDir dir;
  auto pool = store::init_db(dir / "vdn_pro.db", bench_secrets());
  store::save_scan_results(pool, findings(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(store::get_scan_results(pool));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ReadFindings)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void DashboardTotals(benchmark::State& state) {
  BenchDir dir;
  auto pool = store::init_db(dir / "vdn_pro.db", bench_secrets());
  store::save_scan_results(pool, findings(100'000));
  for (auto _ : state) benchmark::DoNotOptimize(store::get_stats(pool));
}
BENCHMARK(DashboardTotals)->Unit(benchmark::kMillisecond);

}  // namespace
