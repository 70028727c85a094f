// The Volcengine checks against a fake OpenAPI host that checks the HMAC-SHA256 signature, and
// TOS against the SigV4-checking fake AWS endpoint and against moto_server.
// Follows the provider's Go SDK request models (volcengine-go-sdk: ecs, storage_ebs, vpc, clb 2020-04-01; redis
// 2020-12-07).
#include "core/providers/volcengine/volcengine_scanner.h"

#include <gtest/gtest.h>

#include "core/net/timestamp.h"
#include "tests/core/providers/shared/bucket_proof_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_aws.h"
#include "tests/support/fake_aws_answers.h"
#include "tests/support/proof_table.h"
#include "tests/support/signed_fake.h"

namespace veydrin::volcengine {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;
using testing::json_answer;

constexpr const char* kDenied =
    R"({"ResponseMetadata":{"RequestId":"r","Error":{"Code":"SignatureDoesNotMatch","Message":"bad signature"}}})";

struct VolcFake {
  testing::FakeKeys keys;
  testing::SignedFake fake{{"open.volcengineapi.com"}, [this](const FakeRequest& r) {
                             std::string action = r.query.substr(0, r.query.find('&'));
                             std::string service = action == "Action=DescribeDBInstances"              ? "redis"
                                                   : action == "Action=DescribeEipAddresses"           ? "vpc"
                                                   : action == "Action=DescribeLoadBalancers"          ? "clb"
                                                   : action == "Action=DescribeLoadBalancerAttributes" ? "clb"
                                                   : action == "Action=DescribeVolumes"                ? "storage_ebs"
                                                                                                       : "ecs";
                             return testing::volcengine_refusal(r, keys, "cn-beijing", service);
                           }};

  VolcengineScanner scanner(std::string secret = "") const {
    VolcengineSettings settings;
    settings.client = fake.client();
    return VolcengineScanner(keys.access_key, secret.empty() ? keys.secret_key : secret, "cn-beijing", settings);
  }
};

std::vector<std::string> lines(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.id + "|" + f.resource_type + "|" + f.details);
  return out;
}

bool has(const FakeRequest& r, std::string_view part) { return r.query.find(part) != std::string::npos; }

