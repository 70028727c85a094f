// The scan's dispatch to 50 webhook channels on the fake HTTP server, beside 50 bare libcurl
// POSTs of the same bodies to the same server (a fresh handle each, as the senders build a fresh
// client per send): the ratio is the dispatch's own cost (routing, proxy route and guard, trace,
// audit row). And the webhook signature beside one-shot OpenSSL HMAC() of the same text.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "app/base/store_access.h"
#include "app/notifications/scan_dispatch.h"
#include "app/notifications/webhook_delivery.h"
#include "app/store/notification_channels.h"
#include "core/notify/channel_senders.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace veydrin;

constexpr int kChannels = 50;

void BM_DispatchTo50Channels(benchmark::State& state) {
  testing::FakeHttpServer server;
  server.on("POST", "*", testing::FakeResponse::text(200, "ok"));
  testing::TempDir dir;
  const store::StorePool pool = base::open_store(dir / "vdn_pro.db");
  for (int i = 0; i < kChannels; ++i)
    store::save_notification_channel(
        pool, {.id = "ch-" + std::to_string(i),
               .name = "Channel " + std::to_string(i),
               .method = "webhook",
               .config = R"({"url":")" + server.base_url() + "/hook/" + std::to_string(i) + "\"}",
               .is_active = true,
               .proxy_profile_id = "__direct__",
               .trigger_mode = "scan_complete"});
  env::Environment overlay;
  const notifications::ScanNotificationInput input{
      .findings = {{.id = "vol-1", .provider = "AWS", .estimated_monthly_cost = 42.5}}, .scan_id = "scan-1"};
  for (auto _ : state) benchmark::DoNotOptimize(notifications::dispatch_scan_notifications(pool, overlay, input));
  state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_DispatchTo50Channels)->Unit(benchmark::kMillisecond);

// The same 50 sends through the channel sender alone, without the dispatch around them.
void BM_50SenderPosts(benchmark::State& state) {
  testing::FakeHttpServer server;
  server.on("POST", "*", testing::FakeResponse::text(200, "ok"));
  const std::string message = notify::waste_summary_text(1, "$", 42.5);
  for (auto _ : state)
    for (int i = 0; i < kChannels; ++i)
      notify::send_notification_with_proxy(
          {.id = "ch",
           .name = "c",
           .method = "webhook",
           .config = R"({"url":")" + server.base_url() + "/hook/" + std::to_string(i) + "\"}"},
          message, net::Route::direct());
  state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_50SenderPosts)->Unit(benchmark::kMillisecond);

std::size_t discard(char*, std::size_t size, std::size_t count, void*) { return size * count; }

void BM_Bare50CurlPosts(benchmark::State& state) {
  testing::FakeHttpServer server;
  server.on("POST", "*", testing::FakeResponse::text(200, "ok"));
  const std::string body = R"({"message":")" + notify::waste_summary_text(1, "$", 42.5) + "\"}";
  for (auto _ : state) {
    for (int i = 0; i < kChannels; ++i) {
      CURL* curl = curl_easy_init();
      const std::string url = server.base_url() + "/hook/" + std::to_string(i);
      curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
      curl_easy_setopt(curl, CURLOPT_PROXY, "");
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
      curl_easy_perform(curl);
      curl_slist_free_all(headers);
      curl_easy_cleanup(curl);
    }
  }
  state.SetItemsProcessed(state.iterations() * kChannels);
}
BENCHMARK(BM_Bare50CurlPosts)->Unit(benchmark::kMillisecond);

const std::string kBody(600, 'b');

void BM_SignWebhookPayload(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(notifications::sign_webhook_payload("s3cret", 1760000000, kBody));
}
BENCHMARK(BM_SignWebhookPayload);

void BM_OpenSslOneShotHmac(benchmark::State& state) {
  const std::string secret = "s3cret";
  for (auto _ : state) {
    const std::string text = "1760000000." + kBody;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest, &length);
    benchmark::DoNotOptimize(digest);
  }
}
BENCHMARK(BM_OpenSslOneShotHmac);

}  // namespace
