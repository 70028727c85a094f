// The Tencent Cloud scanner: TC3 against the published worked example, COS q-sign and the
// checks against the fake cloud with its independent verifier.
// Follows Tencent Cloud's SDK request models (tencentcloud-sdk-go v1.3.166: vpc 2017-03-12, cvm 2017-03-12, cbs
// 2017-03-12, cdb 2017-03-20, clb 2018-03-17) and the COS API reference (GET Service with marker paging).
#include "core/providers/tencent/tencent_scanner.h"

#include "core/json/value.h"
#include "core/net/crypto.h"
#include "tests/core/providers/shared/bucket_listings.h"
#include "tests/core/providers/shared/bucket_proof_fixture.h"
#include "tests/core/providers/shared/signed_api_fixture.h"
#include "tests/support/proof_table.h"

namespace veydrin::tencent {
namespace {

using testing::FakeCloud;
using testing::FakeRequest;
using testing::FakeResponse;
using testing::SignedCloud;

struct Cloud {
  SignedCloud fake{FakeCloud::tencent, "ap-guangzhou", {"ap-beijing"}};

  TencentScanner scanner(std::string secret = "", std::string region = "ap-guangzhou") {
    TencentSettings settings;
    settings.client = fake.client();
    settings.seams = SignedCloud::fixed_seams();
    settings.limits.total = std::chrono::seconds(10);
    return TencentScanner(fake.keys().key_id, secret.empty() ? fake.keys().secret : secret, std::move(region),
                          settings);
  }
  void api(const std::string& action, const std::string& response_members, int status = 200) {
    fake.json(action, R"({"Response":{)" + response_members + R"(,"RequestId":"r"}})", status);
  }
};

// The worked example publishes its canonical request and string to sign; its SecretKey is
// published masked, so the final signature cannot be reproduced from it.
TEST(TencentSignature, MatchesThePublishedWorkedExampleUpToTheMaskedKey) {
  const std::string body = R"({"Limit": 1, "Filters": [{"Values": ["\u672a\u547d\u540d"], "Name": "instance-name"}]})";
  EXPECT_EQ(net::sha256_hex(tc3_canonical_request("cvm.tencentcloudapi.com", body)),
            "5ffe6a04c0664d6b969fab9a13bdab201d63ee709638e2749d62a09ca18d7031");
  EXPECT_EQ(tc3_string_to_sign("cvm", "cvm.tencentcloudapi.com", body, 1551113065),
            "TC3-HMAC-SHA256\n1551113065\n2019-02-25/cvm/tc3_request\n"
            "5ffe6a04c0664d6b969fab9a13bdab201d63ee709638e2749d62a09ca18d7031");
  // The scope's date is the UTC date of the timestamp, up to its last second.
  EXPECT_NE(sign_tc3("id", "key", "cvm", "h", "{}", 1704153599).find("Credential=id/2024-01-01/cvm/tc3_request"),
            std::string::npos);
  EXPECT_NE(sign_tc3("id", "key", "cvm", "h", "{}", 1704153600).find("Credential=id/2024-01-02/cvm/tc3_request"),
            std::string::npos);
}

TEST(TencentSignature, CosAuthorisationIsValidFor600Seconds) {
  std::string fragment = sign_cos("AKID", "key", "GET", "/", 1700000000);
  EXPECT_TRUE(
      fragment.starts_with("q-sign-algorithm=sha1&q-ak=AKID&q-sign-time=1700000000;1700000600&q-key-time="
                           "1700000000;1700000600&q-header-list=&q-url-param-list=&q-signature="))
      << fragment;
  EXPECT_EQ(fragment.size() - fragment.find("q-signature=") - 12, 40u);
}

TEST(TencentPost, SignsTheExactBodyAndSendsTheHeadersInOrder) {
  Cloud cloud;
  cloud.api("DescribeAddresses", R"("TotalCount":0,"AddressSet":[])");
  cloud.scanner().scan_eips();
  auto request = cloud.fake.server().requests().at(0);
  EXPECT_EQ(request.body, R"({"Filters":[{"Name":"address-status","Values":["UNBIND"]}],"Limit":100,"Offset":0})");
  const std::vector<std::string> signed_names = {"Authorization", "Content-Type",   "Host",       "X-TC-Action",
                                                 "X-TC-Version",  "X-TC-Timestamp", "X-TC-Region"};
  std::vector<std::string> ours;
  for (const auto& [name, value] : request.headers)
    if (std::find(signed_names.begin(), signed_names.end(), name) != signed_names.end()) ours.push_back(name);
  std::sort(ours.begin(), ours.end());
  auto expected = signed_names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ours, expected);
  EXPECT_EQ(request.header("Host"), "vpc.tencentcloudapi.com");
  EXPECT_EQ(request.header("X-TC-Timestamp"), std::to_string(testing::kFixedNow));
}

TEST(TencentEips, UnboundAddressesAreAskedWithTheDocumentedFilter) {
  // vpc DescribeAddresses filters: address-id, address-name, address-ip, address-status, ...; an
  // unknown filter name is refused in the Response.Error envelope.
  Cloud cloud;
  cloud.fake.on("DescribeAddresses", [](const FakeRequest& r) {
    auto body = json::parse(r.body);
    for (const auto& f : body["Filters"])
      if (f["Name"] != "address-status")
        return testing::json_answer(R"({"Response":{"Error":{"Code":"InvalidParameter.FilterInvalidKey",)"
                                    R"("Message":"filter key does not exist"},"RequestId":"r"}})");
    return testing::json_answer(
        R"({"Response":{"TotalCount":1,"AddressSet":[{"AddressId":"eip-1",)"
        R"("AddressIp":"203.0.113.9","AddressStatus":"UNBIND","InstanceId":null}],"RequestId":"r"}})");
  });
  auto found = cloud.scanner().scan_eips().found;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0],
            (WastedResource{"eip-1", "Tencent", "ap-guangzhou", "EIP", "Unbound: 203.0.113.9", 20.0, "DELETE"}));
}