TEST(VolcengineScanner, OpenApiChecksFollowPagesAndReadLeniently) {
  VolcFake volc;
  volc.fake.serve(
      [](const FakeRequest& r) {
        // Filters match exactly: instance states are upper case, volume states lower case.
        if ((has(r, "DescribeInstances") && !has(r, "&Status=STOPPED")) ||
            (has(r, "DescribeVolumes") && !has(r, "&VolumeStatus=available")))
          return json_answer(R"({"Result":{"Instances":[],"Volumes":[],"TotalCount":0}})");
        if (has(r, "DescribeInstances") && !has(r, "NextToken"))
          return json_answer(R"({"Result":{"Instances":[{"InstanceId":"i-1","InstanceName":"web","Status":"STOPPED"}],)"
                             R"("NextToken":"t2"}})");
        if (has(r, "DescribeInstances"))
          return json_answer(R"({"Result":{"Instances":[{"Status":"STOPPED"}],"NextToken":""}})");
        if (has(r, "DescribeVolumes") && !has(r, "PageNumber"))
          return json_answer(R"({"Result":{"Volumes":[{"VolumeId":"v-1","VolumeName":"data","Size":"40",
            "Status":"available","Kind":"data"}],"TotalCount":3,"PageNumber":1,"PageSize":20}})");
        if (has(r, "DescribeVolumes"))
          return json_answer(R"({"Result":{"Volumes":[{"VolumeId":"v-2","Size":40.0,"Status":"available"},
            {"VolumeId":"v-3","Size":-2,"Status":"available"}],"TotalCount":3}})");
        if (has(r, "DescribeEipAddresses"))
          return json_answer(R"({"Result":{"EipAddresses":[{"AllocationId":"eip-1","EipAddress":"198.51.100.2",)"
                             R"("Status":"Available"}]}})");
        if (has(r, "DescribeLoadBalancerAttributes"))
          return json_answer(R"({"Result":{"LoadBalancerId":"clb-1","Listeners":[],"ServerGroups":[]}})");
        if (has(r, "DescribeLoadBalancers"))
          return json_answer(R"({"Result":{"LoadBalancers":[{"LoadBalancerId":"clb-1","LoadBalancerName":"a",
            "Status":"Inactive"},{"LoadBalancerId":"clb-2","Status":"inactive"},{"LoadBalancerId":"clb-3",
            "Status":"Active"}]}})");
        if (has(r, "DescribeDBInstances"))
          return json_answer(R"({"Result":{"DBInstances":[{"InstanceId":"r-1","InstanceName":"cache","Status":"RUNNING",
            "Connections":0},{"InstanceId":"r-2","Status":"Running","Connections":2},{"InstanceId":"r-3",
            "Status":"running"},{"InstanceId":"r-4","Status":"stopped"}],"Total":4}})");
        return json_answer(kDenied, 400);
      },
      kDenied);
  auto scanner = volc.scanner();
  using V = std::vector<std::string>;
  EXPECT_EQ(lines(scanner.scan_instances().found),
            (V{"i-1|ECS Instance|Stopped Instance: web", "unknown|ECS Instance|Stopped Instance: "}));
  auto volumes = scanner.scan_ebs().found;
  EXPECT_EQ(lines(volumes),
            (V{"v-1|EBS Volume|Unattached Volume: data (40 GB)", "v-2|EBS Volume|Unattached Volume:  (0 GB)",
               "v-3|EBS Volume|Unattached Volume:  (-2 GB)"}));
  EXPECT_DOUBLE_EQ(volumes[0].estimated_monthly_cost, 12.0);
  EXPECT_DOUBLE_EQ(volumes[2].estimated_monthly_cost, -0.6);
  EXPECT_EQ(lines(scanner.scan_eips().found), (V{"eip-1|EIP|Unbound EIP: 198.51.100.2"}));
  EXPECT_EQ(lines(scanner.scan_clb().found), (V{"clb-1|CLB|Inactive Load Balancer: a"}));
  // A cache without a connection count is unknown, never idle; none without connections is proof
  // of disuse, so it is only worth a look.
  auto caches = scanner.scan_redis();
  EXPECT_EQ(lines(caches.found), (V{"r-1|Redis Instance|No active connections: cache"}));
  EXPECT_EQ(caches.found[0].action_type, "REVIEW");
  EXPECT_EQ(caches.unjudged.size(), 1u);
  EXPECT_EQ(caches.unjudged[0].request, "r-3 connections");
  EXPECT_TRUE(volc.fake.refusals().empty()) << volc.fake.refusals().front();
  // The query goes out in the table's order, page parameters after it.
  auto targets = volc.fake.targets();
  EXPECT_EQ(targets[0], "open.volcengineapi.com /?Action=DescribeInstances&Version=2020-04-01&Status=STOPPED");
  EXPECT_EQ(targets[1],
            "open.volcengineapi.com /?Action=DescribeInstances&Version=2020-04-01&Status=STOPPED&NextToken=t2");
  EXPECT_EQ(targets[3],
            "open.volcengineapi.com /?Action=DescribeVolumes&Version=2020-04-01&VolumeStatus=available&PageNumber=2");
  EXPECT_EQ(targets.back(),
            "open.volcengineapi.com /?Action=DescribeDBInstances&Version=2020-12-07&RegionId=cn-beijing");
}

