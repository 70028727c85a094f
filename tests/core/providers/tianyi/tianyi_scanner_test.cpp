// The Tianyi Cloud scanner: the EOP signature against known answers, each OpenAPI check against a
// fake that verifies every request's signature, and OOS with the bucket family.
// Follows ctyun-sdk-go and terraform-provider-ctyun's request and response models (ctecs
// /v4/ecs/list-instances, ctebs /v4/ebs/list-ebs, ctvpc /v4/eip/new-list, ctelb list-loadbalancer,
// list-listener, list-rule and list-target) and Tianyi's EOP signing guide.
#include "core/providers/tianyi/tianyi_scanner.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/providers/tianyi/tianyi_signers.h"
#include "tests/core/providers/shared/bucket_listings.h"
#include "tests/core/providers/shared/bucket_proof_fixture.h"
#include "tests/core/providers/shared/rest_fixture.h"
#include "tests/core/providers/shared/signed_api_fixture.h"
#include "tests/core/providers/shared/unjudged_lines.h"
#include "tests/support/proof_table.h"
#include "tests/support/signed_fake.h"

namespace veydrin::tianyi {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::json_answer;

constexpr const char* kPool = "bb9fdb42056f11eda1610242ac110002";
constexpr const char* kOos = "oos-bb9fdb42056f11eda1610242ac110002.ctyunapi.cn";
constexpr const char* kDenied =
    R"({"statusCode":900,"errorCode":"Openapi.Parameter.Error","message":"invalid regionID","description":"x"})";

// The answer envelope every OpenAPI call shares.
std::string ok(const std::string& return_obj) {
  return R"({"statusCode":800,"errorCode":"SUCCESS","message":"success","description":"成功","returnObj":)" +
         return_obj + "}";
}

using Handler = std::function<FakeResponse(const FakeRequest&)>;

struct TianyiFake {
  testing::FakeKeys keys;
  testing::SignedFake fake{{std::string(kEcsHost), std::string(kEbsHost), std::string(kVpcHost), std::string(kElbHost),
                            kOos, std::string("*.") + kOos},
                           [this](const FakeRequest& r) {
                             std::string host = r.header("Host").value_or("");
                             if (host.ends_with(kOos)) return testing::s3v2_refusal(r, keys, kOos);
                             return testing::eop_refusal(r, keys);
                           }};
  std::map<std::string, Handler> routes;  // "{method} {host}{path}"

  TianyiFake() {
    fake.serve(
        [this](const FakeRequest& r) {
          auto it = routes.find(r.method + " " + r.header("Host").value_or("") + r.path);
          if (it == routes.end()) return json_answer(R"({"statusCode":900,"errorCode":"Openapi.NotFound"})", 404);
          return it->second(r);
        },
        R"({"statusCode":900,"errorCode":"Openapi.Auth.Denied","message":"signature does not match"})");
  }
  void on(const std::string& route, std::string body, int status = 200) {
    routes[route] = [body, status](const FakeRequest&) { return json_answer(body, status); };
  }
  void on(const std::string& route, Handler handler) { routes[route] = std::move(handler); }