TEST(TencentErrors, ErrorStatusesAndErrorBodiesFailTheCheck) {
  Cloud cloud;
  cloud.fake.json("DescribeInstances", "{}", 500);
  EXPECT_EQ(testing::failure_of([&] { return cloud.scanner().scan_cvm(); }),
            "service error: Tencent DescribeInstances failed (500): unknown error");
  cloud.api("DescribeDisks", R"("Error":{"Code":"AuthFailure.SecretIdNotFound","Message":"no such id"})");
  EXPECT_EQ(testing::failure_of([&] { return cloud.scanner().scan_cbs(); }),
            "service error: Tencent DescribeDisks failed: AuthFailure.SecretIdNotFound: no such id");
  auto text = testing::failure_of([&] { return cloud.scanner("wrong").scan_eips(); });
  EXPECT_NE(text.find("AuthFailure.SignatureFailure"), std::string::npos) << text;
}

TEST(TencentLists, ReadIntegersStrictlyAndWalkPastOneHundredItems) {
  Cloud cloud;
  cloud.api("DescribeInstances", R"("TotalCount":2,"InstanceSet":[
      {"InstanceId":"ins-1","InstanceName":"web","CPU":2,"Memory":4,"InstanceState":"STOPPED"},
      {"CPU":2.0,"InstanceState":"STOPPED","RestrictState":"NORMAL"}])");
  auto vms = cloud.scanner().scan_cvm().found;
  ASSERT_EQ(vms.size(), 2u);
  EXPECT_EQ(vms[0], (WastedResource{"ins-1", "Tencent", "ap-guangzhou", "CVM Instance", "Stopped: web (2C/4G)", 60.0,
                                    "DELETE"}));
  EXPECT_EQ(vms[1].details, "Stopped:  (0C/0G)");
  EXPECT_EQ(vms[1].estimated_monthly_cost, 0.0);

  std::string hundred;
  for (int i = 0; i < 100; ++i)
    hundred += std::string(hundred.empty() ? "" : ",") + R"({"DiskId":"d","DiskSize":50,"DiskState":"UNATTACHED"})";
  cloud.fake.on("DescribeDisks", [&](const FakeRequest& r) {
    bool first = r.body.find(R"("Offset":0)") != std::string::npos;
    return testing::json_answer(
        R"({"Response":{"TotalCount":101,"DiskSet":[)" +
        (first ? hundred : std::string(R"({"DiskId":"last","DiskSize":-2,"DiskState":"UNATTACHED"})")) + "]}}");
  });
  auto disks = cloud.scanner().scan_cbs().found;
  ASSERT_EQ(disks.size(), 101u);
  EXPECT_EQ(disks[0].details, "Unattached (50 GB)");
  EXPECT_DOUBLE_EQ(disks[0].estimated_monthly_cost, 17.5);
  EXPECT_DOUBLE_EQ(disks[100].estimated_monthly_cost, -0.7);
}

// cdb DescribeDBInstances takes Status (0 creating, 1 running, 4 isolating, 5 isolated); a
// parameter it does not know is refused, as StatusCodes was.
TEST(TencentCdb, OnlyIsolatedInstancesAreAskedForAndReported) {
  Cloud cloud;
  cloud.fake.on("DescribeDBInstances", [](const FakeRequest& r) {
    auto body = json::parse(r.body);
    if (body.contains("StatusCodes"))
      return testing::json_answer(R"({"Response":{"Error":{"Code":"UnknownParameter",)"
                                  R"("Message":"The parameter `StatusCodes` is not recognized"},"RequestId":"r"}})");
    // Status: 0 creating, 1 running, 4 isolating, 5 isolated.
    return testing::json_answer(R"({"Response":{"TotalCount":4,"Items":[
        {"InstanceId":"cdb-creating","Status":0},
        {"InstanceId":"cdb-isolating","Status":4},{"InstanceId":"cdb-running","Status":1},
        {"InstanceId":"cdb-isolated","Status":5,"InstanceName":"old"}],"RequestId":"r"}})");
  });
  auto dbs = cloud.scanner().scan_cdb().found;
  EXPECT_EQ(testing::ids_of(dbs), std::vector<std::string>{"cdb-isolated"});
  EXPECT_EQ(dbs[0].details, "Isolated DB");
  EXPECT_EQ(json::parse(cloud.fake.server().requests().back().body)["Status"], json::parse("[5]"));
}

// One resource per state and member the cvm, cbs and vpc models name for use or passage; only the
// truly unused one of each list is advised for deletion.
TEST(TencentInUse, InstancesDisksAndAddressesThatAreUsedOrPassingAreKept) {
  Cloud cloud;
  std::string vms;
  for (const char* state :
       {"PENDING", "LAUNCH_FAILED", "RUNNING", "STARTING", "STOPPING", "REBOOTING", "SHUTDOWN", "TERMINATING"})
    vms += std::string(R"({"InstanceId":"ins-)") + state + R"(","InstanceState":")" + state + R"("},)";
  cloud.api("DescribeInstances", R"("TotalCount":13,"InstanceSet":[)" + vms + R"(
      {"InstanceId":"ins-expired","InstanceState":"STOPPED","RestrictState":"EXPIRED"},
      {"InstanceId":"ins-isolated","InstanceState":"STOPPED","RestrictState":"PROTECTIVELY_ISOLATED"},
      {"InstanceId":"ins-operating","InstanceState":"STOPPED","RestrictState":"NORMAL",
       "LatestOperation":"ResizeInstanceDisks","LatestOperationState":"OPERATING"},
      {"InstanceId":"ins-protected","InstanceState":"STOPPED","RestrictState":"NORMAL","DisableApiTermination":true},
      {"InstanceId":"ins-free","InstanceState":"STOPPED","RestrictState":"NORMAL","CPU":1,
       "LatestOperation":"StopInstances","LatestOperationState":"SUCCESS","DisableApiTermination":false}])");
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan_cvm().found), std::vector<std::string>{"ins-free"});
  std::string disks;
  for (const char* state : {"ATTACHING", "ATTACHED", "DETACHING", "EXPANDING", "ROLLBACKING", "TORECYCLE", "DUMPING"})
    disks += std::string(R"({"DiskId":"disk-)") + state + R"(","DiskState":")" + state + R"("},)";
  cloud.api("DescribeDisks", R"("TotalCount":13,"DiskSet":[)" + disks + R"(
      {"DiskId":"disk-attached-flag","DiskState":"UNATTACHED","Attached":true},
      {"DiskId":"disk-instance","DiskState":"UNATTACHED","InstanceId":"ins-1"},
      {"DiskId":"disk-shared","DiskState":"UNATTACHED","InstanceIdList":["ins-2"],"Shareable":true},
      {"DiskId":"disk-rollback","DiskState":"UNATTACHED","Rollbacking":true},
      {"DiskId":"disk-migrating","DiskState":"UNATTACHED","Migrating":true},
      {"DiskId":"disk-free","DiskState":"UNATTACHED","Attached":false,"InstanceId":"","InstanceIdList":[],
       "DiskSize":10}])");
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan_cbs().found), std::vector<std::string>{"disk-free"});
  cloud.api("DescribeAddresses", R"("TotalCount":12,"AddressSet":[
      {"AddressId":"eip-creating","AddressStatus":"CREATING"},{"AddressId":"eip-binding","AddressStatus":"BINDING"},
      {"AddressId":"eip-bind","AddressStatus":"BIND","InstanceId":"ins-1"},
      {"AddressId":"eip-unbinding","AddressStatus":"UNBINDING"},{"AddressId":"eip-offlining","AddressStatus":"OFFLINING"},
      {"AddressId":"eip-eni","AddressStatus":"BIND_ENI","NetworkInterfaceId":"eni-1"},
      {"AddressId":"eip-nat","AddressStatus":"UNBIND","InstanceId":"nat-1"},
      {"AddressId":"eip-port","AddressStatus":"UNBIND","NetworkInterfaceId":"eni-2"},
      {"AddressId":"eip-private","AddressStatus":"UNBIND","PrivateAddressIp":"10.0.0.8"},
      {"AddressId":"eip-arrears","AddressStatus":"UNBIND","IsArrears":true},
      {"AddressId":"eip-blocked","AddressStatus":"UNBIND","IsBlocked":true},
      {"AddressId":"eip-free","AddressStatus":"UNBIND","InstanceId":null,"NetworkInterfaceId":null,
       "PrivateAddressIp":null,"IsArrears":false,"IsBlocked":false}])");
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan_eips().found), std::vector<std::string>{"eip-free"});
}

TEST(TencentTargets, CountsThroughListenersRulesAndLocations) {
  auto count = [](const char* text) { return count_tencent_backend_targets(json::parse(text)); };
  EXPECT_EQ(count(R"({"Targets":[1,2],"Rules":[{"Targets":[1,2,3]}]})"), 5u);
  EXPECT_EQ(count(R"([{"TargetSet":[1]},{"Listeners":[{"LocationSet":[{"BackendSet":[1,2]}]}]}])"), 3u);
  EXPECT_EQ(count(R"({"Other":{"Targets":[1]},"Targets":{"a":1}})"), 0u);
  EXPECT_EQ(count(R"("text")"), 0u);
  EXPECT_EQ(count("7"), 0u);
  // Cloud functions are targets too.
  EXPECT_EQ(count(R"({"Rules":[{"Targets":[],"FunctionTargets":[{"Function":{"FunctionName":"f"},"Weight":10}]}]})"),
            1u);
  EXPECT_EQ(tencent_target_groups(json::parse(R"([{"TargetGroup":{"TargetGroupId":"lbtg-1"},"Rules":[
      {"TargetGroupList":[{"TargetGroupId":"lbtg-2"},{"TargetGroupName":"no-id"}]}]}])")),
            (std::vector<std::string>{"lbtg-1", "lbtg-2"}));
}

// What the code did before: a balancer whose listener forwards to a cloud function or to a target
// group counted no backend and was advised for deletion.
TEST(TencentClb, FunctionsAndTargetGroupMembersAreBackends) {
  Cloud cloud;
  cloud.api("DescribeLoadBalancers", R"("TotalCount":5,"LoadBalancerSet":[
      {"LoadBalancerId":"lb-creating","Status":0},
      {"LoadBalancerId":"lb-function","Status":1},
      {"LoadBalancerId":"lb-group","Status":1},
      {"LoadBalancerId":"lb-empty-group","LoadBalancerName":"e","Status":1},
      {"LoadBalancerId":"lb-group-refused","Status":1}])");
  cloud.fake.on("DescribeListeners", [](const FakeRequest& r) {
    auto answer = [](const std::string& members) { return testing::json_answer(R"({"Response":{)" + members + "}}"); };
    if (r.body.find("lb-function") != std::string::npos)
      return answer(R"("Listeners":[{"ListenerId":"lbl-f","Protocol":"HTTP","Rules":[{"LocationId":"loc-1"}]}])");
    if (r.body.find("lb-empty-group") != std::string::npos)
      return answer(R"("Listeners":[{"ListenerId":"lbl-e","TargetType":"TARGETGROUP",)"
                    R"("TargetGroup":{"TargetGroupId":"lbtg-empty"}}])");
    if (r.body.find("lb-group-refused") != std::string::npos)
      return answer(R"("Listeners":[{"ListenerId":"lbl-r","TargetGroup":{"TargetGroupId":"lbtg-refused"}}])");
    return answer(R"("Listeners":[{"ListenerId":"lbl-g","Rules":[{"LocationId":"loc-2",)"
                  R"("TargetGroupList":[{"TargetGroupId":"lbtg-full","Weight":10}]}]}])");
  });
  cloud.fake.on("DescribeTargets", [](const FakeRequest& r) {
    if (r.body.find("lbl-f") != std::string::npos)
      return testing::json_answer(
          R"({"Response":{"Listeners":[{"ListenerId":"lbl-f","Rules":[{"LocationId":"loc-1",)"
          R"("Targets":[],"FunctionTargets":[{"Function":{"FunctionName":"api"},"Weight":10}]}]}]}})");
    return testing::json_answer(R"({"Response":{"Listeners":[{"Targets":[],"Rules":[]}]}})");
  });
  cloud.fake.on("DescribeTargetGroupInstances", [](const FakeRequest& r) {
    if (r.body.find("lbtg-refused") != std::string::npos)
      return testing::json_answer(R"({"Response":{"Error":{"Code":"FailedOperation","Message":"m"}}})");
    if (r.body.find("lbtg-full") != std::string::npos)
      return testing::json_answer(R"({"Response":{"TotalCount":1,"TargetGroupInstanceSet":[)"
                                  R"({"TargetGroupId":"lbtg-full","Type":"CVM","InstanceId":"ins-1","Port":80}],)"
                                  R"("RealCount":1,"RequestId":"r"}})");
    return testing::json_answer(R"({"Response":{"TotalCount":0,"TargetGroupInstanceSet":[],"RequestId":"r"}})");
  });
  const auto result = cloud.scanner().scan_clb();
  EXPECT_EQ(testing::ids_of(result.found), std::vector<std::string>{"lb-empty-group"});
  ASSERT_EQ(testing::unjudged_lines(result.unjudged).size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "lb-group-refused target group lbtg-refused");
}

// A balancer being created, isolated for its payment, blocked or protected from deletion
// (AttributeFlags "DeleteProtect") is not advised for deletion, though it serves nothing.
TEST(TencentClb, PassingIsolatedBlockedAndProtectedBalancersAreKept) {
  Cloud cloud;
  cloud.api("DescribeLoadBalancers", R"("TotalCount":5,"LoadBalancerSet":[
      {"LoadBalancerId":"lb-creating","Status":0,"Isolation":0},
      {"LoadBalancerId":"lb-isolated","Status":1,"Isolation":1,"IsolatedTime":"2024-01-01 00:00:00"},
      {"LoadBalancerId":"lb-blocked","Status":1,"Isolation":0,"IsBlock":true},
      {"LoadBalancerId":"lb-protected","Status":1,"Isolation":0,"AttributeFlags":["DeleteProtect"]},
      {"LoadBalancerId":"lb-free","Status":1,"Isolation":0,"IsBlock":false,"AttributeFlags":["UserInVisible"]}])");
  cloud.api("DescribeListeners", R"("Listeners":[],"TotalCount":0)");
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan_clb().found), std::vector<std::string>{"lb-free"});
}

TEST(TencentClb, ListenersAndTargetsDecideAndRefusalsLeaveThemUnknown) {
  Cloud cloud;
  cloud.api("DescribeLoadBalancers", R"("TotalCount":5,"LoadBalancerSet":[
      {"LoadBalancerId":"lb-none","LoadBalancerName":"a","Status":1},
      {"LoadBalancerId":"lb-first-has","LoadBalancerName":"b","Status":1},
      {"LoadBalancerId":"lb-no-targets","LoadBalancerName":"c","Status":1},
      {"LoadBalancerId":"lb-refused","LoadBalancerName":"d","Status":1},
      {"LoadBalancerId":"lb-targets-refused","LoadBalancerName":"e","Status":1},
      {"LoadBalancerName":"no-id","Status":1}])");
  cloud.fake.on("DescribeListeners", [](const FakeRequest& r) {
    auto answer = [](const std::string& members) { return testing::json_answer(R"({"Response":{)" + members + "}}"); };
    if (r.body.find("lb-none") != std::string::npos)
      return answer(R"("Listeners":[],"ListenerSet":[{"ListenerId":"x"}])");
    if (r.body.find("lb-refused") != std::string::npos)
      return answer(R"("Error":{"Code":"UnauthorizedOperation","Message":"m"})");
    if (r.body.find("lb-no-targets") != std::string::npos) return answer(R"("ListenerSet":[{}, {}])");
    return answer(R"("Listeners":[{"ListenerId":"l1"},{"ListenerId":"l2"}])");
  });
  cloud.fake.on("DescribeTargets", [](const FakeRequest& r) {
    if (r.body.find("lb-targets-refused") != std::string::npos)
      return testing::json_answer(R"({"Response":{"Error":{"Code":"InternalError"}}})");
    return testing::json_answer(R"({"Response":{"Listeners":[{"Targets":[{"InstanceId":"i"}]}]}})");
  });
  const auto result = cloud.scanner().scan_clb();
  const auto& found = result.found;
  ASSERT_EQ(testing::ids_of(found), (std::vector<std::string>{"lb-none", "lb-no-targets"}));
  EXPECT_EQ(found[0].details, "Idle (no listeners): a");
  EXPECT_EQ(found[1].details, "Idle (2 listeners, 0 backend targets): c");
  // The first listener with a target ends the walk.
  auto routes = cloud.fake.routes();
  EXPECT_EQ(std::count(routes.begin(), routes.end(), "DescribeTargets"), 1 + 2);
  // The listeners of lb-refused and both target lists of the last: two balancers unjudged.
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "lb-refused listeners");
  EXPECT_NE(result.unjudged[0].reason.find("UnauthorizedOperation"), std::string::npos) << result.unjudged[0].reason;
  EXPECT_EQ(result.unjudged[1].request, "lb-targets-refused targets of l1, targets of l2");
  EXPECT_EQ(unjudged_text(result.unjudged).rfind("2 resource(s) could not be checked: lb-refused listeners: ", 0), 0u);
}

