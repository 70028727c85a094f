// The confirmed cleanup of 1,000 EBS volumes against the fake AWS endpoint, per finding (the
// configuration, the DeleteVolume request, the record and the usage event), beside one bare
// signed DeleteVolume to the same fake: the ratio of the two is the cleanup's own overhead.
#include <benchmark/benchmark.h>

#include "app/base/store_access.h"
#include "app/cleanup/confirm_cleanup.h"
#include "core/providers/aws/query_client.h"
#include "tests/support/fake_aws.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace veydrin;

constexpr int kVolumes = 1000;

void answer_delete_volume(testing::FakeAws& aws) {
  aws.on_action("ec2", "DeleteVolume", "<DeleteVolumeResponse><return>true</return></DeleteVolumeResponse>");
}

// state.range(0): 1 for AWS volumes (request and record), 0 for "System" findings (record only).
void BM_ConfirmCleanupOf1000Volumes(benchmark::State& state) {
  testing::FakeAws aws;
  answer_delete_volume(aws);
  testing::TempDir dir;
  env::Environment environment({{"HOME", dir.path().string()},
                                {"AWS_ACCESS_KEY_ID", testing::kFakeAwsAccessKey},
                                {"AWS_SECRET_ACCESS_KEY", testing::kFakeAwsSecretKey}});
  cleanup::CleanupEndpoints endpoints{&environment};
  endpoints.endpoints.set("aws", "ec2", aws.base_url());
  std::vector<WastedResource> findings;
  for (int i = 0; i < kVolumes; ++i)
    findings.push_back({"vol-" + std::to_string(i), state.range(0) ? "AWS" : "System", "us-east-1", "EBS Volume",
                        "Unattached", 8.0, "DELETE"});
  base::Runtime runtime{1, 1};
  base::AppHandle app{runtime};
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    app.manage({dir / ("round-" + std::to_string(round++) + ".db")});
    base::open_store(app.state()->db_path);
    state.ResumeTiming();
    benchmark::DoNotOptimize(cleanup::confirm_cleanup(app, findings, false, endpoints));
  }
  state.counters["seconds_per_finding"] = benchmark::Counter(static_cast<double>(state.iterations()) * kVolumes,
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_BareDeleteVolume(benchmark::State& state) {
  testing::FakeAws aws;
  answer_delete_volume(aws);
  aws::AwsSettings settings;
  settings.credentials = aws.credentials();
  settings.region = "us-east-1";
  settings.endpoints["ec2"] = aws.base_url();
  const aws::QueryClient ec2(aws::load_aws_config(settings, env::Environment{}), aws::kEc2);
  for (auto _ : state) benchmark::DoNotOptimize(ec2.call("DeleteVolume", {{"VolumeId", "vol-1"}}));
  state.counters["seconds_per_request"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                             benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ConfirmCleanupOf1000Volumes)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareDeleteVolume)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
