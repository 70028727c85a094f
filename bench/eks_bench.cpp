// The EKS node-group checks at the size of a large cluster estate: 2,000 nodes in 100 node groups
// on the fake AWS endpoint, one DescribeInstances listing and one CPU reading per node. The
// counter fake_share is the part of our time the fake spent in its own answer scripts.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>

#include "core/providers/aws/checks.h"
#include "tests/support/fake_aws.h"
#include "tests/support/fake_aws_answers.h"

namespace {

using namespace veydrin;
using Clock = std::chrono::steady_clock;

std::string nodes_xml(int count, int groups) {
  std::string xml = "<DescribeInstancesResponse><reservationSet><item><instancesSet>";
  for (int i = 0; i < count; ++i)
    xml += "<item><instanceId>i-" + std::to_string(i) + "</instanceId><instanceType>m5.large</instanceType><tagSet>" +
           "<item><key>eks:cluster-name</key><value>prod</value></item><item><key>eks:nodegroup-name</key><value>ng-" +
           std::to_string(i % groups) + "</value></item></tagSet></item>";
  return xml + "</instancesSet></item></reservationSet></DescribeInstancesResponse>";
}

void BM_EksNodeGroupFloor2000Nodes(benchmark::State& state) {
  testing::FakeAws fake;
  std::atomic<std::int64_t> fake_ns{0};
  auto timed = [&fake_ns](std::function<testing::FakeResponse()> answer) {
    auto start = Clock::now();
    auto response = answer();
    fake_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
    return response;
  };
  const std::string listing = nodes_xml(2000, 100);
  const std::string cpu = testing::metric_statistics_xml({1.0});
  fake.on_action("ec2", "DescribeInstances", [&](const testing::FakeAwsCall&) {
    return timed([&] { return testing::FakeResponse::text(200, listing); });
  });
  fake.on_action("monitoring", "GetMetricStatistics", [&](const testing::FakeAwsCall&) {
    return timed([&] { return testing::FakeResponse::text(200, cpu); });
  });
  aws::AwsSettings settings;
  settings.credentials = fake.credentials();
  settings.region = "us-east-1";
  settings.endpoints["ec2"] = settings.endpoints["monitoring"] = fake.base_url();
  auto scanner = aws::Scanner::create(aws::load_aws_config(settings, env::Environment{}), {}, {2.0, 5.0, 7});
  std::int64_t ours_ns = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(aws::scan_eks_nodegroup_floor_risk(scanner));
    ours_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  }
  state.counters["fake_share"] = static_cast<double>(fake_ns) / static_cast<double>(ours_ns);
  state.counters["ours_to_fake"] = static_cast<double>(ours_ns) / static_cast<double>(fake_ns);
}
BENCHMARK(BM_EksNodeGroupFloor2000Nodes)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
