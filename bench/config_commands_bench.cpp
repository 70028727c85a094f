// What the configuration commands add to the store's own work: listing 10,000 accounts
// (unprotecting and masking every credential) against reading the same rows as stored, and one
// window of the audit log over 1,000,000 rows against the same statement on the plain SQLite API.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/base/app_handle.h"
#include "app/base/store_access.h"
#include "app/store/audit_log.h"
#include "app/store/cloud_profiles.h"
#include "app/store/row_decoder.h"
#include "app/store_commands/audit_log_commands.h"
#include "app/store_commands/cloud_account_commands.h"
#include "bench/bench_dir.h"

namespace {

using namespace veydrin;

using bench::BenchDir;

// One installation: its store file, secret key and an app handle registered on it.
struct Installation {
  BenchDir dir;
  std::filesystem::path db = dir.path / "vdn_pro.db";
  base::Runtime runtime{1, 1};
  base::AppHandle app{runtime};
  Installation() { app.manage({.db_path = db}); }
};

Installation& accounts() {
  static Installation* installation = [] {
    auto* i = new Installation;
    auto pool = base::open_store(i->db);
    for (int n = 0; n < 10'000; ++n) {
      store::save_cloud_profile(
          pool, {.id = "acc-" + std::to_string(n),
                 .provider = "azure",
                 .name = "Account " + std::to_string(n),
                 .credentials = R"({"client_id":"00000000-0000-0000-0000-)" + std::to_string(100000 + n) +
                                R"(","client_secret":"s3cr3t-value-)" + std::to_string(n) +
                                R"(","subscription_id":"sub","tenant_id":"tenant"})",
                 .created_at = n});
    }
    return i;
  }();
  return *installation;
}

void ListCloudProfilesCommand(benchmark::State& state) {
  auto& i = accounts();
  for (auto _ : state) benchmark::DoNotOptimize(store_commands::list_cloud_profiles_body(i.app));
}
BENCHMARK(ListCloudProfilesCommand)->Unit(benchmark::kMillisecond);

// The same rows decoded as stored: no unprotecting, no masking (the store already open).
void ListCloudProfilesRowsOnly(benchmark::State& state) {
  auto& i = accounts();
  auto pool = base::open_store(i.db);
  for (auto _ : state)
    benchmark::DoNotOptimize(store::select_all<store::CloudProfile>(pool, "SELECT * FROM cloud_profiles"));
}
BENCHMARK(ListCloudProfilesRowsOnly)->Unit(benchmark::kMillisecond);

Installation& audit_rows() {
  static Installation* installation = [] {
    auto* i = new Installation;
    base::open_store(i->db);
    sqlite3* db = nullptr;
    sqlite3_open(i->db.c_str(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO audit_logs (action, target, details, created_at) VALUES (?, ?, ?, ?)", -1,
                       &insert, nullptr);
    for (int n = 0; n < 1'000'000; ++n) {
      sqlite3_bind_text(insert, 1, "CONFIG", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, "System", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, "Updated proxy_mode: custom", -1, SQLITE_STATIC);
      sqlite3_bind_int64(insert, 4, 1'700'000'000 + n);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return i;
  }();
  return *installation;
}

// A day's window in the middle of the log, its third page.
constexpr std::int64_t kFrom = 1'700'400'000, kTo = kFrom + 86'399, kPage = 3;

void AuditWindowCommand(benchmark::State& state) {
  auto& i = audit_rows();
  for (auto _ : state) benchmark::DoNotOptimize(store_commands::get_audit_logs_body(i.app, kFrom, kTo, kPage));
}
BENCHMARK(AuditWindowCommand)->Unit(benchmark::kMicrosecond);

// The command's work without opening the store: the store operation on an open pool.
void AuditWindowStoreOpen(benchmark::State& state) {
  auto& i = audit_rows();
  auto pool = base::open_store(i.db);
  for (auto _ : state)
    benchmark::DoNotOptimize(store::get_audit_logs(pool, kFrom, kTo, store_commands::kAuditPageSize,
                                                   store_commands::audit_page_offset(kPage)));
}
BENCHMARK(AuditWindowStoreOpen)->Unit(benchmark::kMicrosecond);

void AuditWindowPlainSqlite(benchmark::State& state) {
  auto& i = audit_rows();
  sqlite3* db = nullptr;
  sqlite3_open_v2(i.db.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT * FROM audit_logs WHERE 1=1 AND created_at >= ? AND created_at <= ? "
                     "ORDER BY created_at DESC LIMIT ? OFFSET ?",
                     -1, &select, nullptr);
  struct Row {
    std::int64_t id;
    std::string action, target, details;
    std::int64_t created_at;
  };
  for (auto _ : state) {
    std::vector<Row> rows;
    sqlite3_bind_int64(select, 1, kFrom);
    sqlite3_bind_int64(select, 2, kTo);
    sqlite3_bind_int64(select, 3, store_commands::kAuditPageSize);
    sqlite3_bind_int64(select, 4, store_commands::audit_page_offset(kPage));
    while (sqlite3_step(select) == SQLITE_ROW) {
      auto text = [&](int column) {
        return std::string(reinterpret_cast<const char*>(sqlite3_column_text(select, column)));
      };
      rows.push_back({sqlite3_column_int64(select, 0), text(1), text(2), text(3), sqlite3_column_int64(select, 4)});
    }
    sqlite3_reset(select);
    benchmark::DoNotOptimize(rows);
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
}
BENCHMARK(AuditWindowPlainSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace
