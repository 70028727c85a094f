// The signed REST clouds: the CPU of signing one request (OVH's SHA-1 over the six joined parts,
// Exoscale's five-line request text under HMAC-SHA256) beside one bare OpenSSL
// digest of the same text, and a 200-page Hetzner listing against the fake server beside the
// fake's own serving time.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <chrono>
#include <string>

#include "core/providers/exoscale/exoscale_scanner.h"
#include "core/providers/hetzner/hetzner_scanner.h"
#include "core/providers/ovh/ovh_scanner.h"
#include "tests/support/fake_http_server.h"

namespace {

using namespace veydrin;

// Shared by the signer's call and the text for the bare digest, so a changed URL reaches both.
constexpr const char* kOvhUrl = "https://eu.api.ovh.com/1.0/cloud/project/5c3b2a1f0e9d8c7b6a5f4e3d2c1b0a99/volume";
// The parts are joined by "+". The request has no body, and that empty part is why two plus signs
// stand between the URL and the time.
const std::string kOvhSignedText =
    std::string("EgWIz07P0HYwtQDs0cDHhY3Ek3ItbfyB+MtOzCnRcIskuVnElRvLt2n3uybz6x3Ti+GET+") + kOvhUrl + "++1700000000";

const exoscale::Params kExoscaleParams = {{"manager-type", "instance-pool"}, {"ip-address", "194.182.160.1"}};
// The text the request's signature covers, as authorization() writes it.
const std::string kExoscaleSignedText = "GET /v2/instance\n\n194.182.160.1instance-pool\n\n1700000600";
const std::string kExoscaleSecret = "Yl5dS7jFeV2xGs2dG0wU2cN7eP0aJ0bU0aF9gE9xI3g";

void BM_OvhSignature(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(ovh::build_signature(
        "EgWIz07P0HYwtQDs0cDHhY3Ek3ItbfyB", "MtOzCnRcIskuVnElRvLt2n3uybz6x3Ti", "GET", kOvhUrl, "", 1'700'000'000));
}

void BM_OpenSslSha1OfTheSameText(benchmark::State& state) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    // Writes 20 bytes for SHA-1; the buffer has room for OpenSSL's largest digest.
    EVP_Digest(kOvhSignedText.data(), kOvhSignedText.size(), digest, &length, EVP_sha1(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
}

// Path, parameters and time must agree with kExoscaleSignedText, whose last line is this same
// 1700000600. If only one is changed, the two benchmarks no longer cover the same text.
void BM_ExoscaleRequestSignature(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(exoscale::authorization("EXU6z7s8s6n3p26742729c1g4l4v7e7", kExoscaleSecret, "GET",
                                                     "/v2/instance", "", kExoscaleParams, 1'700'000'600));
}

void BM_OpenSslHmacSha256OfTheSameText(benchmark::State& state) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    HMAC(EVP_sha256(), kExoscaleSecret.data(), static_cast<int>(kExoscaleSecret.size()),
         reinterpret_cast<const unsigned char*>(kExoscaleSignedText.data()), kExoscaleSignedText.size(), mac, &length);
    benchmark::DoNotOptimize(mac);
  }
}

// 200 pages of 50 servers, each page announcing the next until the last.
void BM_Hetzner200PageListing(benchmark::State& state) {
  testing::FakeHttpServer server;
  std::vector<std::string> pages;
  for (int p = 1; p <= 200; ++p) {
    std::string body = R"({"servers":[)";
    // Ids are the page number times 100 plus the index: page 1 holds 100 to 149, page 2 holds 200
    // to 249. With 50 servers a page they never collide.
    for (int i = 0; i < 50; ++i)
      body += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(p * 100 + i) +
              R"(,"name":"web","status":"running","datacenter":{"location":{"name":"fsn1"}}})";
    body += R"(],"meta":{"pagination":{"page":)" + std::to_string(p) + R"(,"next_page":)" +
            (p < 200 ? std::to_string(p + 1) : "null") + "}}}";
    pages.push_back(std::move(body));
  }
  // The handler holds the pages by reference, so the vector must stay alive and unchanged while
  // requests are being served.
  server.on("GET", "/v1/servers", [&pages](const testing::FakeRequest& r) {
    auto at = r.query.find("page=");
    // Skips the five characters of "page=" and reads the digits after them. "page=3" gives 3 and
    // is answered with pages[2], as page numbers start at 1.
    int page = std::stoi(r.query.substr(at + 5));
    return testing::FakeResponse::text(200, pages.at(static_cast<std::size_t>(page - 1)), "application/json");
  });
  net::ApiOptions options;
  options.base_url = server.base_url();
  hetzner::HetznerScanner scanner("tok", options);
  double wall = 0, serving = 0;
  for (auto _ : state) {
    // The server's own time is read before and after the listing, and the difference is this
    // pass's share.
    auto served_before = server.serving_time();
    auto started = std::chrono::steady_clock::now();
    std::vector<Unjudged> cut;
    auto servers = scanner.list_collection("servers", "servers", cut);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    serving += std::chrono::duration<double>(server.serving_time() - served_before).count();
    // 200 pages of 50 servers make 10,000. A listing that ended early would look fast, so it is
    // reported as an error.
    if (servers.size() != 10'000 || !cut.empty()) state.SkipWithError("the listing stopped short");
  }
  // Both sums are in seconds: this one becomes average milliseconds per pass, while in the ratio
  // below the number of passes cancels out.
  state.counters["fake_serving_ms"] = 1000 * serving / static_cast<double>(state.iterations());
  state.counters["ratio_to_fake_serving"] = wall / serving;
}

}  // namespace

BENCHMARK(BM_OvhSignature);
BENCHMARK(BM_OpenSslSha1OfTheSameText);
BENCHMARK(BM_ExoscaleRequestSignature);
BENCHMARK(BM_OpenSslHmacSha256OfTheSameText);
// Five passes are fixed here, each one a full listing of 200 pages.
BENCHMARK(BM_Hetzner200PageListing)->Unit(benchmark::kMillisecond)->Iterations(5);
