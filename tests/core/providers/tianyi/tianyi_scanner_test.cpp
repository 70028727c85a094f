// The Tianyi Cloud OpenAPI walk, its readers and checks, and OOS, against fakes of the three
// base hosts and the object storage that check the EOP and signature version 2 signatures.
#include "core/providers/tianyi/tianyi_scanner.h"

#include <gtest/gtest.h>

#include "tests/core/providers/shared/bucket_listings.h"
#include "tests/core/providers/shared/unjudged_lines.h"
#include "tests/support/signed_fake.h"

namespace veydrin::tianyi {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::json_answer;

constexpr const char* kRegional = "ctecs-cn-east-1.ctapi.ctyun.cn";
constexpr const char* kGlobal = "ctecs-global.ctapi.ctyun.cn";
constexpr const char* kApi = "ctapi.ctyun.cn";
constexpr const char* kOos = "oos-cn-east-1.ctyunapi.cn";
constexpr const char* kDenied = R"({"statusCode":900,"errorCode":"Openapi.Auth.Denied","message":"denied"})";

struct TianyiFake {
  testing::FakeKeys keys;
  testing::SignedFake fake{{kRegional, kGlobal, kApi, kOos, std::string("*.") + kOos}, [this](const FakeRequest& r) {
                             std::string host = r.header("Host").value_or("");
                             if (host.ends_with(kOos)) return testing::s3v2_refusal(r, keys, kOos);
                             return testing::eop_refusal(r, keys, "cn-east-1");
                           }};

  TianyiScanner scanner(std::string region = "cn-east-1") const {
    TianyiSettings settings;
    settings.client = fake.client();
    settings.seams.clock = [] { return std::int64_t{1'700'000'000}; };
    return TianyiScanner(keys.access_key, keys.secret_key, std::move(region), settings);
  }
  // "{host} {path}" -> answer; anything else is a 404.
  void answer(std::map<std::string, FakeResponse> answers) {
    fake.serve(
        [answers = std::move(answers)](const FakeRequest& r) {
          auto it = answers.find(r.header("Host").value_or("") + " " + r.target);
          return it == answers.end() ? json_answer(R"({"statusCode":404,"message":"no such path"})", 404) : it->second;
        },
        kDenied);
  }
};

std::vector<std::string> lines(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.id + "|" + f.details);
  return out;
}

std::string key(const char* host, const char* path) { return std::string(host) + " " + path; }

TEST(TianyiOpenApi, TheWalkTriesBasesThenVariants) {
  TianyiFake tianyi;
  tianyi.answer({
      {key(kRegional, "/v4/ecs/instances"), json_answer(kDenied, 403)},
      {key(kGlobal, "/v4/ecs/instances"), json_answer(R"([1,2])")},
      {key(kRegional, "/v4/ebs/volumes"), json_answer("{}")},
      {key(kRegional, "/v4/disk/volumes"), FakeResponse::text(200, "<html>busy</html>")},
      {key(kGlobal, "/v4/disk/volumes"), json_answer(R"({"result":{"volumes":[{"volumeId":"d-1"}]}})")},
      {key(kRegional, "/v4/eip/addresses"), json_answer(R"({"statusCode":900,"errorCode":"Bad","message":"x"})")},
  });
  auto scanner = tianyi.scanner();
  // 403 at the regional base, an array at the global one; the third base is never asked.
  EXPECT_EQ(scanner.request_openapi_candidates("GET", {"/v4/ecs/instances", "/v4/compute/instances"}),
            json::parse("[1,2]"));
  // "{}" moves to the next variant; a body that is not JSON moves to the next base.
  EXPECT_EQ(lines(scanner.scan_disk()), (std::vector<std::string>{"d-1|Unattached disk: Unnamed (0 GB)"}));
  // A 2xx error object fails the check; its second variant is not tried.
  try {
    scanner.scan_eip();
    FAIL() << "an error object must fail the check";
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "Bad");
  }
  // No base of any variant answers: the last failure.
  EXPECT_THROW(scanner.scan_lb(), net::Error);
  using V = std::vector<std::string>;
  auto targets = tianyi.fake.targets();
  EXPECT_EQ(targets, (V{key(kRegional, "/v4/ecs/instances"), key(kGlobal, "/v4/ecs/instances"),
                        key(kRegional, "/v4/ebs/volumes"), key(kRegional, "/v4/disk/volumes"),
                        key(kGlobal, "/v4/disk/volumes"), key(kRegional, "/v4/eip/addresses"),
                        key(kRegional, "/v4/elb/loadbalancers"), key(kGlobal, "/v4/elb/loadbalancers"),
                        key(kApi, "/v4/elb/loadbalancers"), key(kRegional, "/v4/lb/loadbalancers"),
                        key(kGlobal, "/v4/lb/loadbalancers"), key(kApi, "/v4/lb/loadbalancers")}));
  EXPECT_TRUE(tianyi.fake.refusals().empty()) << tianyi.fake.refusals().front();
  // One request id per path, the same at every base.
  auto requests = tianyi.fake.server().requests();
  EXPECT_EQ(requests[0].header("Ctyun-Eop-Request-Id"), requests[1].header("Ctyun-Eop-Request-Id"));
  EXPECT_NE(requests[2].header("Ctyun-Eop-Request-Id"), requests[3].header("Ctyun-Eop-Request-Id"));
  EXPECT_THROW(scanner.request_openapi_candidates("G T", {"/x"}), net::Error);
}

TEST(TianyiOpenApi, RegionFillsOnlyTheRegionalBaseAndOnlyWhenItIsAHostLabel) {
  TianyiFake tianyi;
  using V = std::vector<std::string>;
  EXPECT_EQ(tianyi.scanner().build_openapi_urls("/v4/ebs/volumes"),
            (V{"https://ctecs-cn-east-1.ctapi.ctyun.cn/v4/ebs/volumes",
               "https://ctecs-global.ctapi.ctyun.cn/v4/ebs/volumes", "https://ctapi.ctyun.cn/v4/ebs/volumes"}));
  for (const char* region : {"", "evil.example/x", "CN"})
    EXPECT_EQ(tianyi.scanner(region).build_openapi_urls("/p"),
              (V{"https://ctecs-global.ctapi.ctyun.cn/p", "https://ctapi.ctyun.cn/p"}));
}

TEST(TianyiReaders, FirstFittingCandidateWins) {
  auto reply = json::parse(R"({"result":{"instances":{}},"returnObj":{"volumes":[]},"instances":[{"a":1}]})");
  const json::Value* hosts =
      pick_array(reply, {"result.instances", "returnObj.instances", "data.instances", "instances"});
  ASSERT_TRUE(hosts);
  EXPECT_EQ(hosts->size(), 1u);
  const json::Value* volumes = pick_array(reply, {"result.volumes", "returnObj.volumes"});
  ASSERT_TRUE(volumes);
  EXPECT_TRUE(volumes->empty());
  EXPECT_FALSE(pick_array(reply, {"result", "data.eips"}));
  auto item = json::parse(R"({"status":5,"state":"SHUTOFF","size":"40","volumeSize":40,"big":9223372036854775808,
    "real":40.0,"empty":""})");
  EXPECT_EQ(str_field(item, {"status", "state"}), "SHUTOFF");
  EXPECT_EQ(str_field(item, {"empty", "state"}), "");
  EXPECT_FALSE(str_field(json::parse("[1]"), {"status"}));
  EXPECT_EQ(i64_field(item, {"size", "volumeSize"}), 40);
  EXPECT_FALSE(i64_field(item, {"real", "big", "size"}));
  EXPECT_EQ(extract_xml_tag("<KeyCount> 0 </KeyCount>", "KeyCount"), "0");
  EXPECT_FALSE(extract_xml_tag("<KeyCount>  </KeyCount>", "KeyCount"));
  EXPECT_FALSE(extract_xml_tag("</KeyCount><KeyCount>1", "KeyCount"));
  EXPECT_EQ(extract_oos_bucket_names("<Buckets><Bucket><Name> a </Name></Bucket><Bucket><Date/></Bucket>"
                                     "<Bucket><Name>b</Name></Bucket><Bucket><Name>c</Name>"),
            (std::vector<std::string>{"a", "b"}));
}

