// Request signing of the signed-API clouds: each signer's cost per request beside the bare
// OpenSSL HMAC over the string to sign it produces (what no signer can avoid), and the bucket
// family's emptiness test beside one std::string_view::find over the same listing body.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <string>
#include <string_view>

#include "core/net/crypto.h"
#include "core/providers/alibaba/alibaba_scanner.h"
#include "core/providers/baidu/bce_signer.h"
#include "core/providers/huawei/huawei_scanner.h"
#include "core/providers/object_storage/bucket_family.h"
#include "core/providers/tencent/tencent_scanner.h"
#include "core/providers/tianyi/tianyi_signers.h"
#include "core/providers/volcengine/volcengine_signer.h"

namespace {

using namespace veydrin;

// Key for the signers and for the bare HMAC alike. Its 40 characters fit within the 64-byte block
// of SHA-1 and SHA-256, so HMAC uses it without hashing it first.
const std::string kSecret = "Yl4lG8mLxR4iOv3vQ4xE5iG5mL1iI3wS1oY4hF1h";
// The same moment as kDate, 2 January 2024 03:04:05 UTC, and as the "20240102T030405Z" written out
// further down. Change them together, or a signer and its floor will cover different texts.
constexpr std::int64_t kNow = 1'704'164'645;
const std::string kDate = "Tue, 02 Jan 2024 03:04:05 GMT";
const std::string kBody = R"({"Filters":[{"Name":"disk-state","Values":["UNATTACHED"]}],"Limit":100,"Offset":0})";

// One list for both sign_rpc and rpc_string_to_sign, so signer and floor cover the same request.
const alibaba::RpcParams kRpcParams = {{"Format", "JSON"},
                                       {"Version", "2014-05-26"},
                                       {"AccessKeyId", "LTAI5tQ"},
                                       {"SignatureMethod", "HMAC-SHA1"},
                                       {"Timestamp", "2024-01-02T03:04:05Z"},
                                       {"SignatureVersion", "1.0"},
                                       {"SignatureNonce", "3ee8c1b8-83d3-44af-a94f-4e0ad82fd6cf"},
                                       {"Action", "DescribeDisks"},
                                       {"RegionId", "cn-hangzhou"},
                                       {"Status", "Available"},
                                       {"PageSize", "100"},
                                       {"PageNumber", "1"}};

// The floor shared by the BareHmac benchmarks. The caller's text is complete before the loop
// starts, so building and hashing the canonical request stay out of the figure and one HMAC per
// pass is left. The key is kSecret itself, also for schemes that sign with a key derived from it.
void bare_hmac(benchmark::State& state, const EVP_MD* md, const std::string& text) {
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    HMAC(md, kSecret.data(), static_cast<int>(kSecret.size()), reinterpret_cast<const unsigned char*>(text.data()),
         text.size(), mac, &length);
    benchmark::DoNotOptimize(mac);
  }
}

void BM_AlibabaRpc(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(alibaba::sign_rpc(kSecret, kRpcParams));
}
void BM_AlibabaRpcBareHmac(benchmark::State& state) {
  bare_hmac(state, EVP_sha1(), alibaba::rpc_string_to_sign(kRpcParams));
}

// Only method, date and resource are set. The fields left out appear as the two empty lines
// between "GET" and the date in the floor's text.
void BM_AlibabaOss(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        alibaba::sign_oss(kSecret, {.method = "GET", .date = kDate, .resource = "/logs-bucket/?lifecycle"}));
}
void BM_AlibabaOssBareHmac(benchmark::State& state) {
  // Written out by hand, so it must follow any change to the request in BM_AlibabaOss.
  bare_hmac(state, EVP_sha1(), "GET\n\n\n" + kDate + "\n/logs-bucket/?lifecycle");
}

void BM_TencentTc3(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        tencent::sign_tc3("AKADt6imxuD5gKDLQwt95QMblEGy1", kSecret, "cbs", "cbs.tencentcloudapi.com", kBody, kNow));
}
void BM_TencentTc3BareHmac(benchmark::State& state) {
  // Takes the service, host, body and time given to sign_tc3. The digest of the body is made here
  // once, outside the timed loop.
  bare_hmac(state, EVP_sha256(), tencent::tc3_string_to_sign("cbs", "cbs.tencentcloudapi.com", kBody, kNow));
}