  TianyiScanner scanner(std::string secret = "") const {
    TianyiSettings settings;
    settings.client = fake.client();
    settings.seams.clock = [] { return std::int64_t{1'700'000'000}; };  // 2023-11-14T22:13:20Z
    settings.seams.nonce = [] { return std::string("27cfe4dc-e640-45f6-92ca-492ca73e8680"); };
    return TianyiScanner(keys.access_key, secret.empty() ? keys.secret_key : secret, kPool, settings);
  }
};

std::string instances(const std::string& results, int total_page = 1) {
  return ok(R"({"currentCount":1,"totalCount":1,"totalPage":)" + std::to_string(total_page) + R"(,"results":)" +
            results + "}");
}

std::vector<std::string> lines(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.id + "|" + f.details);
  return out;
}

// Known answers computed from the published SDK's algorithm (ctyun-sdk-core GetSign), independently
// of this code.
TEST(TianyiSignature, MatchesKnownAnswersOfTheEopAlgorithm) {
  const std::string ak = "0123456789abcdef0123456789abcdef", sk = "fedcba9876543210fedcba9876543210";
  const std::string id = "27cfe4dc-e640-45f6-92ca-492ca73e8680", date = "20220525T160752Z";
  EXPECT_EQ(eop_string_to_sign(id, date, "pageNo=1&pageSize=300&regionID=bb9fdb42056f11eda1610242ac110002", ""),
            "ctyun-eop-request-id:27cfe4dc-e640-45f6-92ca-492ca73e8680\neop-date:20220525T160752Z\n\n"
            "pageNo=1&pageSize=300&regionID=bb9fdb42056f11eda1610242ac110002\n"
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(eop_signature(ak, sk, id, date, "pageNo=1&pageSize=300&regionID=bb9fdb42056f11eda1610242ac110002", ""),
            "fyX+LMeBuQ2Kum1TiuIUG7SEjJzK8RkRyMZLdZxkLjo=");
  EXPECT_EQ(eop_authorization(ak, sk, id, date, "",
                              R"({"regionID":"bb9fdb42056f11eda1610242ac110002","pageNo":1,"pageSize":50})"),
            ak + " Headers=ctyun-eop-request-id;eop-date Signature=q7tBIyGDF8x+kxCQSYPiA/dzZEhIn11JWe83EDOjiTE=");
  // The SDK writes its users' clock, UTC+8, with a literal "Z".
  EXPECT_EQ(eop_date(1'700'000'000), "20231115T061320Z");
  EXPECT_EQ(eop_query({{"regionID", kPool}, {"pageSize", "300"}, {"pageNo", "1"}, {"name", "a b"}}),
            std::string("name=a%20b&pageNo=1&pageSize=300&regionID=") + kPool);
}

TEST(TianyiOpenApi, EveryRequestIsSignedAndCarriesThePool) {
  TianyiFake tianyi;
  tianyi.on("POST " + std::string(kEcsHost) + "/v4/ecs/list-instances", instances("[]"));
  tianyi.on("GET " + std::string(kEbsHost) + "/v4/ebs/list-ebs",
            ok(R"({"diskList":[],"diskTotal":0,"currentCount":0,"totalCount":0,"totalPage":1})"));
  auto scanner = tianyi.scanner();
  EXPECT_TRUE(scanner.judge_host().found.empty());
  EXPECT_TRUE(scanner.judge_disk().found.empty());
  EXPECT_TRUE(tianyi.fake.refusals().empty()) << tianyi.fake.refusals().front();
  auto requests = tianyi.fake.server().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(json::parse(requests[0].body),
            json::parse(std::string(R"({"pageNo":1,"pageSize":50,"regionID":")") + kPool + "\"}"));
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("Eop-date"), "20231115T061320Z");
  EXPECT_EQ(requests[1].query, std::string("pageNo=1&pageSize=300&regionID=") + kPool);
  EXPECT_TRUE(requests[1].body.empty());
  // A wrong secret is refused by the fake's own verifier: the signature is really checked.
  auto text = testing::failure_of([&] { return tianyi.scanner("wrong").judge_host().found; });
  EXPECT_NE(text.find("Openapi.Auth.Denied"), std::string::npos) << text;
  EXPECT_EQ(tianyi.fake.refusals().back(), "EOP signature does not match");
}

// A refusal, an error status or a 2xx answer that does not say it succeeded is a failed check,
// never an account without resources.
TEST(TianyiOpenApi, AnythingButStatus800WithItsResultFailsTheCheck) {
  const std::string route = "POST " + std::string(kVpcHost) + "/v4/eip/new-list";
  struct Case {
    std::string body;
    int status;
    std::string expected;
  } cases[] = {
      {kDenied, 200, "service error: Tianyi /v4/eip/new-list failed: Openapi.Parameter.Error: invalid regionID"},
      {kDenied, 400, "service error: Tianyi /v4/eip/new-list failed (400): Openapi.Parameter.Error: invalid regionID"},
      {"{}", 200, "response error: Tianyi /v4/eip/new-list: the answer names no statusCode 800"},
      {R"({"statusCode":800})", 200, "response error: Tianyi /v4/eip/new-list: the answer names no returnObj"},
      {ok(R"({"totalPage":1})"), 200, "response error: Tianyi /v4/eip/new-list: the answer names no eips list"},
      {"<html>busy</html>", 200, "response error: Tianyi /v4/eip/new-list: the answer is not JSON"},
  };
  for (const auto& c : cases) {
    TianyiFake tianyi;
    tianyi.on(route, c.body, c.status);
    EXPECT_EQ(testing::failure_of([&] { return tianyi.scanner().scan_eip().found; }), c.expected) << c.body;
  }
}

TEST(TianyiOpenApi, ListingsFollowPageNumbersToTheLastPage) {
  TianyiFake tianyi;
  tianyi.on("POST " + std::string(kEcsHost) + "/v4/ecs/list-instances", [](const FakeRequest& r) {
    const auto page = json::parse(r.body).at("pageNo").get<int>();
    return json_answer(instances(
        R"([{"instanceID":"i-)" + std::to_string(page) + R"(","instanceName":"n","instanceStatus":"stopped"}])", 3));
  });
  EXPECT_EQ(lines(tianyi.scanner().judge_host().found),
            (std::vector<std::string>{"i-1|Stopped host: n", "i-2|Stopped host: n", "i-3|Stopped host: n"}));
  EXPECT_EQ(tianyi.fake.server().requests().size(), 3u);
}

// One host per state the instance status enumeration names; only the settled stop is advised.
TEST(TianyiHosts, OnlyAStoppedHostIsAdvisedForDeletion) {
  TianyiFake tianyi;
  std::string results = "[";
  for (const char* status :
       {"running", "starting", "stopping", "restarting", "rebuild", "backingup", "snapshotting", "shelving", "shelve",
        "creating", "unsubscribing", "unsubscribed", "expired", "freezing", "error"})
    results += std::string(R"({"instanceID":"i-)") + status + R"(","instanceStatus":")" + status + R"("},)";
  results += R"({"instanceID":"i-off","displayName":"web","instanceStatus":"stopped"},{"instanceName":"no-id"}])";
  tianyi.on("POST " + std::string(kEcsHost) + "/v4/ecs/list-instances", instances(results));
  auto result = tianyi.scanner().judge_host();
  EXPECT_EQ(lines(result.found), std::vector<std::string>{"i-off|Stopped host: web"});
  EXPECT_EQ(result.found[0].action_type, "DELETE");
  EXPECT_DOUBLE_EQ(result.found[0].estimated_monthly_cost, 40.0);
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            std::vector<std::string>{"cloud host: the listing names no instanceID or instanceStatus"});
}

TEST(TianyiDisks, OnlyAnUnattachedDiskThatNamesNothingIsAdvised) {
  TianyiFake tianyi;
  tianyi.on("GET " + std::string(kEbsHost) + "/v4/ebs/list-ebs", ok(R"({"diskList":[
      {"diskID":"d-attached","diskStatus":"attached","instanceID":"i-1","diskSize":40},
      {"diskID":"d-attaching","diskStatus":"attaching","diskSize":40},
      {"diskID":"d-detaching","diskStatus":"detaching","diskSize":40},
      {"diskID":"d-creating","diskStatus":"creating","diskSize":40},
      {"diskID":"d-expired","diskStatus":"expired","diskSize":40},
      {"diskID":"d-freezing","diskStatus":"freezing","diskSize":40},
      {"diskID":"d-instance","diskStatus":"unattached","instanceID":"i-2","diskSize":40},
      {"diskID":"d-shared","diskStatus":"unattached","multiAttach":true,
       "attachments":[{"instanceID":"i-3","attachmentID":"a-1","device":"/dev/vdb"}],"diskSize":40},
      {"diskID":"d-frozen","diskStatus":"unattached","diskFreeze":true,"diskSize":40},
      {"diskID":"d-free","diskName":"data","diskStatus":"unattached","diskSize":100,"isEncrypt":false},
      {"diskID":"d-small","diskStatus":"unattached","diskSize":5},
      {"diskName":"no-status","diskID":"d-x"}],
      "diskTotal":12,"currentCount":12,"totalCount":12,"totalPage":1})"));
  auto result = tianyi.scanner().judge_disk();
  EXPECT_EQ(lines(result.found), (std::vector<std::string>{"d-free|Unattached disk: data (100 GB)",
                                                           "d-small|Unattached disk: Unnamed (5 GB)"}));
  EXPECT_DOUBLE_EQ(result.found[0].estimated_monthly_cost, 30.0);
  EXPECT_DOUBLE_EQ(result.found[1].estimated_monthly_cost, 2.0);
  EXPECT_EQ(result.unjudged.size(), 1u);
}

TEST(TianyiEips, OnlyADownAddressBoundToNothingIsAdvised) {
  TianyiFake tianyi;
  tianyi.on("POST " + std::string(kVpcHost) + "/v4/eip/new-list", ok(R"({"eips":[
      {"ID":"eip-active","eipAddress":"203.0.113.1","status":"ACTIVE","associationID":"i-1","associationType":"INSTANCE"},
      {"ID":"eip-freezing","status":"FREEZING"},
      {"ID":"eip-expired","status":"EXPIRED"},
      {"ID":"eip-updating","status":"UPDATING"},
      {"ID":"eip-lb","status":"DOWN","associationID":"lb-1","associationType":"LOADBALANCER"},
      {"ID":"eip-port","status":"DOWN","portID":"port-1"},
      {"ID":"eip-private","status":"DOWN","privateIpAddress":"192.168.0.8"},
      {"ID":"eip-free","eipAddress":"203.0.113.9","status":"DOWN","associationID":"","privateIpAddress":"",
       "bandwidth":5}],
      "totalCount":8,"currentCount":8,"totalPage":1})"));
  auto result = tianyi.scanner().scan_eip();
  EXPECT_EQ(lines(result.found), std::vector<std::string>{"eip-free|Unbound EIP: 203.0.113.9"});
  EXPECT_TRUE(result.unjudged.empty());
}

TEST(TianyiLoadBalancers, OnlyAnActiveBalancerThatServesNothingIsAdvised) {
  TianyiFake tianyi;
  const std::string elb = "GET " + std::string(kElbHost) + "/v4/elb/";
  tianyi.on(elb + "list-loadbalancer", ok(R"([
      {"ID":"lb-down","name":"a","status":"DOWN","adminStatus":"DOWN"},
      {"ID":"lb-targets","status":"ACTIVE"},
      {"ID":"lb-rule","status":"ACTIVE"},
      {"ID":"lb-redirect","status":"ACTIVE"},
      {"ID":"lb-refused","status":"ACTIVE"},
      {"ID":"lb-bare","name":"bare","status":"ACTIVE"},
      {"ID":"lb-empty-group","name":"eg","status":"ACTIVE"}])"));
  auto forward = [](const char* group) {
    return std::string(R"({"type":"forward","forwardConfig":{"targetGroups":[{"targetGroupID":")") + group +
           R"(","weight":100}]}})";
  };
  std::map<std::string, std::string> listeners = {
      {"lb-targets", "[{\"ID\":\"l1\",\"status\":\"ACTIVE\",\"defaultAction\":" + forward("tg-full") + "}]"},
      {"lb-rule", "[{\"ID\":\"l2\",\"status\":\"ACTIVE\",\"defaultAction\":" + forward("tg-empty") + "}]"},
      {"lb-redirect", R"([{"ID":"l3","defaultAction":{"type":"redirect","redirectListenerID":"l9"}}])"},
      {"lb-bare", "[]"},
      {"lb-empty-group", "[{\"ID\":\"l5\",\"defaultAction\":" + forward("tg-empty") + "}]"},
  };
  std::map<std::string, std::string> rules = {
      {"lb-rule", "[{\"ID\":\"r1\",\"listenerID\":\"l2\",\"action\":" + forward("tg-full") + "}]"},
  };
  tianyi.on(elb + "list-listener", [&](const FakeRequest& r) {
    auto id = r.query.substr(r.query.find("loadBalancerID=") + 15);
    id = id.substr(0, id.find('&'));
    if (id == "lb-refused") return json_answer(kDenied);
    return json_answer(ok(listeners.at(id)));
  });
  tianyi.on(elb + "list-rule", [&](const FakeRequest& r) {
    auto id = r.query.substr(r.query.find("loadBalancerID=") + 15);
    id = id.substr(0, id.find('&'));
    return json_answer(ok(rules.contains(id) ? rules.at(id) : "[]"));
  });
  tianyi.on(elb + "list-target", [](const FakeRequest& r) {
    if (r.query.find("targetGroupID=tg-full") != std::string::npos)
      return json_answer(ok(R"([{"ID":"t1","instanceType":"VM","instanceID":"i-1","protocolPort":80}])"));
    return json_answer(ok("[]"));
  });
  auto result = tianyi.scanner().scan_lb();
  EXPECT_EQ(lines(result.found),
            (std::vector<std::string>{"lb-bare|Idle load balancer: bare", "lb-empty-group|Idle load balancer: eg"}));
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            std::vector<std::string>{"lb-refused listeners and targets: service error: Tianyi /v4/elb/list-listener "
                                     "failed: Openapi.Parameter.Error: invalid regionID"});
  EXPECT_TRUE(tianyi.fake.refusals().empty()) << tianyi.fake.refusals().front();
}

