// The template REST scanners at the size of a large account: probing a 10,000-item reply (parse,
// gather the items, read each item's fields) against nlohmann-json's plain parse of the same
// text, and a Civo instance scan of 10,000 servers over 50 pages of the fake server against
// fetching the same pages without reading them.
#include <benchmark/benchmark.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/providers/rest_template/template_scanner.h"
#include "tests/support/fake_http_server.h"

namespace {

using namespace veydrin;

std::string instances_page(int first, int count, int page, int pages) {
  std::string body =
      R"({"page":)" + std::to_string(page) + R"(,"per_page":200,"pages":)" + std::to_string(pages) + R"(,"items":[)";
  for (int i = first; i < first + count; ++i) {
    if (i > first) body += ',';
    body += R"({"id":"inst-)" + std::to_string(i) + R"(","hostname":"web-)" + std::to_string(i) + R"(","status":")" +
            (i % 10 == 0 ? "SHUTOFF" : "ACTIVE") +
            R"(","size":"g3.small","region":"LON1","cpu_cores":1,"ram_mb":2048,"disk_gb":25,)" +
            R"("public_ip":"198.51.100.10","tags":["web","prod"],"created_at":"2024-01-31T08:15:00Z"})";
  }
  return body + "]}";
}

// What scan_instances does with one reply: parse, gather the items, probe every field it reads.
void BM_ProbeTenThousandItems(benchmark::State& state) {
  const std::string text = instances_page(0, 10'000, 1, 1);
  const auto& check = rest_template::template_member("civo").instances;
  for (auto _ : state) {
    json::Value reply = json::parse(text);
    std::size_t stopped = 0;
    for (const auto* item : rest_template::collect_item_refs(reply, check.listing.wrappers, check.listing.list_keys)) {
      std::string status = rest_template::str_field(*item, check.status);
      benchmark::DoNotOptimize(rest_template::str_field(*item, check.id));
      benchmark::DoNotOptimize(rest_template::str_field(*item, check.name));
      benchmark::DoNotOptimize(rest_template::str_field(*item, check.region));
      benchmark::DoNotOptimize(rest_template::parse_f64(*item, {"disk_gb"}));
      stopped += status == "SHUTOFF";
    }
    benchmark::DoNotOptimize(stopped);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_NlohmannParseTenThousandItems(benchmark::State& state) {
  const std::string text = instances_page(0, 10'000, 1, 1);
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// 50 pages of 200 servers, asked for by number.
struct PagedFake {
  testing::FakeHttpServer server;
  std::vector<std::string> pages;

  PagedFake() {
    for (int p = 0; p < 50; ++p) pages.push_back(instances_page(p * 200, 200, p + 1, 50));
    server.on("GET", "/v2/instances", [this](const testing::FakeRequest& r) {
      int page = 1;
      if (auto at = r.query.find("page="); at != std::string::npos && (at == 0 || r.query[at - 1] == '&'))
        std::from_chars(r.query.data() + at + 5, r.query.data() + r.query.size(), page);
      return testing::FakeResponse::text(200, pages.at(static_cast<std::size_t>(page - 1)), "application/json");
    });
  }
};

void BM_CivoInstanceScan(benchmark::State& state) {
  PagedFake fake;
  rest_template::CivoScanner scanner("tok", fake.server.base_url());
  for (auto _ : state) benchmark::DoNotOptimize(scanner.judge_instances().found);
}

void BM_FakeServesTheSamePages(benchmark::State& state) {
  PagedFake fake;
  net::HttpClient client;
  const std::string base = fake.server.base_url() + "/v2/instances?per_page=200";
  for (auto _ : state)
    for (int p = 1; p <= 50; ++p)
      benchmark::DoNotOptimize(client.send({.url = p == 1 ? base : base + "&page=" + std::to_string(p)}));
}

}  // namespace

BENCHMARK(BM_ProbeTenThousandItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParseTenThousandItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CivoInstanceScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FakeServesTheSamePages)->Unit(benchmark::kMillisecond);
