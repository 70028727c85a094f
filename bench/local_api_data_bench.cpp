// What the local API adds to the store, each figure beside the store's own cost of the same read
// or write in the same run: pages of 250 of GET /v1/findings over 10,000 stored findings, through
// the real server on 127.0.0.1 (one request per page, a new connection each), against reading
// the findings from the store; and one schedule-runner pass over 1,000 schedules, against the
// store's write of the same table text (a firing writes the table twice).
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "app/api/schedule_runner.h"
#include "app/api/schedule_store.h"
#include "app/base/store_access.h"
#include "app/store/scan_results.h"
#include "app/store/settings.h"
#include "app/store/unix_time.h"
#include "bench/bench_api_server.h"
#include "core/net/http_client.h"

namespace {

using namespace veydrin;

constexpr int finding_count = 10'000;
constexpr int schedule_count = 1'000;
constexpr std::string_view token = bench::bench_api_token;

// One server over one seeded database for the whole run.
struct BenchServer : bench::BenchApiServer {
  BenchServer() {
    std::vector<WastedResource> findings;
    for (int i = 0; i < finding_count; ++i) {
      findings.push_back({.id = "vol-" + std::to_string(i),
                          .provider = "AWS",
                          .region = "eu-west-1",
                          .resource_type = "EBS Volume",
                          .details = "Unattached volume (100 GB)",
                          .estimated_monthly_cost = 8.0 + i % 100,
                          .action_type = "DELETE"});
    }
    store::save_scan_results(pool, findings);

    start();
  }
};

BenchServer& server() {
  static BenchServer instance;
  return instance;
}

void StoreReadFindings(benchmark::State& state) {
  auto& s = server();
  for (auto _ : state) benchmark::DoNotOptimize(store::get_scan_results(s.pool));
}
BENCHMARK(StoreReadFindings)->Unit(benchmark::kMillisecond);

// A request opens the store for itself: the same read with the opening.
void StoreOpenAndReadFindings(benchmark::State& state) {
  auto& s = server();
  for (auto _ : state) benchmark::DoNotOptimize(store::get_scan_results(base::open_store(s.dir / "vdn_pro.db")));
}
BENCHMARK(StoreOpenAndReadFindings)->Unit(benchmark::kMillisecond);

void ApiFindingsPage250(benchmark::State& state) {
  auto& s = server();
  net::HttpClient client;
  net::Request request;
  request.headers = {{"Authorization", "Bearer " + std::string(token)}};
  int offset = 0;
  for (auto _ : state) {
    request.url = s.url("/v1/findings?limit=250&cursor=" + std::to_string(offset));
    const net::Response answer = client.send(request);
    if (answer.status != 200) state.SkipWithError("the page was not answered");
    benchmark::DoNotOptimize(answer.body.data());
    offset = (offset + 250) % finding_count;
  }
}
BENCHMARK(ApiFindingsPage250)->Unit(benchmark::kMillisecond);

// 1,000 repeating schedules; `due` of them due now.
api::ScheduleMap schedules(int due) {
  api::ScheduleMap table;
  const std::int64_t now = store::unix_now();
  for (int i = 0; i < schedule_count; ++i) {
    api::ApiSchedule s{.id = "schedule-" + std::to_string(i),
                       .name = "nightly " + std::to_string(i),
                       .run_at = now,
                       .interval_minutes = 60,
                       .timezone = "UTC",
                       .next_run_at = i < due ? now : now + 3'600,
                       .created_at = now,
                       .updated_at = now};
    s.scan.selected_accounts = std::vector<std::string>{"aws_local:prod", "aws_local:staging"};
    s.scan.aws_region = "eu-west-1";
    table.emplace(s.id, std::move(s));
  }
  return table;
}

void StoreWriteScheduleTable(benchmark::State& state) {
  auto& s = server();
  std::vector<api::ApiSchedule> listed;
  for (auto& [id, schedule] : schedules(0)) listed.push_back(schedule);
  const std::string text = json::to_json(listed);
  for (auto _ : state) store::save_setting(s.pool, api::api_schedules_setting, text);
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(StoreWriteScheduleTable)->Unit(benchmark::kMillisecond);

void RunnerPass(benchmark::State& state) {
  auto& s = server();
  const int due = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const api::ScheduleMap fresh = schedules(due);
    s.state->schedules->write([&](api::ScheduleMap& table) { table = fresh; });
    s.state->scan_jobs->write([](jobs::ScanJobMap& jobs) { jobs.clear(); });
    state.ResumeTiming();
    api::run_schedule_pass(*s.state);
  }
  state.counters["due"] = due;
}
BENCHMARK(RunnerPass)->Arg(0)->Arg(1)->Arg(schedule_count)->Unit(benchmark::kMillisecond);

}  // namespace