// What the code did before: without totalPage the walk ended after page 1, however full it was.
TEST(TianyiOpenApi, PagingFallsBackToTheTotalCountAndFailsAFullPageWithNeither) {
  TianyiFake tianyi;
  auto page_of = [](int page, std::size_t count) {
    std::string results = "[";
    for (std::size_t i = 0; i < count; ++i)
      results += std::string(i ? "," : "") + R"({"instanceID":"i-)" + std::to_string(page) + "-" + std::to_string(i) +
                 R"(","instanceStatus":"running"})";
    return results + "]";
  };
  tianyi.on("POST " + std::string(kEcsHost) + "/v4/ecs/list-instances", [&](const FakeRequest& r) {
    const auto page = json::parse(r.body).at("pageNo").get<int>();
    return json_answer(ok(R"({"totalCount":60,"results":)" + page_of(page, page == 1 ? 50 : 10) + "}"));
  });
  EXPECT_TRUE(tianyi.scanner().judge_host().found.empty());
  EXPECT_EQ(tianyi.fake.server().requests().size(), 2u);
  tianyi.on("POST " + std::string(kEcsHost) + "/v4/ecs/list-instances",
            [&](const FakeRequest&) { return json_answer(ok(R"({"results":)" + page_of(1, 50) + "}")); });
  EXPECT_EQ(testing::failure_of([&] { return tianyi.scanner().judge_host().found; }),
            "response error: Tianyi /v4/ecs/list-instances: a full page names neither totalPage nor totalCount");
  // A short page with neither is the last.
  tianyi.on("POST " + std::string(kEcsHost) + "/v4/ecs/list-instances",
            [&](const FakeRequest&) { return json_answer(ok(R"({"results":)" + page_of(1, 3) + "}")); });
  EXPECT_TRUE(tianyi.scanner().judge_host().unjudged.empty());
}

