// The Baidu AI Cloud checks against a fake of its regional hosts that checks bce-auth-v1.
#include "core/providers/baidu/baidu_scanner.h"

#include <gtest/gtest.h>

#include "tests/support/signed_fake.h"

namespace veydrin::baidu {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::json_answer;
using testing::xml_answer;

constexpr const char* kDenied = R"({"requestId":"r1","code":"AccessDenied","message":"Access denied."})";

struct BaiduFake {
  testing::FakeKeys keys;
  testing::SignedFake fake{{"*.bj.baidubce.com", "*.bos.bj.baidubce.com", "*.bos.gz.baidubce.com"},
                           [this](const FakeRequest& r) { return testing::bce_refusal(r, keys); }};

  BaiduScanner scanner(std::string region = "bj", std::string secret = "") const {
    BaiduSettings settings;
    settings.client = fake.client();
    settings.seams.clock = [] { return std::int64_t{1'700'000'000}; };
    return BaiduScanner(keys.access_key, secret.empty() ? keys.secret_key : secret, std::move(region), settings);
  }
};

std::vector<std::string> ids(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.id + "|" + f.region + "|" + f.details);
  return out;
}

TEST(BaiduScanner, ListChecksReadEveryPageAndJudgeByExactStatus) {
  BaiduFake baidu;
  baidu.fake.serve(
      [](const FakeRequest& r) {
        std::string host = r.header("Host").value_or("");
        if (host == "bcc.bj.baidubce.com" && r.query.empty())
          return json_answer(R"({"instances":[{"instanceId":"i-1","name":"web","status":"STOPPED"},
            {"instanceId":"i-2","status":"Stopped"}],"isTruncated":true,"nextMarker":"i-2"})");
        if (host == "bcc.bj.baidubce.com" && r.query == "marker=i-2")
          return json_answer(R"({"instances":[{"name":"no-id","status":"STOPPED"}],"isTruncated":false})");
        if (host == "cds.bj.baidubce.com")
          return json_answer(R"({"volumes":[{"id":"v-1","size":100,"status":"AVAILABLE"},
            {"id":"v-2","size":100.5,"status":"AVAILABLE"},{"id":"v-3","size":"7","status":"AVAILABLE"},
            {"id":"v-4","size":5,"status":"Available"},7]})");
        if (host == "eip.bj.baidubce.com")
          return json_answer(R"({"eipList":[{"eip":"203.0.113.7","status":"available"},{"status":"available"},
            {"eip":"203.0.113.8","status":"binded"}]})");
        if (host == "blb.bj.baidubce.com")
          return json_answer(R"({"loadBalancerList":[
            {"loadBalancerId":"lb-1","name":"a","status":"active","listenerCount":0,"backendCount":3},
            {"loadBalancerId":"lb-2","name":"b","status":"active","listenerCount":2,"backendCount":3},
            {"loadBalancerId":"lb-3","name":"c","status":"active","backendCount":3},
            {"loadBalancerId":"lb-4","name":"d","status":"Active","listenerCount":0}]})");
        return json_answer("{}", 404);
      },
      kDenied);
  auto scanner = baidu.scanner();
  using V = std::vector<std::string>;
  EXPECT_EQ(ids(scanner.scan_bcc()), (V{"i-1|bj|Stopped: web", "|bj|Stopped: no-id"}));
  auto disks = scanner.scan_cds();
  EXPECT_EQ(ids(disks), (V{"v-1|bj|Unattached 100GB", "v-2|bj|Unattached 0GB", "v-3|bj|Unattached 0GB"}));
  EXPECT_DOUBLE_EQ(disks[0].estimated_monthly_cost, 40.0);
  EXPECT_EQ(ids(scanner.scan_eips()), (V{"203.0.113.7|bj|Unbound: 203.0.113.7", "|bj|Unbound: "}));
  EXPECT_EQ(ids(scanner.scan_blb()), (V{"lb-1|bj|Idle Load Balancer: a", "lb-3|bj|Idle Load Balancer: c"}));
  EXPECT_TRUE(baidu.fake.refusals().empty());
  // The signed host, the URL's host and the Host header agree; an empty query sends no "?".
  auto targets = baidu.fake.targets();
  EXPECT_EQ(targets[0], "bcc.bj.baidubce.com /v1/instance");
  EXPECT_EQ(targets[1], "bcc.bj.baidubce.com /v1/instance?marker=i-2");
}