TEST(TencentCos, JudgesEachBucketAtItsRegionsHost) {
  Cloud cloud;
  cloud.fake.xml("service.cos.myqcloud.com /", R"(<ListAllMyBucketsResult><Owner><ID>o</ID></Owner><Buckets>
      <Bucket><Name>empty-1250000000</Name><Location>ap-beijing</Location></Bucket>
      <Bucket><Name>  </Name></Bucket>
      <Bucket><Name>refused-1250000000</Name><Location> </Location></Bucket>
      <Bucket><Name>ruled-1250000000</Name></Bucket>
      <Bucket><Name>locked-1250000000</Name></Bucket>
      <Bucket><Name>markers-1250000000</Name></Bucket>
      </Buckets></ListAllMyBucketsResult>)");
  const std::string empty = "empty-1250000000.cos.ap-beijing.myqcloud.com /?";
  cloud.fake.xml(empty + "max-keys=1", "<ListBucketResult><Name>empty</Name></ListBucketResult>");
  cloud.fake.xml(empty + "versions&max-keys=1", testing::kNoVersions);
  cloud.fake.xml(empty + "uploads&max-uploads=1", testing::kNoUploads);
  cloud.fake.xml(empty + "website", testing::kNoWebsite, 404);
  cloud.fake.xml("refused-1250000000.cos.ap-guangzhou.myqcloud.com /?max-keys=1",
                 "<Error><Code>AccessDenied</Code></Error>", 403);
  cloud.fake.xml("refused-1250000000.cos.ap-guangzhou.myqcloud.com /?lifecycle",
                 "<Error><Code>NoSuchLifecycleConfiguration</Code></Error>", 404);
  cloud.fake.xml("ruled-1250000000.cos.ap-guangzhou.myqcloud.com /?max-keys=1",
                 "<ListBucketResult><Contents><Key>k</Key></Contents></ListBucketResult>");
  cloud.fake.xml("ruled-1250000000.cos.ap-guangzhou.myqcloud.com /?lifecycle", "<LifecycleConfiguration/>");
  cloud.fake.xml("locked-1250000000.cos.ap-guangzhou.myqcloud.com /?max-keys=1",
                 "<ListBucketResult><Contents><Key>k</Key></Contents></ListBucketResult>");
  cloud.fake.xml("locked-1250000000.cos.ap-guangzhou.myqcloud.com /?lifecycle",
                 "<Error><Code>AccessDenied</Code><Message>m</Message></Error>", 403);
  // Deleted objects leave delete markers: no object is listed, yet the bucket is not empty.
  const std::string markers = "markers-1250000000.cos.ap-guangzhou.myqcloud.com /?";
  cloud.fake.xml(markers + "max-keys=1", testing::kNoObjects);
  cloud.fake.xml(markers + "versions&max-keys=1", testing::kOneDeleteMarker);
  cloud.fake.xml(markers + "lifecycle", "<LifecycleConfiguration/>");
  const auto result = cloud.scanner().scan_cos();
  const auto& found = result.found;
  ASSERT_EQ(testing::ids_of(found), (std::vector<std::string>{"empty-1250000000", "refused-1250000000"}));
  EXPECT_EQ(found[0].region, "ap-beijing");
  EXPECT_EQ(found[0].details, "Empty bucket (0 objects).");
  EXPECT_EQ(found[1].region, "ap-guangzhou");
  EXPECT_EQ(found[1].action_type, "ARCHIVE");
  auto routes = cloud.fake.routes();
  EXPECT_EQ(std::count(routes.begin(), routes.end(), empty + "lifecycle"), 0);
  // listing; six for the empty bucket; four each for refused, ruled and locked; five for markers
  // (each bucket is asked for its replication and logging too)
  EXPECT_EQ(routes.size(), 24u);
  // A bucket with objects whose lifecycle is refused is unjudged, not clean; so is one whose
  // emptiness could not be read.
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            (std::vector<std::string>{"refused-1250000000 objects: HTTP 403 AccessDenied",
                                      "locked-1250000000 lifecycle: no readable answer"}));
}

TEST(TencentProof, EveryBucketMemberThatShowsUseKeepsDeleteAway) {
  Cloud cloud;
  auto fixture = testing::script_bucket_proof(
      "-1250000000",
      "qcs::cos:ap-guangzhou::", [](const std::string& bucket) { return bucket + ".cos.ap-guangzhou.myqcloud.com /"; },
      [&](const std::string& route, const std::string& body, int status) { cloud.fake.xml(route, body, status); });
  cloud.fake.xml("service.cos.myqcloud.com /",
                 testing::bucket_listing_xml("<ListAllMyBucketsResult><Owner><ID>o</ID></Owner>", fixture.buckets,
                                             "<Location>ap-guangzhou</Location><CreationDate>2024-01-01T00:00:00Z"
                                             "</CreationDate><BucketType>cos</BucketType>"));
  const auto result = cloud.scanner().scan_cos();
  EXPECT_TRUE(result.unjudged.empty()) << result.unjudged.size();
  testing::ProofRun proof("tests/core/providers/tencent/proof/tc_cos_unused.proof.md");
  proof.judge(result, fixture.fed);
}