// One resource per member the proof tables mark, beside the one truly unused resource.
TEST(TianyiProof, HostsDisksAndAddresses) {
  TianyiFake tianyi;
  {
    testing::ProofRun proof("tests/core/providers/tianyi/proof/tianyi_host_idle.proof.md");
    tianyi.on("POST " + std::string(kEcsHost) + "/v4/ecs/list-instances", instances(R"([
        {"instanceID":"i-starting","instanceStatus":"starting","onDemand":true,"deletionProtection":false},
        {"instanceID":"i-prepaid","instanceName":"p","instanceStatus":"stopped","onDemand":false,
         "expiredTime":"2024-09-01 00:00:00","deletionProtection":false},
        {"instanceID":"i-protected","instanceStatus":"stopped","onDemand":true,"deletionProtection":true},
        {"instanceID":"i-free","instanceStatus":"stopped","onDemand":true,"deletionProtection":false}])"));
    const auto result = tianyi.scanner().judge_host();
    proof.judge(result, {"i-starting", "i-prepaid", "i-protected", "i-free"});
    // What the code did before: a host protected from deletion, or prepaid, was advised for deletion.
    EXPECT_EQ(lines(result.found), (std::vector<std::string>{"i-prepaid|Stopped host: p (prepaid until 2024-09-01 "
                                                             "00:00:00)",
                                                             "i-free|Stopped host: Unnamed"}));
  }
  {
    testing::ProofRun proof("tests/core/providers/tianyi/proof/tianyi_disk_orphan.proof.md");
    tianyi.on("GET " + std::string(kEbsHost) + "/v4/ebs/list-ebs", ok(R"({"diskList":[
        {"diskID":"d-detaching","diskStatus":"detaching","diskSize":40},
        {"diskID":"d-packaged","diskStatus":"unattached","isPackaged":true,"diskSize":40},
        {"diskID":"d-instance","diskStatus":"unattached","instanceID":"i-2","diskSize":40},
        {"diskID":"d-shared","diskStatus":"unattached","multiAttach":true,"attachments":[{"instanceID":"i-3"}]},
        {"diskID":"d-frozen","diskStatus":"unattached","diskFreeze":true,"diskSize":40},
        {"diskID":"d-detached","diskStatus":"detached","isPackaged":false,"diskSize":10},
        {"diskID":"d-available","diskStatus":"available","isPackaged":false,"diskSize":10},
        {"diskID":"d-unknown","diskStatus":"migrating","diskSize":10},
        {"diskID":"d-free","diskStatus":"unattached","isPackaged":false,"diskFreeze":false,"diskSize":10}],
        "diskTotal":9,"currentCount":9,"totalCount":9,"totalPage":1})"));
    const auto result = tianyi.scanner().judge_disk();
    proof.judge(result, {"d-detaching", "d-packaged", "d-instance", "d-shared", "d-frozen", "d-free"});
    // What the code did before: only "unattached" was idle, and any other status passed in silence.
    EXPECT_EQ(testing::ids_of(result.found),
              (std::vector<std::string>{"d-packaged", "d-detached", "d-available", "d-free"}));
    EXPECT_EQ(testing::unjudged_lines(result.unjudged),
              std::vector<std::string>{"d-unknown status: a disk status the description does not name: migrating"});
  }
  {
    testing::ProofRun proof("tests/core/providers/tianyi/proof/tianyi_eip_unused.proof.md");
    tianyi.on("POST " + std::string(kVpcHost) + "/v4/eip/new-list", ok(R"({"eips":[
        {"ID":"eip-lb","status":"DOWN","associationID":"lb-1","associationType":"LOADBALANCER"},
        {"ID":"eip-private","status":"DOWN","privateIpAddress":"192.168.0.8"},
        {"ID":"eip-updating","status":"UPDATING"},
        {"ID":"eip-port","status":"DOWN","portID":"port-1"},
        {"ID":"eip-packaged","status":"DOWN","isPackaged":true,"billingMethod":"on_demand"},
        {"ID":"eip-periodic","status":"DOWN","isPackaged":false,"billingMethod":"periodic",
         "expiredAt":"2024-10-01T00:00:00Z","eipAddress":"203.0.113.4"},
        {"ID":"eip-free","eipAddress":"203.0.113.9","status":"DOWN","isPackaged":false,"billingMethod":"on_demand"}],
        "totalCount":7,"currentCount":7,"totalPage":1})"));
    const auto result = tianyi.scanner().scan_eip();
    proof.judge(result,
                {"eip-lb", "eip-private", "eip-updating", "eip-port", "eip-packaged", "eip-periodic", "eip-free"});
    EXPECT_EQ(lines(result.found),
              (std::vector<std::string>{"eip-packaged|Unbound EIP: unknown (prepaid)",
                                        "eip-periodic|Unbound EIP: 203.0.113.4 (prepaid until 2024-10-01T00:00:00Z)",
                                        "eip-free|Unbound EIP: 203.0.113.9"}));
  }
}