// One resource per state and member the SDK's models name for use or passage (Status,
// DeletionProtection, DeleteProtection, InstanceId, LockReason, BusinessStatus, ServiceManaged);
// only the truly unused one of each list is advised for deletion.
TEST(VolcengineScanner, OnlyProvenUnusedResourcesAreAdvisedForDeletion) {
  VolcFake volc;
  volc.fake.serve(
      [](const FakeRequest& r) {
        if (has(r, "DescribeInstances"))
          return json_answer(R"({"Result":{"Instances":[{"InstanceId":"i-stopping","Status":"STOPPING"},
            {"InstanceId":"i-protected","Status":"STOPPED","DeletionProtection":true},
            {"InstanceId":"i-free","Status":"STOPPED","DeletionProtection":false,"StoppedMode":"KeepCharging"}]}})");
        if (has(r, "DescribeVolumes"))
          return json_answer(R"({"Result":{"Volumes":[{"VolumeId":"v-attached","Status":"attached","InstanceId":"i-1"},
            {"VolumeId":"v-attaching","Status":"attaching"},{"VolumeId":"v-extending","Status":"extending"},
            {"VolumeId":"v-named","Status":"available","InstanceId":"i-2"},
            {"VolumeId":"v-protected","Status":"available","DeleteProtection":true},
            {"VolumeId":"v-free","Status":"available","InstanceId":"","DeleteProtection":false,"Size":10}],
            "TotalCount":6}})");
        if (has(r, "DescribeLoadBalancerAttributes"))
          return json_answer(R"({"Result":{"Listeners":[],"ServerGroups":[]}})");
        if (has(r, "DescribeEipAddresses"))
          return json_answer(R"({"Result":{"EipAddresses":[
            {"AllocationId":"eip-attached","Status":"Attached","InstanceId":"i-1","InstanceType":"EcsInstance"},
            {"AllocationId":"eip-detaching","Status":"Detaching"},
            {"AllocationId":"eip-named","Status":"Available","InstanceId":"ngw-1","InstanceType":"Nat"},
            {"AllocationId":"eip-locked","Status":"Available","LockReason":"financial","BusinessStatus":"FinancialLocked"},
            {"AllocationId":"eip-free","Status":"Available","InstanceId":"","LockReason":"","BusinessStatus":"Normal"}]}})");
        return json_answer(R"({"Result":{"LoadBalancers":[{"LoadBalancerId":"clb-active","Status":"Active"},
            {"LoadBalancerId":"clb-configuring","Status":"Configuring"},
            {"LoadBalancerId":"clb-locked","Status":"Inactive","LockReason":"financial","BusinessStatus":"FinancialLocked"},
            {"LoadBalancerId":"clb-managed","Status":"Inactive","BusinessStatus":"Normal","ServiceManaged":true},
            {"LoadBalancerId":"clb-free","Status":"Inactive","BusinessStatus":"Normal","ServiceManaged":false}]}})");
      },
      kDenied);
  auto scanner = volc.scanner();
  using V = std::vector<std::string>;
  auto ids = [](const std::vector<WastedResource>& found) {
    V out;
    for (const auto& f : found) out.push_back(f.id);
    return out;
  };
  EXPECT_EQ(ids(scanner.scan_instances().found), V{"i-free"});
  EXPECT_EQ(ids(scanner.scan_ebs().found), V{"v-free"});
  EXPECT_EQ(ids(scanner.scan_eips().found), V{"eip-free"});
  EXPECT_EQ(ids(scanner.scan_clb().found), V{"clb-free"});
}

