// The DigitalOcean scanner at the size of a large account: decoding a 10,000-Droplet answer into
// records (against nlohmann-json's plain parse of the same text), and a paged scan of 10,000
// Droplets against the fake server (against fetching the same pages without decoding).
#include <benchmark/benchmark.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/providers/digitalocean/digitalocean_records.h"
#include "core/providers/digitalocean/digitalocean_scanner.h"
#include "tests/support/fake_http_server.h"

namespace {

using namespace veydrin;

std::string droplets_page(int first, int count, bool more) {
  std::string body = R"({"droplets":[)";
  for (int i = first; i < first + count; ++i) {
    if (i > first) body += ',';
    body += R"({"id":)" + std::to_string(i) + R"(,"name":"droplet-)" + std::to_string(i) +
            R"(","memory":1024,"vcpus":1,)" + R"("status":")" + (i % 10 == 0 ? "off" : "active") +
            R"(","size_slug":"s-1vcpu-1gb","region":{"slug":"nyc3","name":"New York 3","available":true},)" +
            R"("tags":["web","prod"],"networks":{"v4":[{"ip_address":"198.51.100.10","type":"private"}]}})";
  }
  body += R"(],"links":)";
  body += more ? R"({"pages":{"next":"https://api.example/v2/droplets?page=2"}})" : "{}";
  return body + R"(,"meta":{"total":10000}})";
}

void BM_DecodeDropletRecords(benchmark::State& state) {
  std::string text = droplets_page(0, 10'000, false);
  for (auto _ : state) benchmark::DoNotOptimize(json::from_text<digitalocean::Page<digitalocean::Droplet>>(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_NlohmannParseDroplets(benchmark::State& state) {
  std::string text = droplets_page(0, 10'000, false);
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// 50 pages of 200 Droplets, asked for by number.
struct PagedFake {
  testing::FakeHttpServer server;
  std::vector<std::string> pages;

  PagedFake() {
    for (int p = 0; p < 50; ++p) pages.push_back(droplets_page(p * 200, 200, p < 49));
    server.on("GET", "/v2/droplets", [this](const testing::FakeRequest& r) {
      int page = 1;
      if (r.query.starts_with("page=")) std::from_chars(r.query.data() + 5, r.query.data() + r.query.size(), page);
      return testing::FakeResponse::text(200, pages.at(static_cast<std::size_t>(page - 1)), "application/json");
    });
  }
};

void BM_PagedDropletScan(benchmark::State& state) {
  PagedFake fake;
  net::ApiOptions options;
  options.base_url = fake.server.base_url();
  digitalocean::DigitalOceanScanner scanner("tok", options);
  for (auto _ : state) benchmark::DoNotOptimize(scanner.scan_droplets());
}

void BM_FakeServesTheSamePages(benchmark::State& state) {
  PagedFake fake;
  net::HttpClient client;
  for (auto _ : state)
    for (int p = 1; p <= 50; ++p)
      benchmark::DoNotOptimize(
          client.send({.url = fake.server.base_url() + "/v2/droplets" + (p == 1 ? "" : "?page=" + std::to_string(p))}));
}

}  // namespace

BENCHMARK(BM_DecodeDropletRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParseDroplets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagedDropletScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FakeServesTheSamePages)->Unit(benchmark::kMillisecond);