TEST(TianyiProof, BalancersProtectedSwitchedOffOrServingAreNotAdvisedForDeletion) {
  testing::ProofRun proof("tests/core/providers/tianyi/proof/tianyi_lb_idle.proof.md");
  TianyiFake tianyi;
  const std::string elb = "GET " + std::string(kElbHost) + "/v4/elb/";
  tianyi.on(elb + "list-loadbalancer", ok(R"([
      {"ID":"lb-protected","status":"ACTIVE","adminStatus":"ACTIVE","deleteProtection":true},
      {"ID":"lb-admin-down","status":"ACTIVE","adminStatus":"DOWN","deleteProtection":false},
      {"ID":"lb-pending","status":"PENDING_CREATE","adminStatus":"ACTIVE"},
      {"ID":"lb-targets","status":"ACTIVE","adminStatus":"ACTIVE"},
      {"ID":"lb-redirect","status":"ACTIVE","adminStatus":"ACTIVE"},
      {"ID":"lb-rule","status":"ACTIVE","adminStatus":"ACTIVE"},
      {"ID":"lb-group-targets","status":"ACTIVE","adminStatus":"ACTIVE"},
      {"ID":"lb-free","name":"free","status":"ACTIVE","adminStatus":"ACTIVE","deleteProtection":false}])"));
  auto forward = [](const char* group) {
    return std::string(R"({"type":"forward","forwardConfig":{"targetGroups":[{"targetGroupID":")") + group +
           R"(","weight":100}]}})";
  };
  std::map<std::string, std::string> listeners = {
      {"lb-targets", "[{\"ID\":\"l1\",\"defaultAction\":" + forward("tg-full") + "}]"},
      {"lb-redirect", R"([{"ID":"l3","defaultAction":{"type":"redirect","redirectListenerID":"l9"}}])"},
      {"lb-rule", "[{\"ID\":\"l2\",\"defaultAction\":" + forward("tg-empty") + "}]"},
      {"lb-group-targets", "[{\"ID\":\"l4\",\"defaultAction\":" + forward("tg-other") + "}]"},
  };
  auto id_of = [](const FakeRequest& r) {
    auto id = r.query.substr(r.query.find("loadBalancerID=") + 15);
    return id.substr(0, id.find('&'));
  };
  tianyi.on(elb + "list-listener", [&](const FakeRequest& r) {
    return json_answer(ok(listeners.contains(id_of(r)) ? listeners.at(id_of(r)) : "[]"));
  });
  tianyi.on(elb + "list-rule", [&](const FakeRequest& r) {
    if (id_of(r) == "lb-rule")
      return json_answer(ok("[{\"ID\":\"r1\",\"listenerID\":\"l2\",\"action\":" + forward("tg-full") + "}]"));
    return json_answer(ok("[]"));
  });
  tianyi.on(elb + "list-target", [](const FakeRequest& r) {
    if (r.query.find("targetGroupID=tg-empty") != std::string::npos) return json_answer(ok("[]"));
    return json_answer(ok(R"([{"ID":"t1","instanceType":"VM","instanceID":"i-1","protocolPort":80}])"));
  });
  const auto result = tianyi.scanner().scan_lb();
  proof.judge(result, {"lb-protected", "lb-admin-down", "lb-pending", "lb-targets", "lb-redirect", "lb-rule",
                       "lb-group-targets", "lb-free"});
  // What the code did before: a balancer protected from deletion was advised for deletion.
  EXPECT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"lb-admin-down", "lb-free"}));
  EXPECT_TRUE(tianyi.fake.refusals().empty()) << tianyi.fake.refusals().front();
}