TEST(TencentCos, ARefusedListingFailsWithoutTheSignedUrl) {
  Cloud cloud;
  cloud.fake.xml("service.cos.myqcloud.com /", "<Error><Code>AccessDenied</Code><Message>denied</Message></Error>",
                 403);
  auto text = testing::failure_of([&] { return cloud.scanner().scan_cos().found; });
  EXPECT_NE(text.find("AccessDenied"), std::string::npos) << text;
  EXPECT_EQ(text.find("q-signature"), std::string::npos);
  text = testing::failure_of([&] { return cloud.scanner("wrong").scan_cos().found; });
  EXPECT_NE(text.find("SignatureDoesNotMatch"), std::string::npos) << text;
  EXPECT_EQ(text.find("q-sign"), std::string::npos);
}

// What the code did before: only the first page of buckets was read.
TEST(TencentCos, TheBucketListIsReadPageByPage) {
  Cloud cloud;
  cloud.fake.xml(
      "service.cos.myqcloud.com /",
      R"(<ListAllMyBucketsResult><Owner><ID>o</ID></Owner><Marker></Marker><NextMarker>a-1250000000</NextMarker>)"
      R"(<IsTruncated>true</IsTruncated><MaxKeys>1</MaxKeys><Buckets>)"
      R"(<Bucket><Name>a-1250000000</Name><Location>ap-guangzhou</Location></Bucket></Buckets>)"
      R"(</ListAllMyBucketsResult>)");
  cloud.fake.xml("service.cos.myqcloud.com /?marker=a-1250000000",
                 R"(<ListAllMyBucketsResult><Owner><ID>o</ID></Owner><Marker>a-1250000000</Marker>)"
                 R"(<IsTruncated>false</IsTruncated><Buckets>)"
                 R"(<Bucket><Name>b-1250000000</Name><Location>ap-guangzhou</Location></Bucket></Buckets>)"
                 R"(</ListAllMyBucketsResult>)");
  for (const std::string bucket : {"a-1250000000", "b-1250000000"}) {
    const std::string host = bucket + ".cos.ap-guangzhou.myqcloud.com /?";
    cloud.fake.xml(host + "max-keys=1", "<ListBucketResult><Contents><Key>k</Key></Contents></ListBucketResult>");
    cloud.fake.xml(host + "lifecycle", "<LifecycleConfiguration/>");
  }
  const auto result = cloud.scanner().scan_cos();
  EXPECT_TRUE(result.unjudged.empty());
  auto routes = cloud.fake.routes();
  EXPECT_EQ(std::count(routes.begin(), routes.end(), "b-1250000000.cos.ap-guangzhou.myqcloud.com /?max-keys=1"), 1);
  // A truncated page without its next marker cannot be continued: the listing fails.
  cloud.fake.xml("service.cos.myqcloud.com /",
                 R"(<ListAllMyBucketsResult><Owner><ID>o</ID></Owner><IsTruncated>true</IsTruncated><Buckets/>)"
                 R"(</ListAllMyBucketsResult>)");
  EXPECT_NE(testing::failure_of([&] { return cloud.scanner().scan_cos().found; }).find("names no NextMarker"),
            std::string::npos);
}

// A 2xx answer without its list says nothing of the resources; before, it read as "none".
TEST(TencentLists, AnAnswerWithoutItsListFailsTheCheck) {
  Cloud cloud;
  cloud.api("DescribeDisks", R"("TotalCount":3)");
  EXPECT_EQ(testing::failure_of([&] { return cloud.scanner().scan_cbs().found; }),
            "response error: Tencent DescribeDisks: the answer names no Response.DiskSet list");
  cloud.api("DescribeDisks", R"("TotalCount":0,"DiskSet":[])");
  EXPECT_TRUE(cloud.scanner().scan_cbs().found.empty());
}

