// What the results page and the monitor view cost to read, each beside the plain read it is
// built on: the enriched findings (100,000 findings, 10,000 lifecycle records, a summary that
// attributes every finding), whole and as the table's rows, against reading the findings alone, and the bucketed trend
// line over 1,000,000 metric rows against counting those rows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/jobs/attribution.h"
#include "app/store/monitor_records.h"
#include "app/store/scan_results.h"
#include "app/store/store_pool.h"
#include "app/store_commands/enriched_scan_results.h"
#include "platform/secret_protector.h"

namespace {

using namespace veydrin;

constexpr std::int64_t now = 1'760'000'000;

// One file for the whole run, removed at the end.
struct BenchStore {
  BenchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veydrin-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    pool.emplace(store::init_db(dir / "vdn_pro.db",
                                std::make_shared<platform::SecretProtector>(platform::SecretProtector::Key{7})));
  }
  ~BenchStore() {
    pool.reset();
    std::filesystem::remove_all(dir);
  }
  BenchStore(const BenchStore&) = delete;
  BenchStore& operator=(const BenchStore&) = delete;
  void exec(const char* sql) const { pool->acquire()->exec(sql); }

  std::filesystem::path dir;
  std::optional<store::StorePool> pool;
};

const BenchStore& findings_store() {
  static const std::unique_ptr<BenchStore> bench = [] {
    auto b = std::make_unique<BenchStore>();
    std::vector<WastedResource> findings;
    for (int i = 0; i < 100'000; ++i) {
      const bool volume = i % 2 == 0;
      findings.push_back({.id = (volume ? "vol-" : "i-") + std::to_string(i),
                          .provider = volume ? "AWS" : "Azure",
                          .region = "eu-west-1",
                          .resource_type = volume ? "EBS Volume" : "Virtual Machine",
                          .details = volume ? "Unattached volume (100 GB)" : "CPU < 5% avg. Suggest Resize D4s_v3",
                          .estimated_monthly_cost = 8.0 + i % 100,
                          .action_type = volume ? "DELETE" : "RIGHTSIZE"});
    }
    store::save_scan_results(*b->pool, findings);
    jobs::AttributionMap attribution;
    jobs::attribute_results_for_account(findings, 0, "aws_local:prod", "AWS (prod)", attribution);
    std::string meta = "{\"resource_attribution\":";
    meta += json::to_json(attribution);
    meta += ",\"scanned_accounts\":[\"AWS (prod)\"]}";
    store::save_scan_history(*b->pool, {}, 0, 0, meta);
    b->exec(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 2 FROM n WHERE i < 19998) "
        "INSERT INTO finding_lifecycle (resource_id, provider, status, owner_id, due_at, reopen_reason, created_at, "
        "updated_at) SELECT 'vol-' || i, 'AWS', 'assigned', CASE WHEN i % 4 = 0 THEN 'owner-1' END, "
        "1760000000 + (i % 3 - 1) * 86400, NULL, 1, i FROM n");
    return b;
  }();
  return *bench;
}

void ReadFindings(benchmark::State& state) {
  const auto& bench = findings_store();
  for (auto _ : state) benchmark::DoNotOptimize(store::get_scan_results(*bench.pool));
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(ReadFindings)->Unit(benchmark::kMillisecond);

void EnrichedFindings(benchmark::State& state) {
  const auto& bench = findings_store();
  for (auto _ : state) benchmark::DoNotOptimize(store_commands::current_enriched_scan_results(*bench.pool, now));
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(EnrichedFindings)->Unit(benchmark::kMillisecond);

// The whole answer of the results page's command: the enriched findings written as JSON text
// as they are read, beside building the list of records first and writing it afterwards.
template <class Answer>
void time_answer(benchmark::State& state, Answer answer) {
  const auto& bench = findings_store();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = answer(*bench.pool);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * 100'000);
  state.counters["answer_MB"] = static_cast<double>(bytes) / 1e6;
}

void EnrichedFindingsAnswer(benchmark::State& state) {
  time_answer(state, [](const store::StorePool& pool) {
    return std::move(store_commands::current_enriched_scan_results_json(pool, now).text);
  });
}
BENCHMARK(EnrichedFindingsAnswer)->Unit(benchmark::kMillisecond);

// The results table's rows: the same answer without the four explanation texts.
void EnrichedRowsAnswer(benchmark::State& state) {
  time_answer(state, [](const store::StorePool& pool) {
    return std::move(store_commands::current_enriched_scan_rows_json(pool, now).text);
  });
}
BENCHMARK(EnrichedRowsAnswer)->Unit(benchmark::kMillisecond);

void EnrichedFindingsListThenText(benchmark::State& state) {
  time_answer(state, [](const store::StorePool& pool) {
    return json::to_json(store_commands::current_enriched_scan_results(pool, now));
  });
}
BENCHMARK(EnrichedFindingsListThenText)->Unit(benchmark::kMillisecond);

// The parts of that answer on their own: reading back the scan's attribution of every finding,
// and writing the JSON text of enriched findings already in memory.
void ReadAttribution(benchmark::State& state) {
  const auto& bench = findings_store();
  for (auto _ : state)
    benchmark::DoNotOptimize(jobs::extract_scan_meta_attribution(store::latest_completed_scan_meta(*bench.pool)));
}
BENCHMARK(ReadAttribution)->Unit(benchmark::kMillisecond);

void WriteEnrichedFindings(benchmark::State& state) {
  const auto& bench = findings_store();
  const auto results = store_commands::current_enriched_scan_results(*bench.pool, now);
  for (auto _ : state) benchmark::DoNotOptimize(json::to_json(results));
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(WriteEnrichedFindings)->Unit(benchmark::kMillisecond);

// 1,000 collections of 1,000 resources over the last 30 days, a quarter idle, a tenth busy.
const BenchStore& metrics_store() {
  static const std::unique_ptr<BenchStore> bench = [] {
    auto b = std::make_unique<BenchStore>();
    b->exec(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999) "
        "INSERT INTO resource_metrics_history (resource_id, provider, cpu_utilization, collected_at) "
        "SELECT 'r-' || (i % 1000), 'AWS', CASE WHEN i % 4 = 0 THEN 1.0 WHEN i % 10 = 1 THEN 95.0 WHEN i % 7 = 2 "
        "THEN NULL ELSE 40.0 END, 1760000000 - (i / 1000) * 2592 FROM n");
    return b;
  }();
  return *bench;
}

void CountMetricRows(benchmark::State& state) {
  const auto& bench = metrics_store();
  for (auto _ : state) {
    auto connection = bench.pool->acquire();
    store::sql::Statement count(*connection, "SELECT COUNT(*) AS n FROM resource_metrics_history");
    count.step();
    benchmark::DoNotOptimize(count.get<std::int64_t>("n"));
  }
}
BENCHMARK(CountMetricRows)->Unit(benchmark::kMillisecond);

void MonitorBuckets(benchmark::State& state) {
  const auto& bench = metrics_store();
  for (auto _ : state)
    benchmark::DoNotOptimize(store::get_monitor_snapshot_buckets(*bench.pool, now - 30 * 86'400, 43'200, 100));
}
BENCHMARK(MonitorBuckets)->Unit(benchmark::kMillisecond);

}  // namespace