TEST(TianyiReaders, OosAnswersAreReadByTextSearch) {
  EXPECT_EQ(extract_xml_tag("<KeyCount> 0 </KeyCount>", "KeyCount"), "0");
  EXPECT_FALSE(extract_xml_tag("<KeyCount>  </KeyCount>", "KeyCount"));
  EXPECT_FALSE(extract_xml_tag("</KeyCount><KeyCount>1", "KeyCount"));
  EXPECT_EQ(extract_oos_bucket_names("<Buckets><Bucket><Name> a </Name></Bucket><Bucket><Date/></Bucket>"
                                     "<Bucket><Name>b</Name></Bucket><Bucket><Name>c</Name>"),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(oos_resource("logs", "/?uploads&max-uploads=1"), "/logs/?uploads");
  EXPECT_EQ(oos_resource("logs", "/?max-keys=1"), "/logs/");
  EXPECT_EQ(oos_resource("", "/"), "/");
  // The store refuses a replication request whose signature leaves its sub-resource out.
  EXPECT_EQ(oos_resource("logs", "/?replication"), "/logs/?replication");
}

TEST(TianyiProof, EveryBucketMemberThatShowsUseKeepsDeleteAway) {
  TianyiFake tianyi;
  testing::AnswersByQuery answers;
  auto fixture = testing::script_bucket_proof_by_query(answers);
  for (const auto& [bucket, by_query] : answers)
    tianyi.on("GET " + bucket + "." + kOos + "/", [by_query](const FakeRequest& r) {
      auto it = by_query.find(r.query);
      if (it == by_query.end()) return testing::xml_answer("<Error><Code>NoSuchKey</Code></Error>", 404);
      return testing::xml_answer(it->second.first, it->second.second);
    });
  tianyi.on("GET " + std::string(kOos) + "/", [&](const FakeRequest&) {
    return testing::xml_answer(testing::bucket_listing_xml("<ListAllMyBucketsResult>", fixture.buckets,
                                                           "<CreationDate>2024-01-01T00:00:00.000Z</CreationDate>"));
  });
  const auto result = tianyi.scanner().scan_oos();
  EXPECT_TRUE(result.unjudged.empty()) << result.unjudged.size();
  testing::ProofRun proof("tests/core/providers/tianyi/proof/tianyi_oos_unused.proof.md");
  proof.judge(result, fixture.fed);
}

TEST(TianyiOos, BucketsAreSignedAndJudgedWithTheFamily) {
  TianyiFake tianyi;
  const std::string listing =
      "<ListAllMyBucketsResult><Buckets><Bucket><Name>empty</Name></Bucket><Bucket><Name>full</Name></Bucket>"
      "<Bucket><Name>  </Name></Bucket><Bucket><Name>managed</Name></Bucket><Bucket><Name>Bad..name</Name></Bucket>"
      "<Bucket><Name>silent</Name></Bucket><Bucket><Name>parts</Name></Bucket></Buckets></ListAllMyBucketsResult>";
  auto xml = [](std::string body, int status = 200) {
    return [body, status](const FakeRequest&) { return testing::xml_answer(body, status); };
  };
  auto bucket = [&](const std::string& name, std::map<std::string, std::string> by_query) {
    tianyi.on("GET " + name + "." + kOos + "/", [by_query](const FakeRequest& r) {
      auto it = by_query.find(r.query);
      if (it == by_query.end()) return testing::xml_answer("<Error><Code>NoSuchKey</Code></Error>", 404);
      int status = it->second.find("<Error>") == std::string::npos ? 200 : 403;
      if (it->second.find("NoSuchLifecycleConfiguration") != std::string::npos) status = 404;
      return testing::xml_answer(it->second, status);
    });
  };
  tianyi.on("GET " + std::string(kOos) + "/", xml(listing));
  const char* none = "<ListBucketResult><KeyCount>0</KeyCount></ListBucketResult>";
  const char* some = "<ListBucketResult><KeyCount>1</KeyCount></ListBucketResult>";
  const char* no_lifecycle = "<Error><Code>NoSuchLifecycleConfiguration</Code></Error>";
  bucket("empty", {{"max-keys=1", none},
                   {"versions&max-keys=1", testing::kNoVersions},
                   {"uploads&max-uploads=1", testing::kNoUploads}});
  bucket("full", {{"max-keys=1", some}, {"lifecycle", no_lifecycle}});
  bucket("managed", {{"max-keys=1", some}, {"lifecycle", "<LifecycleConfiguration/>"}});
  bucket("silent", {{"max-keys=1", some}, {"lifecycle", "<Error><Code>AccessDenied</Code></Error>"}});
  // An upload in progress keeps an object-less bucket from being empty.
  bucket("parts", {{"max-keys=1", none},
                   {"versions&max-keys=1", testing::kNoVersions},
                   {"uploads&max-uploads=1", testing::kOneUpload},
                   {"lifecycle", "<LifecycleConfiguration/>"}});
  const auto result = tianyi.scanner().scan_oos();
  using V = std::vector<std::string>;
  EXPECT_EQ(lines(result.found), (V{"empty|Empty bucket (0 objects).",
                                    "full|No lifecycle policy configured. Suggest archiving cold data."}));
  EXPECT_EQ(result.found[0].resource_type, "OOS Bucket");
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            (V{"bucket skipped: its name cannot be part of a host name", "silent lifecycle: no readable answer"}));
  EXPECT_TRUE(tianyi.fake.refusals().empty()) << tianyi.fake.refusals().front();

  // A refused listing fails the check with the store's code.
  TianyiFake refused;
  refused.on("GET " + std::string(kOos) + "/",
             xml("<Error><Code>AccessDenied</Code><Message>no</Message></Error>", 403));
  try {
    refused.scanner().scan_oos();
    FAIL() << "a refused listing must fail the check";
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "AccessDenied");
  }
  // `scan` passes failures over.
  EXPECT_TRUE(refused.scanner().scan().empty());
}

}  // namespace
}  // namespace veydrin::tianyi