TEST(TianyiScanner, ChecksJudgeStatusesAsUpperCasedSubstrings) {
  TianyiFake tianyi;
  tianyi.answer({
      {key(kRegional, "/v4/ecs/instances"),
       json_answer(R"({"returnObj":{"instances":[{"instanceId":"h-1","instanceName":"a","status":"stopped"},
         {"id":"h-2","status":"Stopping"},{"status":"running"},{"status":5,"state":"SHUTOFF"},{}, 7, "x"]}})")},
      {key(kRegional, "/v4/ebs/volumes"), json_answer(R"({"returnObj":{"volumes":[
         {"volumeId":"d-1","status":"in-use","instanceId":"i-1"},
         {"volumeId":"d-2","status":"in-use","instanceId":""},
         {"volumeId":"d-3","instanceId":"","serverId":"s-1"},
         {"volumeId":"d-4","status":"attached"},
         {"volumeId":"d-5","status":"detached","size":7},
         {"volumeId":"d-6","size":100},
         {"volumeId":"d-7","status":"available","instanceId":"i-9","size":5},
         "text", 3]}})")},
      {key(kRegional, "/v4/eip/addresses"),
       json_answer(R"({"eips":[{"allocationId":"e-1","status":"BINDING"},{"allocationId":"e-2","status":"UNBINDING"},
         {"allocationId":"e-3","status":"DOWN","eip":"203.0.113.9"},{"allocationId":"e-4","status":"DOWN",
         "instanceId":"","bindInstanceId":"i-2"},{"allocationId":"e-5","status":"INUSE"}]})")},
      {key(kRegional, "/v4/elb/loadbalancers"), json_answer(R"({"data":{"loadBalancers":[
         {"loadBalancerId":"l-1","status":"ACTIVE","listenerCount":2,"backendCount":0},
         {"loadBalancerId":"l-2","status":"ACTIVE","listenerCount":2,"backendCount":3},
         {"loadBalancerId":"l-3","status":"INACTIVE","listenerCount":0},
         {"loadBalancerId":"l-4","status":"STOPPED"},
         {"loadBalancerId":"l-5"}]}})")},
  });
  auto scanner = tianyi.scanner();
  using V = std::vector<std::string>;
  EXPECT_EQ(lines(scanner.scan_host()),
            (V{"h-1|Stopped host: a", "h-2|Stopped host: Unnamed", "unknown|Stopped host: Unnamed"}));
  auto disks = scanner.scan_disk();
  EXPECT_EQ(lines(disks), (V{"d-2|Unattached disk: Unnamed (0 GB)", "d-5|Unattached disk: Unnamed (7 GB)",
                             "d-6|Unattached disk: Unnamed (100 GB)", "d-7|Unattached disk: Unnamed (5 GB)"}));
  EXPECT_DOUBLE_EQ(disks[1].estimated_monthly_cost, 2.1);
  EXPECT_DOUBLE_EQ(disks[2].estimated_monthly_cost, 30.0);
  EXPECT_DOUBLE_EQ(disks[3].estimated_monthly_cost, 2.0);
  EXPECT_EQ(lines(scanner.scan_eip()), (V{"e-2|Unbound EIP: unknown", "e-3|Unbound EIP: 203.0.113.9"}));
  // "INACTIVE" contains "ACTIVE": kept as the rule reads.
  EXPECT_EQ(lines(scanner.scan_lb()), (V{"l-1|Idle load balancer: Unnamed", "l-3|Idle load balancer: Unnamed",
                                         "l-5|Idle load balancer: Unnamed"}));
  EXPECT_EQ(disks[0].region, "cn-east-1");
  EXPECT_TRUE(tianyi.fake.refusals().empty()) << tianyi.fake.refusals().front();
}