void BM_TencentCos(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(tencent::sign_cos("AKADt6imxuD5gKDLQwt95QMblEGy1", kSecret, "GET", "/", kNow));
}
void BM_TencentCosBareHmac(benchmark::State& state) {
  // The validity window as start and end, 600 seconds apart: "1704164645;1704165245".
  const std::string key_time = std::to_string(kNow) + ";" + std::to_string(kNow + 600);
  // The request enters as a SHA-1 digest of its lower-case method and path, followed by empty
  // lines for the parameters and headers it does not have. The closing newline belongs to the
  // signed text.
  bare_hmac(state, EVP_sha1(), "sha1\n" + key_time + "\n" + net::hex(net::sha1("get\n/\n\n\n")) + "\n");
}

void BM_HuaweiSdk(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(huawei::sign_sdk(
        "HPUAXXXXXXXXXXXXXXXX", kSecret, "GET", "/v1/0123456789abcdef0123456789abcdef/cloudservers/detail",
        "limit=100&offset=1&status=SHUTOFF", "ecs.cn-north-4.myhuaweicloud.com", "20240102T030405Z"));
}
void BM_HuaweiSdkBareHmac(benchmark::State& state) {
  // The arguments repeat those of BM_HuaweiSdk, and the time stamp is needed twice: inside the
  // canonical request and on the second line of the string to sign.
  const std::string canonical = huawei::sdk_canonical_request(
      "GET", "/v1/0123456789abcdef0123456789abcdef/cloudservers/detail", "limit=100&offset=1&status=SHUTOFF",
      "ecs.cn-north-4.myhuaweicloud.com", "20240102T030405Z");
  // Only the hex digest of the canonical request is signed, so the HMAC covers 16 + 17 + 64 = 97
  // bytes however long the path and query are.
  bare_hmac(state, EVP_sha256(), "SDK-HMAC-SHA256\n20240102T030405Z\n" + net::sha256_hex(canonical));
}

void BM_HuaweiObs(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        huawei::obs_authorization("HPUAXXXXXXXXXXXXXXXX", kSecret, "GET", kDate, "/logs/?lifecycle"));
}
void BM_HuaweiObsBareHmac(benchmark::State& state) {
  // The same layout as the OSS text, with two empty lines for values this request does not carry.
  bare_hmac(state, EVP_sha1(), "GET\n\n\n" + kDate + "\n/logs/?lifecycle");
}

// A one-object listing as the stores answer it, the key count near its end.
const std::string kListing =
    R"(<?xml version="1.0" encoding="UTF-8"?><ListBucketResult xmlns="http://doc.example/2006-03-01/">)"
    R"(<Name>logs-1250000000</Name><Prefix></Prefix><MaxKeys>1</MaxKeys><IsTruncated>true</IsTruncated>)"
    R"(<Contents><Key>2024/01/02/app.log.gz</Key><LastModified>2024-01-02T03:04:05.000Z</LastModified>)"
    R"(<ETag>"0123456789abcdef0123456789abcdef"</ETag><Size>1048576</Size><StorageClass>STANDARD</StorageClass>)"
    R"(</Contents><KeyCount>1</KeyCount></ListBucketResult>)";

// Runs on a listing that holds one object, so it times the answer for a bucket that is not empty.
void BM_ListingEmptiness(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(object_storage::listing_emptiness(kListing));
}
void BM_StringViewFindKeyCount(benchmark::State& state) {
  // A view of the constant, so nothing is copied. The tag stands near the end of the body, and the
  // search has to pass over nearly all of it.
  std::string_view body = kListing;
  for (auto _ : state) benchmark::DoNotOptimize(body.find("<KeyCount>"));
}

// bce-auth-v1: a key HMAC over the prefix, then the signature HMAC over the canonical request.
void BM_BaiduBce(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(
        baidu::bce_authorization("ak", kSecret, "GET", "/v1/instance", "marker=i-2", "bcc.bj.baidubce.com", kNow));
}
// One HMAC over the canonical request. The signer's time argument has no counterpart here because
// it belongs to the prefix, which the key HMAC covers.
void BM_BaiduBceBareHmac(benchmark::State& state) {
  bare_hmac(state, EVP_sha256(),
            baidu::bce_canonical_request("GET", "/v1/instance", "marker=i-2", "bcc.bj.baidubce.com"));
}