// One resource per member the proof tables mark, beside the one truly unused resource.
TEST(TencentProof, InstancesDisksAddressesAndDatabases) {
  Cloud cloud;
  {
    testing::ProofRun proof("tests/core/providers/tencent/proof/tc_cvm_idle.proof.md");
    cloud.api("DescribeInstances", R"("TotalCount":6,"InstanceSet":[
        {"InstanceId":"ins-expired","InstanceState":"STOPPED","RestrictState":"EXPIRED"},
        {"InstanceId":"ins-prepaid","InstanceState":"STOPPED","RestrictState":"NORMAL","InstanceChargeType":"PREPAID",
         "ExpiredTime":"2024-09-01T00:00:00Z","InstanceName":"p","CPU":2,"Memory":4},
        {"InstanceId":"ins-stopping","InstanceState":"STOPPING","RestrictState":"NORMAL"},
        {"InstanceId":"ins-operating","InstanceState":"STOPPED","RestrictState":"NORMAL","LatestOperationState":"OPERATING"},
        {"InstanceId":"ins-protected","InstanceState":"STOPPED","RestrictState":"NORMAL","DisableApiTermination":true},
        {"InstanceId":"ins-free","InstanceState":"STOPPED","RestrictState":"NORMAL","InstanceChargeType":"POSTPAID_BY_HOUR",
         "DisableApiTermination":false,"LatestOperationState":"SUCCESS"}])");
    const auto result = cloud.scanner().scan_cvm();
    proof.judge(result, {"ins-expired", "ins-prepaid", "ins-stopping", "ins-operating", "ins-protected", "ins-free"});
    // What the code did before: a prepaid instance was advised for deletion.
    ASSERT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"ins-prepaid", "ins-free"}));
    EXPECT_EQ(result.found[0].details, "Stopped: p (2C/4G) (prepaid until 2024-09-01T00:00:00Z)");
  }
  {
    testing::ProofRun proof("tests/core/providers/tencent/proof/tc_cbs_orphan.proof.md");
    cloud.api("DescribeDisks", R"("TotalCount":8,"DiskSet":[
        {"DiskId":"disk-attaching","DiskState":"ATTACHING"},
        {"DiskId":"disk-rollbacking","DiskState":"UNATTACHED","Rollbacking":true},
        {"DiskId":"disk-shared","DiskState":"UNATTACHED","Shareable":true,"InstanceIdList":["ins-2"]},
        {"DiskId":"disk-instance","DiskState":"UNATTACHED","InstanceId":"ins-1"},
        {"DiskId":"disk-migrating","DiskState":"UNATTACHED","Migrating":true},
        {"DiskId":"disk-attached","DiskState":"UNATTACHED","Attached":true},
        {"DiskId":"disk-prepaid","DiskState":"UNATTACHED","DiskChargeType":"PREPAID","DeadlineTime":"2024-08-01 00:00:00",
         "DiskSize":10},
        {"DiskId":"disk-free","DiskState":"UNATTACHED","DiskChargeType":"POSTPAID_BY_HOUR","Attached":false,
         "InstanceId":"","InstanceIdList":[],"DiskSize":10}])");
    const auto result = cloud.scanner().scan_cbs();
    proof.judge(result, {"disk-attaching", "disk-rollbacking", "disk-shared", "disk-instance", "disk-migrating",
                         "disk-attached", "disk-prepaid", "disk-free"});
    ASSERT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"disk-prepaid", "disk-free"}));
    EXPECT_EQ(result.found[0].details, "Unattached (10 GB) (prepaid until 2024-08-01 00:00:00)");
  }
  {
    testing::ProofRun proof("tests/core/providers/tencent/proof/tc_eip_unused.proof.md");
    cloud.api("DescribeAddresses", R"("TotalCount":8,"AddressSet":[
        {"AddressId":"eip-binding","AddressStatus":"BINDING"},
        {"AddressId":"eip-instance","AddressStatus":"UNBIND","InstanceId":"nat-1"},
        {"AddressId":"eip-eni","AddressStatus":"UNBIND","NetworkInterfaceId":"eni-2"},
        {"AddressId":"eip-private","AddressStatus":"UNBIND","PrivateAddressIp":"10.0.0.8"},
        {"AddressId":"eip-arrears","AddressStatus":"UNBIND","IsArrears":true},
        {"AddressId":"eip-blocked","AddressStatus":"UNBIND","IsBlocked":true},
        {"AddressId":"eip-prepaid","AddressStatus":"UNBIND","InternetChargeType":"BANDWIDTH_PREPAID_BY_MONTH",
         "DeadlineDate":"2024-10-01 00:00:00","AddressIp":"203.0.113.7"},
        {"AddressId":"eip-free","AddressStatus":"UNBIND","InternetChargeType":"TRAFFIC_POSTPAID_BY_HOUR",
         "IsArrears":false,"IsBlocked":false}])");
    const auto result = cloud.scanner().scan_eips();
    proof.judge(result, {"eip-binding", "eip-instance", "eip-eni", "eip-private", "eip-arrears", "eip-blocked",
                         "eip-prepaid", "eip-free"});
    ASSERT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"eip-prepaid", "eip-free"}));
  }
  {
    testing::ProofRun proof("tests/core/providers/tencent/proof/tc_cdb_idle.proof.md");
    cloud.api("DescribeDBInstances", R"("TotalCount":7,"Items":[
        {"InstanceId":"cdb-isolating","Status":4,"PayType":1,"TaskStatus":0},
        {"InstanceId":"cdb-task","Status":5,"PayType":1,"TaskStatus":6},
        {"InstanceId":"cdb-replicated","Status":5,"PayType":1,"TaskStatus":0,
         "RoGroups":[{"RoGroupId":"cdbrg-1","RoInstances":[{"InstanceId":"cdbro-1"}]}]},
        {"InstanceId":"cdb-disaster-recovery","Status":5,"PayType":1,"TaskStatus":0,
         "DrInfo":[{"InstanceId":"cdbdr-1","Status":1}]},
        {"InstanceId":"cdb-prepaid","Status":5,"PayType":0,"TaskStatus":0,"DeadlineTime":"2024-05-01 00:00:00"},
        {"InstanceId":"cdb-protected","Status":5,"PayType":1,"TaskStatus":0,"DestroyProtect":"on"},
        {"InstanceId":"cdb-free","Status":5,"PayType":1,"TaskStatus":0,"DestroyProtect":"off","RoGroups":[]}])");
    const auto result = cloud.scanner().scan_cdb();
    proof.judge(result, {"cdb-isolating", "cdb-task", "cdb-replicated", "cdb-disaster-recovery", "cdb-prepaid",
                         "cdb-protected", "cdb-free"});
    // What the code did before: a database its read-only replicas rest on, or one protected from
    // destruction, was advised for deletion.
    ASSERT_EQ(testing::ids_of(result.found),
              (std::vector<std::string>{"cdb-replicated", "cdb-disaster-recovery", "cdb-prepaid", "cdb-free"}));
    EXPECT_EQ(result.found[2].details, "Isolated DB (prepaid until 2024-05-01 00:00:00)");
  }
}