// One resource per member the proof tables mark, beside the one truly unused resource.
TEST(VolcengineProof, ProtectedOverduePrepaidOrConfiguredResourcesAreNotAdvisedForDeletion) {
  testing::ProofRun ecs("tests/core/providers/volcengine/proof/volc_ecs_idle.proof.md");
  testing::ProofRun ebs("tests/core/providers/volcengine/proof/volc_ebs_orphan.proof.md");
  testing::ProofRun eip("tests/core/providers/volcengine/proof/volc_eip_unused.proof.md");
  testing::ProofRun clb("tests/core/providers/volcengine/proof/volc_clb_idle.proof.md");
  VolcFake volc;
  volc.fake.serve(
      [](const FakeRequest& r) {
        if (has(r, "DescribeInstances"))
          return json_answer(R"({"Result":{"Instances":[{"InstanceId":"i-stopping","Status":"STOPPING"},
            {"InstanceId":"i-protected","Status":"STOPPED","DeletionProtection":true},
            {"InstanceId":"i-prepaid","InstanceName":"p","Status":"STOPPED","InstanceChargeType":"PrePaid",
             "ExpiredAt":"2024-06-01T00:00:00+08:00"},
            {"InstanceId":"i-free","Status":"STOPPED","InstanceChargeType":"PostPaid","DeletionProtection":false}],
            "NextToken":""}})");
        if (has(r, "DescribeVolumes"))
          return json_answer(R"({"Result":{"Volumes":[{"VolumeId":"v-attaching","Status":"attaching"},
            {"VolumeId":"v-named","Status":"available","InstanceId":"i-2"},
            {"VolumeId":"v-protected","Status":"available","DeleteProtection":true},
            {"VolumeId":"v-overdue","Status":"available","OverdueTime":"2024-01-01T00:00:00+08:00"},
            {"VolumeId":"v-prepaid","Status":"available","BillingType":1,"PayType":"pre","Size":20},
            {"VolumeId":"v-pay-pre","Status":"available","PayType":"pre","Size":20},
            {"VolumeId":"v-free","Status":"available","BillingType":2,"PayType":"post","DeleteProtection":false,
             "Size":20}],"TotalCount":7,"PageNumber":1,"PageSize":20}})");
        if (has(r, "DescribeEipAddresses"))
          return json_answer(R"({"Result":{"EipAddresses":[{"AllocationId":"eip-detaching","Status":"Detaching"},
            {"AllocationId":"eip-named","Status":"Available","InstanceId":"ngw-1","InstanceType":"Nat"},
            {"AllocationId":"eip-locked","Status":"Available","LockReason":"security"},
            {"AllocationId":"eip-financial","Status":"Available","BusinessStatus":"FinancialLocked"},
            {"AllocationId":"eip-overdue","Status":"Available","OverdueTime":"2024-01-01T00:00:00+08:00"},
            {"AllocationId":"eip-prepaid","Status":"Available","BillingType":1,"ExpiredTime":"2024-09-01T00:00:00+08:00",
             "EipAddress":"198.51.100.9"},
            {"AllocationId":"eip-free","Status":"Available","BillingType":3,"BusinessStatus":"Normal","LockReason":""}],
            "TotalCount":7,"PageNumber":1,"PageSize":10}})");
        if (has(r, "DescribeLoadBalancerAttributes")) {
          if (has(r, "clb-listening"))
            return json_answer(
                R"({"Result":{"Listeners":[{"ListenerId":"lsn-1","ListenerName":"web"}],"ServerGroups":[]}})");
          if (has(r, "clb-grouped"))
            return json_answer(
                R"({"Result":{"Listeners":[],"ServerGroups":[{"ServerGroupId":"rsp-1","ServerGroupName":"g"}]}})");
          return json_answer(R"({"Result":{"Listeners":[],"ServerGroups":[]}})");
        }
        return json_answer(R"({"Result":{"LoadBalancers":[{"LoadBalancerId":"clb-active","Status":"Active"},
            {"LoadBalancerId":"clb-locked","Status":"Inactive","LockReason":"security"},
            {"LoadBalancerId":"clb-financial","Status":"Inactive","BusinessStatus":"FinancialLocked"},
            {"LoadBalancerId":"clb-overdue","Status":"Inactive","OverdueTime":"2024-01-01T00:00:00+08:00"},
            {"LoadBalancerId":"clb-managed","Status":"Inactive","ServiceManaged":true},
            {"LoadBalancerId":"clb-read-only","Status":"Inactive","ModificationProtectionStatus":"ConsoleProtection"},
            {"LoadBalancerId":"clb-prepaid","Status":"Inactive","LoadBalancerBillingType":1},
            {"LoadBalancerId":"clb-listening","Status":"Inactive"},
            {"LoadBalancerId":"clb-grouped","Status":"Inactive"},
            {"LoadBalancerId":"clb-free","Status":"Inactive","BusinessStatus":"Normal","ServiceManaged":false,
             "ModificationProtectionStatus":"NonProtection","LoadBalancerBillingType":2}],
            "TotalCount":10,"PageNumber":1,"PageSize":10}})");
      },
      kDenied);
  auto scanner = volc.scanner();
  const auto instances = scanner.scan_instances();
  ecs.judge(instances, {"i-stopping", "i-protected", "i-prepaid", "i-free"});
  EXPECT_EQ(instances.found[0].details, "Stopped Instance: p (prepaid until 2024-06-01T00:00:00+08:00)");
  ebs.judge(scanner.scan_ebs(),
            {"v-attaching", "v-named", "v-protected", "v-overdue", "v-prepaid", "v-pay-pre", "v-free"});
  eip.judge(scanner.scan_eips(),
            {"eip-detaching", "eip-named", "eip-locked", "eip-financial", "eip-overdue", "eip-prepaid", "eip-free"});
  const auto balancers = scanner.scan_clb();
  clb.judge(balancers, {"clb-active", "clb-locked", "clb-financial", "clb-overdue", "clb-managed", "clb-read-only",
                        "clb-prepaid", "clb-listening", "clb-grouped", "clb-free"});
  // What the code did before: an inactive balancer was advised for deletion whatever listeners and
  // server groups it still had, and whatever its term.
  std::vector<std::string> advice;
  for (const auto& f : balancers.found) advice.push_back(f.id + " " + f.action_type);
  EXPECT_EQ(advice, (std::vector<std::string>{"clb-read-only REVIEW", "clb-prepaid REVIEW", "clb-listening REVIEW",
                                              "clb-grouped REVIEW", "clb-free DELETE"}));
  EXPECT_TRUE(volc.fake.refusals().empty()) << volc.fake.refusals().front();
}