// Volcengine: sorted query, two SHA-256 digests, four key HMACs and the signature HMAC.
const std::string kVolcQuery = "Action=DescribeInstances&Version=2020-04-01&Status=Stopped";
// The query is passed with Version before Status, so the signer has sorting to do in each pass.
void BM_Volcengine(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(volcengine::sign_request("AKLTexample", kSecret, "cn-beijing", "ecs", "GET", "/",
                                                      kVolcQuery, "open.volcengineapi.com", "", kNow));
}
void BM_VolcengineBareHmac(benchmark::State& state) {
  // The header block and the list "host;x-date" must name the same headers in the same order, and
  // each header line ends in a newline. The query is sorted here once, before the loop.
  std::string canonical = volcengine::canonical_request(
      "GET", "/", volcengine::canonical_query(kVolcQuery), "host:open.volcengineapi.com\nx-date:20240102T030405Z\n",
      "host;x-date", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // The scope repeats the first eight digits of the time stamp, then the region and service given
  // to sign_request.
  bare_hmac(state, EVP_sha256(),
            volcengine::string_to_sign("20240102T030405Z", "20240102/cn-beijing/ecs/request", canonical));
}

// A listing's POST: no query, a JSON body; the date is made once, as a request makes it once.
const std::string kEopRequestId = "3ee8c1b8-83d3-44af-a94f-4e0ad82fd6cf";
const std::string kEopBody = R"({"regionID":"bb9fdb42056f11eda1610242ac110002","pageNo":1,"pageSize":50})";

void BM_TianyiEop(benchmark::State& state) {
  // Formatted before the loop, so the figure covers the signature without the date's own cost.
  const std::string date = tianyi::eop_date(kNow);
  for (auto _ : state)
    benchmark::DoNotOptimize(tianyi::eop_signature("ak", kSecret, kEopRequestId, date, "", kEopBody));
}
void BM_TianyiEopBareHmac(benchmark::State& state) {
  // Request id, date, empty query and body are those of BM_TianyiEop, since eop_date is given the
  // same kNow.
  bare_hmac(state, EVP_sha256(), tianyi::eop_string_to_sign(kEopRequestId, tianyi::eop_date(kNow), "", kEopBody));
}

// The signer receives the bucket and "/?lifecycle" separately, while the floor below is given them
// joined as "/logs-bucket/?lifecycle".
void BM_TianyiOosV2(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(tianyi::s3v2_authorization("ak", kSecret, "GET", "logs-bucket", "/?lifecycle", kDate));
}
void BM_TianyiOosV2BareHmac(benchmark::State& state) {
  bare_hmac(state, EVP_sha1(), tianyi::s3v2_string_to_sign("GET", kDate, "/logs-bucket/?lifecycle"));
}

}  // namespace

// Each signer is registered directly before its floor, so the two figures stand on neighbouring
// lines of the report. Without a unit of their own, they are printed in nanoseconds.
BENCHMARK(BM_AlibabaRpc);
BENCHMARK(BM_AlibabaRpcBareHmac);
BENCHMARK(BM_AlibabaOss);
BENCHMARK(BM_AlibabaOssBareHmac);
BENCHMARK(BM_TencentTc3);
BENCHMARK(BM_TencentTc3BareHmac);
BENCHMARK(BM_TencentCos);
BENCHMARK(BM_TencentCosBareHmac);
BENCHMARK(BM_HuaweiSdk);
BENCHMARK(BM_HuaweiSdkBareHmac);
BENCHMARK(BM_HuaweiObs);
BENCHMARK(BM_HuaweiObsBareHmac);
BENCHMARK(BM_ListingEmptiness);
BENCHMARK(BM_StringViewFindKeyCount);
BENCHMARK(BM_BaiduBce);
BENCHMARK(BM_BaiduBceBareHmac);
BENCHMARK(BM_Volcengine);
BENCHMARK(BM_VolcengineBareHmac);
BENCHMARK(BM_TianyiEop);
BENCHMARK(BM_TianyiEopBareHmac);
BENCHMARK(BM_TianyiOosV2);
BENCHMARK(BM_TianyiOosV2BareHmac);