TEST(TianyiOos, BucketsAreSignedAndJudgedWithTheFamily) {
  TianyiFake tianyi;
  const std::string listing =
      "<ListAllMyBucketsResult><Buckets><Bucket><Name>empty</Name></Bucket><Bucket><Name>full</Name></Bucket>"
      "<Bucket><Name>  </Name></Bucket><Bucket><Name>managed</Name></Bucket><Bucket><Name>Bad..name</Name></Bucket>"
      "<Bucket><Name>silent</Name></Bucket></Buckets></ListAllMyBucketsResult>";
  auto one = [](int keys) {
    return testing::xml_answer("<ListBucketResult><KeyCount>" + std::to_string(keys) +
                               "</KeyCount></ListBucketResult>");
  };
  tianyi.answer({
      {key(kOos, "/"), testing::xml_answer(listing)},
      {"empty." + std::string(kOos) + " /?max-keys=1", one(0)},
      {"empty." + std::string(kOos) + " /?versions&max-keys=1", testing::xml_answer(testing::kNoVersions)},
      {"empty." + std::string(kOos) + " /?uploads&max-uploads=1", testing::xml_answer(testing::kNoUploads)},
      {"full." + std::string(kOos) + " /?max-keys=1", one(1)},
      {"full." + std::string(kOos) + " /?lifecycle",
       testing::xml_answer("<Error><Code>NoSuchLifecycleConfiguration</Code></Error>", 404)},
      {"managed." + std::string(kOos) + " /?max-keys=1", one(2)},
      {"managed." + std::string(kOos) + " /?lifecycle", testing::xml_answer("<LifecycleConfiguration/>")},
      {"silent." + std::string(kOos) + " /?max-keys=1", one(1)},
      {"silent." + std::string(kOos) + " /?lifecycle",
       testing::xml_answer("<Error><Code>AccessDenied</Code></Error>", 403)},
  });
  const auto result = tianyi.scanner().scan_oos();
  const auto& findings = result.found;
  using V = std::vector<std::string>;
  EXPECT_EQ(lines(findings), (V{"empty|Empty bucket (0 objects).",
                                "full|No lifecycle policy configured. Suggest archiving cold data."}));
  EXPECT_EQ(findings[0].resource_type, "OOS Bucket");
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            (V{"bucket skipped: its name cannot be part of a host name", "silent lifecycle: no readable answer"}));
  EXPECT_TRUE(tianyi.fake.refusals().empty()) << tianyi.fake.refusals().front();
  auto targets = tianyi.fake.targets();
  EXPECT_EQ(std::count(targets.begin(), targets.end(), "empty." + std::string(kOos) + " /?lifecycle"), 0);

  // A refused listing fails the check with the store's code.
  TianyiFake refused;
  refused.answer(
      {{key(kOos, "/"), testing::xml_answer("<Error><Code>AccessDenied</Code><Message>no</Message></Error>", 403)}});
  try {
    refused.scanner().scan_oos();
    FAIL() << "a refused listing must fail the check";
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "AccessDenied");
  }
  // `scan` keeps the order OOS, hosts, disks, EIPs, load balancers and passes failures over.
  EXPECT_TRUE(refused.scanner().scan().empty());
}

}  // namespace
}  // namespace veydrin::tianyi