TEST(VolcengineScanner, AnAnswerWithoutItsListFailsTheCheck) {
  VolcFake volc;
  volc.fake.serve([](const FakeRequest&) { return json_answer(R"({"Result":{"TotalCount":0}})"); }, kDenied);
  try {
    volc.scanner().scan_ebs();
    FAIL() << "an answer without its list must fail the check";
  } catch (const net::Error& e) {
    EXPECT_STREQ(e.what(), "response error: Volcengine DescribeVolumes: the answer names no Result.Volumes list");
  }
}

TEST(VolcengineScanner, RefusalsFailTheCheckWithTheProvidersCode) {
  VolcFake volc;
  volc.fake.serve(
      [](const FakeRequest& r) {
        if (has(r, "DescribeVolumes"))
          return json_answer(R"({"ResponseMetadata":{"Error":{"Code":"InvalidAction","Message":"no"}},"Result":{}})");
        if (has(r, "DescribeEipAddresses")) return FakeResponse::text(200, "not json");
        return json_answer(R"({"Result":{"Instances":[]}})");
      },
      kDenied);
  try {
    volc.scanner("wrong").scan_instances();
    FAIL() << "a refused signature must fail the check";
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "SignatureDoesNotMatch");
  }
  EXPECT_THROW(volc.scanner().scan_ebs(), net::Error);
  EXPECT_THROW(volc.scanner().scan_eips(), net::Error);
  EXPECT_TRUE(volc.scanner().scan_instances().found.empty());
  // Nothing listens: a transport failure fails the check too.
  VolcengineSettings unreachable;
  unreachable.client = {volc.fake.client().extra_ca_file, {"::127.0.0.1:1"}};
  EXPECT_THROW(VolcengineScanner("a", "b", "cn-beijing", unreachable).scan_clb(), net::Error);
}

