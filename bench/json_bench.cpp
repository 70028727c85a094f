// Reading and writing finding lists of the sizes a large account produces.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/model/wasted_resource.h"

namespace {

std::vector<veydrin::WastedResource> make_findings(std::size_t count) {
  std::vector<veydrin::WastedResource> list;
  list.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    list.push_back({"vol-" + std::to_string(i), "AWS", "us-east-1", "EBS Volume", "Unattached gp3 volume of 100 GiB",
                    8.0 + static_cast<double>(i % 100) / 7, "DELETE"});
  return list;
}

void BM_WriteFindings(benchmark::State& state) {
  auto list = make_findings(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(veydrin::json::to_json(list));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ReadFindings(benchmark::State& state) {
  auto text = veydrin::json::to_json(make_findings(static_cast<std::size_t>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(veydrin::json::from_text<std::vector<veydrin::WastedResource>>(text));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_WriteFindings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadFindings)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