TEST(BaiduScanner, RefusalsFailTheCheckWithTheProvidersCode) {
  BaiduFake baidu;
  baidu.fake.serve(
      [](const FakeRequest& r) {
        std::string host = r.header("Host").value_or("");
        if (host == "eip.bj.baidubce.com") return json_answer(R"({"code":"InternalError","message":"later"})");
        if (host == "bcc.bj.baidubce.com") return FakeResponse::text(200, "<html>not json</html>");
        return json_answer(kDenied, 403);
      },
      kDenied);
  // A refused key, an error body inside a 2xx answer, a 2xx answer that is no JSON.
  try {
    baidu.scanner("bj", "wrong-secret").scan_cds();
    FAIL() << "a refused key must fail the check";
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "AccessDenied");
    EXPECT_NE(std::string(e.what()).find("(403)"), std::string::npos) << e.what();
  }
  EXPECT_EQ(baidu.fake.refusals().size(), 1u);
  EXPECT_THROW(baidu.scanner().scan_eips(), net::Error);
  EXPECT_THROW(baidu.scanner().scan_bcc(), net::Error);
  EXPECT_THROW(baidu.scanner().scan_bos(), net::Error);
  // A region that cannot be part of a host name sends nothing.
  const auto before = baidu.fake.server().request_count();
  EXPECT_THROW(baidu.scanner("bj.evil.example/").scan_bcc(), std::runtime_error);
  EXPECT_EQ(baidu.fake.server().request_count(), before);
  // `scan` keeps going past failures.
  EXPECT_TRUE(baidu.scanner().scan().empty());
}

constexpr const char* kListing = R"(<?xml version="1.0"?>
<ListAllMyBucketsResult xmlns="http://bos.example/doc"><Owner><ID>o</ID></Owner><Buckets>
<Bucket><Name>empty-one</Name></Bucket>
<Bucket><Name>full</Name><Location> </Location></Bucket>
<Bucket><Name>managed</Name></Bucket>
<Bucket><Name>   </Name></Bucket>
<Bucket><Name>Bad_Name</Name></Bucket>
<Bucket><Name>south</Name><Location>gz</Location></Bucket>
<Bucket><Name>retry</Name></Bucket>
<Bucket><Name>gone</Name></Bucket>
</Buckets></ListAllMyBucketsResult>)";

TEST(BaiduScanner, BucketsAreJudgedAtTheirOwnHosts) {
  BaiduFake baidu;
  baidu.fake.serve(
      [](const FakeRequest& r) {
        std::string host = r.header("Host").value_or("");
        auto listing = [](int keys) {
          return xml_answer("<ListBucketResult><KeyCount>" + std::to_string(keys) + "</KeyCount></ListBucketResult>");
        };
        if (host == "bos.bj.baidubce.com") return xml_answer(kListing);
        if (r.query == "lifecycle") {
          if (host.starts_with("managed.")) return json_answer(R"({"rule":[{"id":"r"}]})");
          if (host.starts_with("gone.")) return json_answer(R"({"code":"NoSuchBucket","message":"gone"})", 404);
          return json_answer(R"({"code":"NoSuchLifecycleConfiguration","message":"none"})", 404);
        }
        if (host.starts_with("empty-one.")) return listing(0);
        if (host.starts_with("retry.") && r.query == "maxKeys=1") return json_answer(kDenied, 403);
        if (host.starts_with("retry.")) return listing(0);
        return listing(1);
      },
      kDenied);
  auto scanner = baidu.scanner();
  auto findings = scanner.scan_bos();
  using V = std::vector<std::string>;
  EXPECT_EQ(ids(findings), (V{"empty-one|bj|Empty bucket (0 objects).",
                              "full|bj|No lifecycle policy configured. Suggest archiving cold data.",
                              "south|gz|No lifecycle policy configured. Suggest archiving cold data.",
                              "retry|bj|Empty bucket (0 objects)."}));
  EXPECT_EQ(findings[0].resource_type, "BOS Bucket");
  EXPECT_DOUBLE_EQ(findings[0].estimated_monthly_cost, 1.0);
  EXPECT_EQ(findings[1].action_type, "ARCHIVE");
  EXPECT_EQ(scanner.unknown_facts,
            (V{"bucket skipped: its name cannot be part of a host name", "gone lifecycle: no readable answer"}));
  EXPECT_TRUE(baidu.fake.refusals().empty()) << baidu.fake.refusals().front();
  std::vector<std::string> targets = baidu.fake.targets();
  // An empty bucket is never asked for its lifecycle; a bucket in gz is asked in gz.
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "empty-one.bos.bj.baidubce.com /?lifecycle"), 0);
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "south.bos.gz.baidubce.com /?maxKeys=1"), 1);
  for (const auto& target : targets) EXPECT_EQ(target.find("Bad_Name"), std::string::npos) << target;
}

}  // namespace
}  // namespace veydrin::baidu