TEST(VolcengineTos, FallsBackToTheNativeEndpointAndJudgesEachBucket) {
  testing::FakeAws aws({.tls = true, .dns_names = {"tos-s3-cn-beijing.volces.com", "tos-cn-beijing.volces.com"}});
  auto host_of = [](const testing::FakeAwsCall& c) { return c.request.header("Host").value_or(""); };
  aws.on_s3("GET", "/", [&](const testing::FakeAwsCall& c) {
    if (host_of(c) == "tos-s3-cn-beijing.volces.com")
      return FakeResponse::text(403, testing::s3_error_xml("AccessDenied", "not here"), "application/xml");
    return FakeResponse::text(200, testing::s3_buckets_xml({"empty", "full", "managed", "unlisted", "gone"}),
                              "application/xml");
  });
  auto bucket = [&](std::string name, std::optional<std::int64_t> keys, std::function<FakeResponse()> lifecycle) {
    aws.on_s3("GET", "/" + name, [=](const testing::FakeAwsCall& c) {
      for (const auto& [k, v] : c.params) {
        if (k == "lifecycle") return lifecycle();
        if (k == "versions") return FakeResponse::text(200, testing::s3_versions_xml({}, {}), "application/xml");
        if (k == "uploads") return FakeResponse::text(200, testing::kNoUploads, "application/xml");
        if (k == "replication") return FakeResponse::text(404, testing::kNoReplication, "application/xml");
        if (k == "logging") return FakeResponse::text(200, testing::kNoLogging, "application/xml");
        if (k == "website")
          return FakeResponse::text(404,
                                    testing::s3_error_xml("NoSuchWebsiteConfiguration",
                                                          "The specified bucket does not have a website "
                                                          "configuration"),
                                    "application/xml");
      }
      if (name == "unlisted") return FakeResponse::text(500, testing::s3_error_xml("InternalError", "x"));
      return FakeResponse::text(200, testing::s3_objects_xml(keys, keys && *keys ? std::vector<std::string>{"k"}
                                                                                 : std::vector<std::string>{}));
    });
  };
  auto missing = [] { return FakeResponse::text(404, testing::s3_error_xml("NoSuchLifecycleConfiguration", "none")); };
  bucket("empty", 0, missing);
  bucket("full", 1, missing);
  bucket("managed", 1, [] { return FakeResponse::text(200, testing::s3_lifecycle_xml(1)); });
  bucket("unlisted", 1, missing);
  bucket("gone", 1, [] { return FakeResponse::text(404, testing::s3_error_xml("NoSuchBucket", "gone")); });

  VolcengineSettings settings;
  settings.client = {aws.server().ca_file().string(), {aws.server().connect_every_host()}};
  VolcengineScanner scanner(testing::kFakeAwsAccessKey, testing::kFakeAwsSecretKey, "cn-beijing", settings);
  const auto result = scanner.scan_tos();
  const auto& findings = result.found;
  using V = std::vector<std::string>;
  EXPECT_EQ(lines(findings), (V{"empty|TOS Bucket|Empty bucket (0 objects).",
                                "full|TOS Bucket|No lifecycle policy configured. Suggest archiving cold data.",
                                "unlisted|TOS Bucket|No lifecycle policy configured. Suggest archiving cold data."}));
  EXPECT_EQ(findings[0].region, "cn-beijing");
  // The bucket whose objects cannot be listed is unjudged for its emptiness; the bucket that went
  // away is unjudged, with the store's own reason.
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "unlisted objects");
  EXPECT_EQ(result.unjudged[0].reason, "HTTP 500 InternalError");
  EXPECT_EQ(result.unjudged[1].request, "gone lifecycle");
  EXPECT_NE(result.unjudged[1].reason.find("NoSuchBucket"), std::string::npos) << result.unjudged[1].reason;
  EXPECT_TRUE(aws.signature_failures().empty());
  // After the first endpoint refused the listing, every request went to the second.
  auto calls = aws.calls();
  for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_EQ(host_of(calls[i]), "tos-cn-beijing.volces.com");
  // Objects, versions, uploads, the website, its replication and logging, and no lifecycle
  // request, for an empty bucket.
  EXPECT_EQ(aws.calls("GET /empty").size(), 6u);

  // Both endpoints refusing fails the check with the last refusal.
  aws.on_s3("GET", "/", [](const testing::FakeAwsCall&) {
    return FakeResponse::text(403, testing::s3_error_xml("AccessDenied", "no"), "application/xml");
  });
  try {
    scanner.scan_tos();
    FAIL() << "a refused listing must fail the check";
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "AccessDenied");
  }
}