TEST(TencentProof, BalancersThatServeAreProtectedOrPrepaid) {
  testing::ProofRun proof("tests/core/providers/tencent/proof/tc_clb_idle.proof.md");
  Cloud cloud;
  cloud.api("DescribeLoadBalancers", R"("TotalCount":14,"LoadBalancerSet":[
      {"LoadBalancerId":"lb-creating","Status":0,"Forward":1},
      {"LoadBalancerId":"lb-isolated","Status":1,"Forward":1,"Isolation":1},
      {"LoadBalancerId":"lb-prepaid","Status":1,"Forward":1,"ChargeType":"PREPAID","ExpireTime":"2024-12-01 00:00:00",
       "LoadBalancerName":"p"},
      {"LoadBalancerId":"lb-blocked","Status":1,"Forward":1,"IsBlock":true},
      {"LoadBalancerId":"lb-delete-protect","Status":1,"Forward":1,"AttributeFlags":["DeleteProtect"]},
      {"LoadBalancerId":"lb-target-count","Status":1,"Forward":1,"TargetCount":2},
      {"LoadBalancerId":"lb-endpoint","Status":1,"Forward":1,"AssociateEndpoint":"vpce-1"},
      {"LoadBalancerId":"lb-listener-targets","Status":1,"Forward":1},
      {"LoadBalancerId":"lb-rule-targets","Status":1,"Forward":1},
      {"LoadBalancerId":"lb-described-targets","Status":1,"Forward":1},
      {"LoadBalancerId":"lb-group-members","Status":1,"Forward":1},
      {"LoadBalancerId":"lb-classic-targets","Status":1,"Forward":0,"LoadBalancerName":"classic"},
      {"LoadBalancerId":"lb-classic-idle","Status":1,"Forward":0,"LoadBalancerName":"old"},
      {"LoadBalancerId":"lb-free","Status":1,"Forward":1,"ChargeType":"POSTPAID_BY_HOUR","TargetCount":0,
       "LoadBalancerName":"free"}])");
  cloud.fake.on("DescribeListeners", [](const FakeRequest& r) {
    const std::string id = json::parse(r.body)["LoadBalancerId"];
    auto answer = [](const std::string& listeners) {
      return testing::json_answer(R"({"Response":{"TotalCount":1,"Listeners":)" + listeners + R"(,"RequestId":"r"}})");
    };
    if (id == "lb-listener-targets")
      return answer(R"([{"ListenerId":"lbl-1","Protocol":"TCP","Targets":[{"Type":"CVM","InstanceId":"ins-1"}]}])");
    if (id == "lb-rule-targets")
      return answer(R"([{"ListenerId":"lbl-2","Protocol":"HTTP","Rules":[{"LocationId":"loc-1",)"
                    R"("Targets":[{"Type":"CVM","InstanceId":"ins-2"}]}]}])");
    if (id == "lb-group-members")
      return answer(R"([{"ListenerId":"lbl-4","Protocol":"TCP","TargetGroup":{"TargetGroupId":"lbtg-1"}}])");
    return answer(R"([{"ListenerId":"lbl-)" + id + R"(","Protocol":"TCP"}])");
  });
  cloud.fake.on("DescribeTargets", [](const FakeRequest& r) {
    if (r.body.find("lb-described-targets") != std::string::npos)
      return testing::json_answer(R"({"Response":{"Listeners":[{"ListenerId":"lbl-3","Protocol":"TCP",)"
                                  R"("Targets":[{"Type":"CVM","InstanceId":"ins-3","Port":80}]}],"RequestId":"r"}})");
    return testing::json_answer(R"({"Response":{"Listeners":[{"Targets":[],"Rules":[]}],"RequestId":"r"}})");
  });
  cloud.api(
      "DescribeTargetGroupInstances",
      R"("TotalCount":1,"TargetGroupInstanceSet":[{"TargetGroupId":"lbtg-1","Type":"CVM","InstanceId":"ins-4"}])");
  cloud.api("DescribeClassicalLBListeners",
            R"("Listeners":[{"ListenerId":"lbl-c","ListenerPort":80,"Protocol":"tcp"}])");
  cloud.fake.on("DescribeClassicalLBTargets", [](const FakeRequest& r) {
    if (r.body.find("lb-classic-targets") != std::string::npos)
      return testing::json_answer(R"({"Response":{"Targets":[{"Type":"CVM","InstanceId":"ins-5","Weight":10,)"
                                  R"("RunFlag":2}],"RequestId":"r"}})");
    return testing::json_answer(R"({"Response":{"Targets":[],"RequestId":"r"}})");
  });
  const auto result = cloud.scanner().scan_clb();
  proof.judge(result, {"lb-creating", "lb-isolated", "lb-prepaid", "lb-blocked", "lb-delete-protect", "lb-target-count",
                       "lb-endpoint", "lb-listener-targets", "lb-rule-targets", "lb-described-targets",
                       "lb-group-members", "lb-classic-targets", "lb-free"});
  EXPECT_EQ(testing::unjudged_lines(result.unjudged), std::vector<std::string>{});
  ASSERT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"lb-prepaid", "lb-classic-idle", "lb-free"}));
  EXPECT_EQ(result.found[0].details, "Idle (1 listeners, 0 backend targets): p (prepaid until 2024-12-01 00:00:00)");
  EXPECT_EQ(result.found[1].details, "Idle (1 listeners, 0 backend targets): old");
  // What the code did before: a classic balancer's backends were asked of the listener calls, which
  // do not list them.
  auto routes = cloud.fake.routes();
  EXPECT_EQ(std::count(routes.begin(), routes.end(), "DescribeClassicalLBTargets"), 2);
}

}  // namespace
}  // namespace veydrin::tencent
