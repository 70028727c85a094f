// Reading the diagnostic log for the page: the cost of one call for logs of growing size. Only
// the end of the file is read, so the figure should stay flat as the file grows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/shell/log_viewer.h"

namespace {

namespace fs = std::filesystem;

fs::path make_log(std::int64_t megabytes) {
  const fs::path path = fs::temp_directory_path() /
                        ("vdn-bench-" + std::to_string(::getpid()) + "-" + std::to_string(megabytes) + ".log");
  if (fs::exists(path) && fs::file_size(path) >= static_cast<std::uintmax_t>(megabytes) << 20) return path;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string line = "[2026-01-01 00:00:00] [+1234ms] scan finished: provider=aws findings=12 error=none\n";
  for (std::uintmax_t written = 0; written < static_cast<std::uintmax_t>(megabytes) << 20; written += line.size())
    out << line;
  return path;
}

void BM_ReadSystemLog(benchmark::State& state) {
  const fs::path path = make_log(state.range(0));
  std::size_t records = 0;
  for (auto _ : state) {
    auto response = veydrin::shell::build_system_log_response(path);
    records = response.records.size();
    benchmark::DoNotOptimize(response);
  }
  state.counters["records"] = static_cast<double>(records);
  state.counters["file_MiB"] = static_cast<double>(state.range(0));
  fs::remove(path);
}
BENCHMARK(BM_ReadSystemLog)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
