// The scan of one S3-compatible store with 2,000 buckets (4 listings and 9,900 bucket requests: the
// objects, lifecycle, uploads and versions of each, and the version and upload listings and website
// requests that prove the 1,000 object-less buckets empty or not) against the fake store on
// 127.0.0.1, beside boto3 sending the same requests to the same fake in the same run, and the fake's
// own share of the scan's time (answering, signature checks included).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/providers/s3_compatible/store_scanner.h"
#include "core/text/number_text.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_s3_store.h"

namespace {

using namespace veydrin;

constexpr int kBuckets = 2000;

std::vector<testing::FakeBucket> buckets() {
  std::vector<testing::FakeBucket> out;
  for (int i = 0; i < kBuckets; ++i) {
    testing::FakeBucket b{.name = "bucket-" + std::to_string(i)};
    b.objects = i % 2;
    if (i % 3 != 0) b.lifecycle_rules = 1;
    if (i % 5 == 0) b.uploads = testing::old_uploads(2);
    if (i % 4 == 0)
      b.versions = {
          {"2020-01-01T00:00:00Z", false}, {"2026-01-01T00:00:00Z", true}, {"2019-06-01T12:00:00.500Z", false}};
    out.push_back(std::move(b));
  }
  return out;
}

// Each round scans once and has boto3 send the same requests to the same fake, one after the
// other; the iteration time is the scan's. Counters: both sides' seconds, the scan's share of
// boto3's time, and the fake's own share of the scan.
void BM_StoreScanBesideBoto3(benchmark::State& state) {
  testing::FakeS3Store store(buckets());
  s3_compatible::MinioScanner scanner(testing::kFakeAwsAccessKey, testing::kFakeAwsSecretKey, "", store.endpoint());
  const bool have_boto3 = testing::python_has_modules("boto3");
  double ours = 0, boto3 = 0, serving = 0;
  std::size_t requests = 0;
  for (auto _ : state) {
    const auto served_before = store.aws().server().serving_time();
    const std::size_t requests_before = store.request_log().size();
    const auto started = std::chrono::steady_clock::now();
    auto findings = scanner.scan();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    benchmark::DoNotOptimize(findings);
    serving += std::chrono::duration<double>(store.aws().server().serving_time() - served_before).count();
    requests += store.request_log().size() - requests_before;
    ours += seconds;
    state.SetIterationTime(seconds);
    if (!have_boto3) continue;
    auto run = testing::run_program({"python3", std::string(VEYDRIN_BENCH_DIR) + "/s3_compatible_boto3.py",
                                     store.endpoint(), testing::kFakeAwsAccessKey, testing::kFakeAwsSecretKey});
    auto boto3_seconds = text::parse_double(run.out.substr(0, run.out.find('\n')));
    if (run.exit_code != 0 || !boto3_seconds) {
      state.SkipWithError(("boto3 run failed: " + run.err.substr(0, 300)).c_str());
      return;
    }
    boto3 += *boto3_seconds;
  }
  const auto rounds = static_cast<double>(state.iterations());
  state.counters["requests"] = static_cast<double>(requests) / rounds;
  state.counters["ours_s"] = ours / rounds;
  state.counters["fake_serving_s"] = serving / rounds;
  if (!have_boto3) return state.SetLabel("boto3 is not installed: no peer");
  state.counters["boto3_s"] = boto3 / rounds;
  state.counters["ours_over_boto3"] = ours / boto3;
  state.counters["signature_failures"] = static_cast<double>(store.aws().signature_failures().size());
}
BENCHMARK(BM_StoreScanBesideBoto3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
