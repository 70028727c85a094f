// The scan runtime's hot paths: a failed check's record for long error texts, against one
// lower-casing and one substring search of the same text; and the attribution of a large scan
// with its read-back from scan_meta, against nlohmann-json parsing the same text.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/jobs/attribution.h"
#include "app/jobs/check_results.h"
#include "core/text/utf8.h"

namespace {

using namespace veydrin;

// 1,000 characters in the shape of a provider error body that matches no classification row,
// so every row is tried.
std::string long_error() {
  // The repeated fragment is 69 characters long, so the loop stops after 15 copies, at 1,035
  // characters, the first length that is not below 1,000.
  std::string error;
  while (error.size() < 1000) error += "ServiceUnavailable: Upstream <Code>Busy</Code> request id 8f1c-42aa; ";
  // Cuts the 35 characters of overshoot. The text is plain ASCII, so the cut cannot split a UTF-8
  // sequence.
  error.resize(1000);
  return error;
}

void BM_FailureRecord(benchmark::State& state) {
  const std::string error = long_error();
  // The fields are set by position, so they must stay in the order FailureContext declares them.
  // Error and context are both built before the loop, which leaves only the record itself in the
  // timing.
  const jobs::FailureContext context{"alibaba",
                                     "Alibaba Cloud",
                                     "Main",
                                     "ecs_disk_orphan",
                                     "ecs:DescribeDisks",
                                     "custom",
                                     "http://user:pw@proxy.internal:3128"};
  for (auto _ : state) benchmark::DoNotOptimize(jobs::describe_scan_rule_failure(error, context));
}

// The yardstick for BM_FailureRecord. The phrase searched for does not occur in the text, so the
// search cannot stop early at a match.
void BM_LowerCaseAndOneSearch(benchmark::State& state) {
  const std::string error = long_error();
  for (auto _ : state) {
    // Made anew in each pass, so the cost of allocating the lowered copy is part of the figure.
    std::string lower = text::to_lower_unicode(error);
    benchmark::DoNotOptimize(lower.find("dispatch failure"));
  }
}

std::vector<WastedResource> make_findings(std::size_t count) {
  std::vector<WastedResource> list;
  list.reserve(count);
  // Only the id differs from one finding to the next, "vol-0", "vol-1" and so on, so no two
  // findings share an id.
  for (std::size_t i = 0; i < count; ++i)
    list.push_back({"vol-" + std::to_string(i), "AWS", "us-east-1", "EBS Volume", "Unattached gp3 volume of 100 GiB",
                    8.0, "DELETE"});
  return list;
}

std::string scan_meta_text(std::size_t count) {
  auto findings = make_findings(count);
  jobs::AttributionMap map;
  jobs::attribute_results_for_account(findings, 0, "aws_local:dev", "AWS (dev)", map);
  // The map's JSON is spliced in as it stands, between hand-written keys. The result must remain
  // one valid object, because nlohmann::json::parse throws on anything else.
  return "{\"scan_checks_attempted\":19,\"resource_attribution\":" + json::to_json(map) +
         ",\"scanned_accounts\":[\"AWS (dev)\"]}";
}

void BM_AttributeFindings(benchmark::State& state) {
  auto findings = make_findings(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    // A new map for each pass: one kept across passes would already hold the ids of the pass
    // before, and later passes would time something else.
    jobs::AttributionMap map;
    jobs::attribute_results_for_account(findings, 0, "aws_local:dev", "AWS (dev)", map);
    benchmark::DoNotOptimize(json::to_json(map));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ScanMetaReadBack(benchmark::State& state) {
  // Wrapped in the optional once, before the timing starts.
  const std::optional<std::string> text = scan_meta_text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(jobs::extract_scan_meta_attribution(text));
    benchmark::DoNotOptimize(jobs::extract_scan_meta_accounts(text));
  }
  // The text is counted once per pass although both extractors are handed all of it, so the byte
  // rate is that of the pair together.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text->size()));
}

void BM_NlohmannParseScanMeta(benchmark::State& state) {
  const std::string text = scan_meta_text(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

}  // namespace

BENCHMARK(BM_FailureRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LowerCaseAndOneSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AttributeFindings)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanMetaReadBack)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParseScanMeta)->Arg(100000)->Unit(benchmark::kMillisecond);
