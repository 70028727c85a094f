// The store's costs: the open that every operation pays, saving and reading findings, and the
// dashboard totals. Saving and reading findings are also timed beside the plain SQLite loops
// they are built on, on files of the same schema and pragmas: the ratio is what the store adds.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/store/scan_results.h"
#include "app/store/store_pool.h"
#include "app/store/unix_time.h"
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

// The floors under saving and reading findings: the same rows written and read by the C API
// alone. The connection is opened as the store opens its own (same flags, foreign keys on, same
// lock wait); the save replaces the table's rows in one transaction with one prepared statement,
// as the store's does, and the read copies every text out of its row into the same list.
class PlainConnection {
 public:
  explicit PlainConnection(const std::filesystem::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                        nullptr) != SQLITE_OK)
      std::abort();
    sqlite3_busy_timeout(db_, 5000);
    exec("PRAGMA foreign_keys = ON");
  }
  ~PlainConnection() { sqlite3_close_v2(db_); }
  PlainConnection(const PlainConnection&) = delete;
  PlainConnection& operator=(const PlainConnection&) = delete;

  void save(const std::vector<WastedResource>& list, std::int64_t now) {
    exec("BEGIN IMMEDIATE");
    exec("DELETE FROM scanned_resources");
    sqlite3_stmt* insert = nullptr;
    constexpr std::string_view sql =
        "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
        "scanned_at, action_type, position) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &insert, nullptr) != SQLITE_OK) std::abort();
    auto text = [&](int index, const std::string& value) {
      sqlite3_bind_text64(insert, index, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
    };
    std::int64_t position = 0;
    for (const WastedResource& finding : list) {
      text(1, finding.id);
      text(2, finding.provider);
      text(3, finding.region);
      text(4, finding.resource_type);
      text(5, finding.details);
      sqlite3_bind_double(insert, 6, finding.estimated_monthly_cost);
      sqlite3_bind_int64(insert, 7, now);
      text(8, finding.action_type);
      sqlite3_bind_int64(insert, 9, ++position);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec("COMMIT");
  }

  std::vector<WastedResource> read() {
    sqlite3_stmt* select = nullptr;
    constexpr std::string_view sql =
        "SELECT id, provider, region, resource_type, details, estimated_monthly_cost, action_type "
        "FROM scanned_resources";
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &select, nullptr) != SQLITE_OK) std::abort();
    auto text = [&](int column) {
      const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(select, column));
      return std::string(data ? data : "", static_cast<std::size_t>(sqlite3_column_bytes(select, column)));
    };
    std::vector<WastedResource> out;
    while (sqlite3_step(select) == SQLITE_ROW) {
      out.push_back({.id = text(0),
                     .provider = text(1),
                     .region = text(2),
                     .resource_type = text(3),
                     .details = text(4),
                     .estimated_monthly_cost = sqlite3_column_double(select, 5),
                     .action_type = text(6)});
    }
    sqlite3_finalize(select);
    return out;
  }

 private:
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  }
  sqlite3* db_ = nullptr;
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Runs the store's side and the plain loop's in every iteration, taking turns to go first. The
// counters are the medians of the iterations: milliseconds of each, the store's time over the
// loop's, and the same ratio of processor time, which the disk's waits under load do not blur.
template <class Store, class Plain>
void time_beside(benchmark::State& state, Store&& store_side, Plain&& plain_side) {
  struct Cost {
    double wall_ms = 0, cpu_ms = 0;
  };
  auto cost_of = [](auto& work) {
    auto wall_start = std::chrono::steady_clock::now();
    double cpu_start = thread_cpu_ms();
    work();
    return Cost{std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_start).count(),
                thread_cpu_ms() - cpu_start};
  };
  std::vector<double> store_ms, plain_ms, ratios, cpu_ratios;
  bool store_first = true;
  for (auto _ : state) {
    Cost ours, floor;
    if (store_first) {
      ours = cost_of(store_side);
      floor = cost_of(plain_side);
    } else {
      floor = cost_of(plain_side);
      ours = cost_of(store_side);
    }
    store_first = !store_first;
    store_ms.push_back(ours.wall_ms);
    plain_ms.push_back(floor.wall_ms);
    ratios.push_back(ours.wall_ms / floor.wall_ms);
    cpu_ratios.push_back(ours.cpu_ms / floor.cpu_ms);
  }
  state.counters["store_ms"] = median(store_ms);
  state.counters["plain_ms"] = median(plain_ms);
  state.counters["store_over_plain"] = median(ratios);
  state.counters["cpu_store_over_plain"] = median(cpu_ratios);
}

// Each side on its own file made by the store's own open, so the schema and the journal mode are
// the store's.
void SaveFindingsBesidePlainLoop(benchmark::State& state) {
  BenchDir dir;
  auto pool = store::init_db(dir / "vdn_pro.db", bench_secrets());
  store::init_db(dir / "plain.db", bench_secrets());
  PlainConnection plain(dir / "plain.db");
  auto list = findings(state.range(0));
  time_beside(
      state, [&] { store::save_scan_results(pool, list); }, [&] { plain.save(list, store::unix_now()); });
}
BENCHMARK(SaveFindingsBesidePlainLoop)->Arg(100'000)->Iterations(10)->Unit(benchmark::kMillisecond);

// Both sides read the same file.
void ReadFindingsBesidePlainLoop(benchmark::State& state) {
  BenchDir dir;
  auto pool = store::init_db(dir / "vdn_pro.db", bench_secrets());
  store::save_scan_results(pool, findings(state.range(0)));
  PlainConnection plain(dir / "vdn_pro.db");
  time_beside(
      state, [&] { benchmark::DoNotOptimize(store::get_scan_results(pool)); },
      [&] { benchmark::DoNotOptimize(plain.read()); });
}
BENCHMARK(ReadFindingsBesidePlainLoop)->Arg(100'000)->Iterations(10)->Unit(benchmark::kMillisecond);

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
