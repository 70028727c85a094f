// The scan routine's own cost. ScanStubAccount runs a whole scan of one stub account whose one
// check returns 100,000 findings; SaveScanOutcome is the store saving the same findings with
// their history row: the routine's own time is the difference. ScanAwsProfile scans one AWS
// profile with 10,000 unattached volumes on the fake AWS endpoint; AwsRequestsAlone sends the
// same signed requests and reads the same answers without the routine around them.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/base/app_handle.h"
#include "app/base/store_access.h"
#include "app/scan/run_scan.h"
#include "app/store/cloud_profiles.h"
#include "app/store/scan_results.h"
#include "app/store/sqlite.h"
#include "core/env/environment.h"
#include "core/providers/aws/aws_config.h"
#include "core/providers/aws/query_client.h"
#include "platform/known_folders.h"
#include "tests/support/fake_aws.h"

namespace {

using namespace veydrin;

constexpr int kStubFindings = 100'000;
constexpr int kVolumes = 10'000;
constexpr int kVolumesPerPage = 1'000;

// A private folder with the database, the log and a home folder, all removed afterwards.
struct BenchWorld {
  BenchWorld() : app(base::runtime()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "veydrin-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
    std::filesystem::create_directories(path / "home" / ".aws");
    auto& environment = env::process_environment();
    environment.set("VDN_LOG_PATH", (path / "vdn.log").string());
    environment.set("HOME", (path / "home").string());
    platform::KnownFolders folders;
    folders.home = path / "home";
    folders.temp = path;
    platform::override_known_folders(folders);
    app.manage(base::AppState{path / "vdn_pro.db"});
    pool.emplace(base::open_store(path / "vdn_pro.db"));
  }
  ~BenchWorld() {
    platform::override_known_folders(std::nullopt);
    pool.reset();
    std::filesystem::remove_all(path);
  }
  void only_rule(const std::string& account_id, const std::string& provider, const std::string& rule) const {
    auto connection = pool->acquire();
    store::sql::Statement(*connection,
                          "INSERT OR REPLACE INTO account_scan_config (account_id, rule_id, enabled) "
                          "SELECT ?, id, id = ? FROM scan_rule_templates WHERE provider = ?")
        .bind_all(account_id, rule, provider)
        .run();
  }

  std::filesystem::path path;
  base::AppHandle app;
  std::optional<store::StorePool> pool;
};

std::vector<WastedResource> stub_findings() {
  std::vector<WastedResource> out;
  out.reserve(kStubFindings);
  for (int i = 0; i < kStubFindings; ++i)
    out.push_back({"vol-" + std::to_string(i), "Hetzner", "fsn1", "Volume", "Unattached volume (100 GB)",
                   4.0 + (i % 10), "DELETE"});
  return out;
}

struct StubScanner {};
StubScanner build_stub(const scan::ScannerInputs&) { return {}; }
CheckResult stub_volumes(const StubScanner&) { return stub_findings(); }
constexpr scan::Step<StubScanner> kStubSteps[] = {
    {"hetzner_volume_orphan", {"Hetzner {}: Checking volumes..."}, stub_volumes}};

void ScanStubAccount(benchmark::State& state) {
  BenchWorld world;
  static const scan::ProviderScanTable providers = {
      {"hetzner", scan::provider_scan<StubScanner>(&build_stub, kStubSteps)}};
  static const accounts::ProbeTable probes = {
      {"hetzner", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }}};
  store::save_cloud_profile(*world.pool, {"acc-1", "hetzner", "bench", "token", 0, {}, {}, {}});
  world.only_rule("acc-1", "hetzner", "hetzner_volume_orphan");
  scan::ScanEndpoints endpoints;
  endpoints.probes = &probes;
  endpoints.providers = &providers;
  for (auto _ : state) benchmark::DoNotOptimize(scan::run_scan(world.app, {}, endpoints));
}
BENCHMARK(ScanStubAccount)->Unit(benchmark::kMillisecond)->Iterations(5);

void SaveScanOutcome(benchmark::State& state) {
  BenchWorld world;
  auto findings = stub_findings();
  double total = 0;
  for (const auto& finding : findings) total += finding.estimated_monthly_cost;
  for (auto _ : state)
    benchmark::DoNotOptimize(
        store::save_scan_outcome(*world.pool, findings, total, static_cast<std::int64_t>(findings.size()), "{}"));
}
BENCHMARK(SaveScanOutcome)->Unit(benchmark::kMillisecond)->Iterations(5);

// The fake's answers: one region, and the volumes in pages of a thousand.
void script_fake(testing::FakeAws& fake) {
  fake.on_action("ec2", "DescribeRegions",
                 "<DescribeRegionsResponse><regionInfo><item><regionName>us-east-1</regionName></item>"
                 "</regionInfo></DescribeRegionsResponse>");
  fake.on_action("ec2", "DescribeVolumes", [](const testing::FakeAwsCall& call) {
    int page = 0;
    for (const auto& [key, value] : call.params)
      if (key == "NextToken") page = std::stoi(value);
    std::string body = "<DescribeVolumesResponse><volumeSet>";
    for (int i = page * kVolumesPerPage; i < (page + 1) * kVolumesPerPage; ++i)
      body += "<item><volumeId>vol-" + std::to_string(i) +
              "</volumeId><size>100</size><volumeType>gp3</volumeType>"
              "<status>available</status></item>";
    body += "</volumeSet>";
    if ((page + 1) * kVolumesPerPage < kVolumes) body += "<nextToken>" + std::to_string(page + 1) + "</nextToken>";
    return testing::FakeResponse::text(200, body + "</DescribeVolumesResponse>", "text/xml");
  });
}

void ScanAwsProfile(benchmark::State& state) {
  BenchWorld world;
  testing::FakeAws fake;
  script_fake(fake);
  std::ofstream(world.path / "home" / ".aws" / "credentials")
      << "[dev]\naws_access_key_id = " << testing::kFakeAwsAccessKey
      << "\naws_secret_access_key = " << testing::kFakeAwsSecretKey << "\nregion = us-east-1\n";
  world.only_rule("aws_local:dev", "aws", "aws_ebs_unattached");
  scan::ScanEndpoints endpoints;
  for (const char* prefix : {"ec2", "monitoring", "rds", "elasticloadbalancing", "s3", "logs", "autoscaling"})
    endpoints.endpoints.set("aws", prefix, fake.base_url());
  scan::ScanRequest request;
  request.aws_profile = "dev";
  for (auto _ : state) benchmark::DoNotOptimize(scan::run_scan(world.app, request, endpoints));
}
BENCHMARK(ScanAwsProfile)->Unit(benchmark::kMillisecond)->Iterations(5);

void AwsRequestsAlone(benchmark::State& state) {
  testing::FakeAws fake;
  script_fake(fake);
  aws::AwsSettings settings;
  settings.credentials = fake.credentials();
  settings.region = "us-east-1";
  settings.endpoints["ec2"] = fake.base_url();
  auto config = aws::load_aws_config(settings, env::Environment{});
  for (auto _ : state) {
    aws::QueryClient ec2(config, aws::kEc2);
    ec2.call("DescribeRegions");
    net::QueryParams params{{"Filter.1.Name", "status"}, {"Filter.1.Value.1", "available"}};
    std::size_t pages = 0;
    ec2.call_paged("DescribeVolumes", params, aws::kEc2Paging, [&](const pugi::xml_node&) { ++pages; });
    benchmark::DoNotOptimize(pages);
  }
}
BENCHMARK(AwsRequestsAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
