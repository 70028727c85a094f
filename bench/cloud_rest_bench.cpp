// The large clouds' answers and token signing. Two ratios matter: decoding a 5,000-resource
// Resource Manager list (typed records) or Compute Engine aggregated list (generic value)
// against a bare nlohmann parse of the same body, and signing a service-account assertion
// against one bare OpenSSL RSA-2048 signature.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>

#include "core/json/value.h"
#include "core/net/crypto.h"
#include "core/providers/azure/azure_records.h"
#include "core/providers/gcp/gcp_scanner.h"
#include "tests/support/fake_cloud_tokens.h"

namespace {

using namespace veydrin;

const std::string& arm_disks() {
  static const std::string body = [] {
    std::string out = R"({"value":[)";
    for (int i = 0; i < 5000; ++i) {
      if (i) out += ',';
      out += R"({"id":"/subscriptions/sub/resourceGroups/rg/providers/Microsoft.Compute/disks/disk-)" +
             std::to_string(i) + R"(","name":"disk-)" + std::to_string(i) +
             R"(","location":"eastus","type":"Microsoft.Compute/disks","sku":{"name":"Premium_LRS"},)"
             R"("properties":{"diskState":"Unattached","diskSizeGB":128,"timeCreated":"2024-01-01T00:00:00Z"}})";
    }
    return out + "]}";
  }();
  return body;
}

const std::string& gcp_aggregated_disks() {
  static const std::string body = [] {
    std::string out = R"({"kind":"compute#diskAggregatedList","items":{)";
    for (int zone = 0; zone < 50; ++zone) {
      if (zone) out += ',';
      out += R"("zones/us-east1-)" + std::to_string(zone) + R"(":{"disks":[)";
      for (int i = 0; i < 100; ++i) {
        if (i) out += ',';
        out += R"({"name":"disk-)" + std::to_string(zone * 100 + i) +
               R"(","sizeGb":"100","status":"READY","labels":{"goog-k8s-cluster-name":"c"},"users":[]})";
      }
      out += "]}";
    }
    return out + "}}";
  }();
  return body;
}

void ArmListTypedDecode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(json::from_text<azure::AzureList<azure::AzureDisk>>(arm_disks()));
}
BENCHMARK(ArmListTypedDecode)->Unit(benchmark::kMillisecond);

void ArmListBareNlohmann(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(arm_disks()));
}
BENCHMARK(ArmListBareNlohmann)->Unit(benchmark::kMillisecond);

void GcpAggregatedValueDecode(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(json::parse(gcp_aggregated_disks()));
}
BENCHMARK(GcpAggregatedValueDecode)->Unit(benchmark::kMillisecond);

void GcpAggregatedBareNlohmann(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(gcp_aggregated_disks()));
}
BENCHMARK(GcpAggregatedBareNlohmann)->Unit(benchmark::kMillisecond);

const testing::RsaTestKey& key() {
  static const testing::RsaTestKey k = testing::RsaTestKey::create(2048);
  return k;
}

void ServiceAccountAssertion(benchmark::State& state) {
  gcp::GcpScanner scanner({"proj", key().pkcs8_pem, "sa@proj.iam.gserviceaccount.com", "https://127.0.0.1:1/token"});
  for (auto _ : state) benchmark::DoNotOptimize(scanner.sign_assertion(1'704'067'200));
}
BENCHMARK(ServiceAccountAssertion)->Unit(benchmark::kMicrosecond);

void BareOpenSslRsa2048Signature(benchmark::State& state) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(
      BIO_new_mem_buf(key().pkcs8_pem.data(), static_cast<int>(key().pkcs8_pem.size())), &BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
      PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
  const std::string data(300, 'x');
  unsigned char signature[512];
  for (auto _ : state) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::size_t length = sizeof signature;
    EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, pkey.get());
    EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    benchmark::DoNotOptimize(signature);
  }
}
BENCHMARK(BareOpenSslRsa2048Signature)->Unit(benchmark::kMicrosecond);

}  // namespace
