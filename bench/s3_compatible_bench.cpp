// The scan of one S3-compatible store with 2,000 buckets (4 listings and 9,900 bucket requests: the
// objects, lifecycle, uploads and versions of each, and the version and upload listings and website
// requests that prove the 1,000 object-less buckets empty or not) against the fake store on
// 127.0.0.1, beside the fake's own share of that time (answering, signature checks included) and
// boto3 sending the same requests to the same fake.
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

void BM_StoreScan2000Buckets(benchmark::State& state) {
  testing::FakeS3Store store(buckets());
  s3_compatible::MinioScanner scanner(testing::kFakeAwsAccessKey, testing::kFakeAwsSecretKey, "", store.endpoint());
  double wall = 0, serving = 0;
  const std::size_t requests_before = store.request_log().size();
  for (auto _ : state) {
    auto served_before = store.aws().server().serving_time();
    auto started = std::chrono::steady_clock::now();
    auto findings = scanner.scan();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    serving += std::chrono::duration<double>(store.aws().server().serving_time() - served_before).count();
    benchmark::DoNotOptimize(findings);
  }
  state.counters["requests"] =
      static_cast<double>(store.request_log().size() - requests_before) / static_cast<double>(state.iterations());
  state.counters["fake_serving_s"] = serving / static_cast<double>(state.iterations());
  state.counters["ratio_to_fake_serving"] = wall / serving;
}
BENCHMARK(BM_StoreScan2000Buckets)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same requests from boto3; the iteration time is what the script measured.
void BM_Boto3SameRequests(benchmark::State& state) {
  if (!testing::python_has_modules("boto3")) {
    state.SkipWithError("skipped: boto3 is not installed");
    return;
  }
  testing::FakeS3Store store(buckets());
  for (auto _ : state) {
    auto run = testing::run_program({"python3", std::string(VEYDRIN_BENCH_DIR) + "/s3_compatible_boto3.py",
                                     store.endpoint(), testing::kFakeAwsAccessKey, testing::kFakeAwsSecretKey});
    auto seconds = text::parse_double(run.out.substr(0, run.out.find('\n')));
    if (run.exit_code != 0 || !seconds) {
      state.SkipWithError(("boto3 run failed: " + run.err.substr(0, 300)).c_str());
      return;
    }
    state.SetIterationTime(*seconds);
  }
  state.counters["signature_failures"] = static_cast<double>(store.aws().signature_failures().size());
}
BENCHMARK(BM_Boto3SameRequests)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