// What the code did before: a bucket made the day before the scan was advised for deletion.
TEST(VolcengineProof, EveryBucketMemberThatShowsUseKeepsDeleteAway) {
  testing::ProofRun proof("tests/core/providers/volcengine/proof/volc_tos_unused.proof.md");
  testing::FakeAws aws({.tls = true, .dns_names = {"tos-s3-cn-beijing.volces.com"}});
  testing::AnswersByQuery answers;
  auto fixture = testing::script_bucket_proof_by_query(answers, "list-type=2&max-keys=1");
  // Made a day before the scan, within its 30-day look-back.
  const std::string yesterday = net::format_iso8601(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() -
      86'400);
  std::string listing =
      testing::bucket_listing_xml("<ListAllMyBucketsResult><Owner><ID>o</ID></Owner>", fixture.buckets,
                                  "<CreationDate>2024-01-01T00:00:00.000Z</CreationDate>");
  listing.insert(listing.find("</Buckets>"),
                 "<Bucket><Name>recent</Name><CreationDate>" + yesterday + "</CreationDate></Bucket>");
  fixture.fed.push_back("recent");
  answers["recent"];
  aws.on_s3("GET", "/",
            [&](const testing::FakeAwsCall&) { return FakeResponse::text(200, listing, "application/xml"); });
  for (const auto& [bucket, by_query] : answers)
    aws.on_s3("GET", "/" + bucket, [by_query](const testing::FakeAwsCall& c) {
      auto it = by_query.find(c.request.query);
      if (it != by_query.end()) return FakeResponse::text(it->second.second, it->second.first, "application/xml");
      if (c.request.query == "replication") return FakeResponse::text(404, testing::kNoReplication, "application/xml");
      if (c.request.query == "logging") return FakeResponse::text(200, testing::kNoLogging, "application/xml");
      return FakeResponse::text(404, testing::s3_error_xml("NoSuchKey", "no"), "application/xml");
    });
  VolcengineSettings settings;
  settings.client = {aws.server().ca_file().string(), {aws.server().connect_every_host()}};
  settings.lookback_days = 30;
  VolcengineScanner scanner(testing::kFakeAwsAccessKey, testing::kFakeAwsSecretKey, "cn-beijing", settings);
  const auto result = scanner.scan_tos();
  EXPECT_TRUE(result.unjudged.empty()) << result.unjudged.front().request << ": " << result.unjudged.front().reason;
  proof.judge(result, fixture.fed);
  EXPECT_TRUE(aws.signature_failures().empty());
  // Of the bucket left alone only what it names is asked.
  EXPECT_EQ(aws.calls("GET /recent").size(), 2u);
}

TEST(VolcengineTos, ReadsWhatBoto3MadeOnMotoServer) {
  using namespace std::chrono_literals;
  if (!testing::python_has_modules("moto, boto3")) GTEST_SKIP() << "skipped: moto or boto3 is not installed";
  const int port = testing::free_loopback_port();
  testing::BackgroundProcess server({"moto_server", "-H", "127.0.0.1", "-p", std::to_string(port)});
  if (!server.started()) GTEST_SKIP() << "skipped: moto_server cannot be started";
  ASSERT_TRUE(testing::wait_for_port(port, 120s));
  const std::string endpoint = "http://127.0.0.1:" + std::to_string(port);
  auto fixture =
      testing::run_program({"python3", std::string(VEYDRIN_S3_TEST_DIR) + "/moto_store_fixture.py", endpoint});
  ASSERT_EQ(fixture.exit_code, 0) << fixture.err;

  VolcengineSettings settings;
  settings.tos_endpoints = {"http://127.0.0.1:1", endpoint};  // the first refuses to connect
  VolcengineScanner scanner("testing", "testing", "us-east-1", settings);
  using V = std::vector<std::string>;
  // The versioned bucket's only object is deleted: it lists no key, but its versions remain.
  EXPECT_EQ(lines(scanner.scan_tos().found),
            (V{"empty-bucket|TOS Bucket|Empty bucket (0 objects).",
               "uploads|TOS Bucket|No lifecycle policy configured. Suggest archiving cold data.",
               "versioned|TOS Bucket|No lifecycle policy configured. Suggest archiving cold data."}));
}

}  // namespace
}  // namespace veydrin::volcengine
