// The Alibaba Cloud scanner: its two signatures against the published example and the
// independent verifier, and each check's cases against the fake cloud.
// Follows Alibaba Cloud's SDK request models (Slb 2014-05-15, Rds 2014-08-15, Ecs 2014-05-26, Vpc 2016-04-28)
// and the OSS API reference.
#include "core/providers/alibaba/alibaba_scanner.h"

#include "core/json/value.h"
#include "tests/core/providers/shared/bucket_proof_fixture.h"
#include "tests/core/providers/shared/signed_api_fixture.h"
#include "tests/support/proof_table.h"

namespace veydrin::alibaba {
namespace {

// The value of one query parameter of a fake request, "" when it is not sent.
std::string param(const testing::FakeRequest& r, std::string_view name) {
  const std::string key = std::string(name) + "=";
  for (std::size_t start = 0; start < r.query.size();) {
    auto end = std::min(r.query.find('&', start), r.query.size());
    if (r.query.compare(start, key.size(), key) == 0)
      return r.query.substr(start + key.size(), end - start - key.size());
    start = end + 1;
  }
  return {};
}

using testing::FakeCloud;
using testing::FakeResponse;
using testing::SignedCloud;

struct Cloud {
  SignedCloud fake{FakeCloud::alibaba, "cn-hangzhou", {"cn-beijing"}};
  std::int64_t lookback_days = 0;

  AlibabaScanner scanner(std::string secret = "", net::sign::SigningSeams seams = SignedCloud::fixed_seams()) {
    AlibabaSettings settings;
    settings.client = fake.client();
    settings.lookback_days = lookback_days;
    settings.seams = std::move(seams);
    settings.limits.total = std::chrono::seconds(10);
    return AlibabaScanner(fake.keys().key_id, secret.empty() ? fake.keys().secret : secret, "cn-hangzhou", settings);
  }
};

TEST(AlibabaSignature, MatchesThePublishedRpcExample) {
  RpcParams params = {{"Format", "XML"},
                      {"AccessKeyId", "testid"},
                      {"Action", "DescribeRegions"},
                      {"SignatureMethod", "HMAC-SHA1"},
                      {"SignatureNonce", "3ee8c1b8-83d3-44af-a94f-4e0ad82fd6cf"},
                      {"SignatureVersion", "1.0"},
                      {"Timestamp", "2016-02-23T12:46:24Z"},
                      {"Version", "2014-05-26"}};
  EXPECT_EQ(rpc_string_to_sign(params),
            "GET&%2F&AccessKeyId%3Dtestid%26Action%3DDescribeRegions%26Format%3DXML%26SignatureMethod%3DHMAC-SHA1%26"
            "SignatureNonce%3D3ee8c1b8-83d3-44af-a94f-4e0ad82fd6cf%26SignatureVersion%3D1.0%26Timestamp%3D2016-02-"
            "23T12%253A46%253A24Z%26Version%3D2014-05-26");
  EXPECT_EQ(sign_rpc("testsecret", params), "OLeaidS1JvxuMvnyHOwuJ+uX5qY=");
}

TEST(AlibabaSignature, EncodesValuesOnceInTheUrlAndTwiceInTheStringToSign) {
  EXPECT_EQ(rpc_string_to_sign({{"Name", "a b*~"}, {"PageNumber", "1"}, {"Action", "X"}}),
            "GET&%2F&Action%3DX%26Name%3Da%2520b%252A~%26PageNumber%3D1");
  Cloud cloud;
  cloud.fake.json("DescribeEipAddresses", R"({"EipAddresses":{"EipAddress":[]}})");
  cloud.scanner().scan_eips();
  auto request = cloud.fake.server().requests().at(0);
  EXPECT_EQ(request.query.substr(0, request.query.find("&Signature=")),
            "Format=JSON&Version=2016-04-28&AccessKeyId=test-key-id&SignatureMethod=HMAC-SHA1&Timestamp=2024-01-"
            "02T03%3A04%3A05Z&SignatureVersion=1.0&SignatureNonce=nonce-1&Action=DescribeEipAddresses&RegionId=cn-"
            "hangzhou&Status=Available&PageSize=100&PageNumber=1");
  // The signature's "+", "/" and "=" travel encoded; nothing follows it.
  auto signature = request.query.substr(request.query.find("&Signature=") + 11);
  EXPECT_EQ(signature.find_first_of("+/="), std::string::npos);
  EXPECT_TRUE(signature.ends_with("%3D"));
}

TEST(AlibabaSignature, TwoCallsInOneSecondDifferByTheirNonce) {
  Cloud cloud;
  cloud.fake.json("DescribeEipAddresses", R"({"EipAddresses":{"EipAddress":[]}})");
  int n = 0;
  cloud.scanner("", {.clock = [] { return testing::kFixedNow; }, .nonce = [&] { return std::to_string(++n); }})
      .scan_eips();
  cloud.scanner("", {.clock = [] { return testing::kFixedNow; }, .nonce = [&] { return std::to_string(++n); }})
      .scan_eips();
  auto requests = cloud.fake.server().requests();
  EXPECT_NE(requests[0].query, requests[1].query);
}

TEST(AlibabaErrors, ARefusalFailsTheCheckWithTheCloudsCodeAndNoSignature) {
  Cloud cloud;
  cloud.fake.json("DescribeDisks", R"({"Code":"Forbidden.RAM","Message":"User not authorized"})");
  auto text = testing::failure_of([&] { return cloud.scanner().scan_disks(); });
  EXPECT_EQ(text, "service error: Alibaba DescribeDisks failed: Forbidden.RAM: User not authorized");
  // A wrong secret is refused by the verifier: the signature is really checked.
  text = testing::failure_of([&] { return cloud.scanner("wrong").scan_eips(); });
  EXPECT_NE(text.find("(403): SignatureDoesNotMatch"), std::string::npos) << text;
  EXPECT_EQ(text.find("Signature="), std::string::npos);
  EXPECT_EQ(text.find("test-secret"), std::string::npos);
  // An HTML page is no answer.
  cloud.fake.on("DescribeSnapshots", FakeResponse::text(200, "<html></html>", "text/html"));
  EXPECT_NE(testing::failure_of([&] { return cloud.scanner().scan_snapshots().found; }).find("not JSON"),
            std::string::npos);
}

TEST(AlibabaDisks, PricesBySizeAndCategory) {
  Cloud cloud;
  cloud.fake.json("DescribeDisks", R"({"Disks":{"Disk":[
      {"DiskId":"d-1","Size":40,"Category":"cloud_ssd","Status":"Available"},
      {"DiskId":"d-2","Size":40.5,"Status":"Available"},
      {"Category":"cloud_essd","Status":"Available"}]}})");
  auto found = cloud.scanner().scan_disks().found;
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0], (WastedResource{"d-1", "Alibaba", "cn-hangzhou", "ECS Disk", "Orphaned 40GB (cloud_ssd)",
                                      40 * 0.14, "DELETE"}));
  EXPECT_EQ(found[1].details, "Orphaned 40.5GB (cloud_efficiency)");
  EXPECT_DOUBLE_EQ(found[1].estimated_monthly_cost, 40.5 * 0.05);
  EXPECT_EQ(found[2].id, "unknown");
  EXPECT_EQ(found[2].details, "Orphaned 0GB (cloud_essd)");
}

TEST(AlibabaEips, AnAddressWithoutIpEndsItsText) {
  Cloud cloud;
  cloud.fake.json("DescribeEipAddresses",
                  R"({"EipAddresses":{"EipAddress":[{"AllocationId":"eip-1","Status":"Available"}]}})");
  auto found = cloud.scanner().scan_eips().found;
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].details, "Unattached IP: ");
  EXPECT_EQ(found[0].estimated_monthly_cost, 2.5);
}

TEST(AlibabaSnapshots, OnlyThoseStrictlyOlderThan180Days) {
  Cloud cloud;
  auto at = [](std::int64_t seconds) { return net::format_iso8601(seconds); };
  const std::int64_t limit = testing::kFixedNow - 15'552'000;
  cloud.fake.json("DescribeSnapshots", R"({"Snapshots":{"Snapshot":[
      {"SnapshotId":"at-limit","Status":"accomplished","Usage":"none","CreationTime":")" +
                                           at(limit) + R"("},
      {"SnapshotId":"older","Status":"accomplished","Usage":"none","CreationTime":")" +
                                           at(limit - 1) +
                                           R"(","SnapshotType":"auto","SnapshotName":"n","SourceDiskSize":"50"},
      {"SnapshotId":"number-size","Status":"accomplished","Usage":"none","CreationTime":")" +
                                           at(limit - 1) + R"(","SourceDiskSize":50},
      {"SnapshotId":"no-time"}]}})");
  auto found = cloud.scanner().scan_snapshots().found;
  EXPECT_EQ(testing::ids_of(found), (std::vector<std::string>{"older", "number-size"}));
  EXPECT_EQ(found[0].details, "Old auto Snapshot (>180 days). Name: n");
  EXPECT_DOUBLE_EQ(found[0].estimated_monthly_cost, 2.0);
  EXPECT_EQ(found[1].estimated_monthly_cost, 0.0);
}

TEST(AlibabaSlb, WalksPagesAndJudgesCountsAndStatus) {
  Cloud cloud;
  auto page = [](const std::string& body) {
    return [body](const testing::FakeRequest&) { return testing::json_answer(body); };
  };
  int pages = 0;
  cloud.fake.on("DescribeLoadBalancers", [&](const testing::FakeRequest& r) {
    ++pages;
    if (r.query.find("PageNumber=1&") != std::string::npos || r.query.ends_with("PageNumber=1"))
      return testing::json_answer(R"({"TotalCount":250,"PageSize":100,"LoadBalancers":{"LoadBalancer":[
        {"LoadBalancerId":"lb-full","LoadBalancerStatus":"active","ListenerPorts":{"ListenerPort":[80]},"BackendServers":{"BackendServer":[{}]}},
        {"LoadBalancerId":"lb-stopped","LoadBalancerStatus":"Stopped","ListenerPorts":{"ListenerPort":[80]},"BackendServers":{"BackendServer":[{}]}},
        {"LoadBalancerId":"lb-nobackend","LoadBalancerName":"web","LoadBalancerStatus":"AcTive","ListenerPorts":{"ListenerPort":[80]}},
        {"LoadBalancerId":"lb-refused","LoadBalancerStatus":"active"},
        {"LoadBalancerName":"no-id"}]}})");
    if (r.query.find("PageNumber=2") != std::string::npos)
      return testing::json_answer(
          R"({"TotalCount":250,"LoadBalancers":{"LoadBalancer":[{"LoadBalancerId":"lb-2","LoadBalancerStatus":"inactive"}]}})");
    return testing::json_answer(R"({"TotalCount":250,"LoadBalancers":{"LoadBalancer":[]}})");
  });
  cloud.fake.on("DescribeLoadBalancerAttribute", [](const testing::FakeRequest& r) {
    if (r.query.find("lb-refused") != std::string::npos)
      return testing::json_answer(R"({"Code":"Forbidden","Message":"no"})", 403);
    return testing::json_answer(R"({"LoadBalancerId":"x","BackendServers":{"BackendServer":[]},"RequestId":"r"})");
  });
  cloud.fake.json("DescribeVServerGroups", R"({"VServerGroups":{"VServerGroup":[]},"RequestId":"r"})");
  cloud.fake.json("DescribeMasterSlaveServerGroups",
                  R"({"MasterSlaveServerGroups":{"MasterSlaveServerGroup":[]},"RequestId":"r"})");
  (void)page;
  const auto result = cloud.scanner().scan_slb();
  const auto& found = result.found;
  EXPECT_EQ(testing::ids_of(found), (std::vector<std::string>{"lb-stopped", "lb-nobackend", "lb-2"}));
  EXPECT_EQ(found[1].details, "Idle Load Balancer: web (status=active, listeners=1, backends=0)");
  EXPECT_EQ(pages, 3);
  // Only balancers missing a count were asked about; the refused one is unknown, not idle.
  auto routes = cloud.fake.routes();
  EXPECT_EQ(std::count(routes.begin(), routes.end(), "DescribeLoadBalancerAttribute"), 3);
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "lb-refused listeners and backends");
  EXPECT_NE(result.unjudged[0].reason.find("Forbidden"), std::string::npos) << result.unjudged[0].reason;
}

TEST(AlibabaSlb, BackendsOfServerGroupsServeTraffic) {
  // DescribeLoadBalancerAttribute names the default group's BackendServers only; DescribeVServerGroups
  // lists each VServer group (its ServerCount only when enabled by ticket, so never read), whose
  // DescribeVServerGroupAttribute lists its BackendServers; DescribeMasterSlaveServerGroups each
  // primary/secondary group (two servers, no count).
  Cloud cloud;
  cloud.fake.json("DescribeLoadBalancers", R"({"TotalCount":4,"PageSize":100,"LoadBalancers":{"LoadBalancer":[
      {"LoadBalancerId":"lb-primary-secondary","LoadBalancerStatus":"active"},
      {"LoadBalancerId":"lb-grouped","LoadBalancerStatus":"active"},
      {"LoadBalancerId":"lb-empty-groups","LoadBalancerStatus":"active"},
      {"LoadBalancerId":"lb-groups-refused","LoadBalancerStatus":"active"}]}})");
  cloud.fake.json(
      "DescribeLoadBalancerAttribute",
      R"({"ListenerPortsAndProtocol":{"ListenerPortAndProtocol":[{"ListenerPort":80,"ListenerProtocol":"http"}]},)"
      R"("BackendServers":{"BackendServer":[]},"RequestId":"r"})");
  cloud.fake.on("DescribeVServerGroups", [](const testing::FakeRequest& r) {
    if (r.query.find("lb-grouped") != std::string::npos)
      return testing::json_answer(R"({"VServerGroups":{"VServerGroup":[{"VServerGroupId":"rsp-1",)"
                                  R"("VServerGroupName":"web","AssociatedObjects":{}}]},"RequestId":"r"})");
    if (r.query.find("lb-empty-groups") != std::string::npos)
      return testing::json_answer(
          R"({"VServerGroups":{"VServerGroup":[{"VServerGroupId":"rsp-2","ServerCount":3}]},"RequestId":"r"})");
    if (r.query.find("lb-primary-secondary") != std::string::npos)
      return testing::json_answer(R"({"VServerGroups":{"VServerGroup":[]},"RequestId":"r"})");
    return testing::json_answer(R"({"Code":"Forbidden.RAM","Message":"denied","RequestId":"r"})", 403);
  });
  // What the code did before: a group's ServerCount (3 here, though the group lists no server)
  // stood for its backends.
  cloud.fake.on("DescribeVServerGroupAttribute", [](const testing::FakeRequest& r) {
    if (r.query.find("rsp-1") != std::string::npos)
      return testing::json_answer(R"({"VServerGroupId":"rsp-1","BackendServers":{"BackendServer":[)"
                                  R"({"ServerId":"i-1","Port":80,"Weight":100,"Type":"ecs"},)"
                                  R"({"ServerId":"i-2","Port":80,"Weight":100,"Type":"ecs"}]},"RequestId":"r"})");
    return testing::json_answer(R"({"VServerGroupId":"rsp-2","BackendServers":{"BackendServer":[]},"RequestId":"r"})");
  });
  cloud.fake.on("DescribeMasterSlaveServerGroups", [](const testing::FakeRequest& r) {
    if (r.query.find("lb-primary-secondary") != std::string::npos)
      return testing::json_answer(
          R"({"MasterSlaveServerGroups":{"MasterSlaveServerGroup":[{"MasterSlaveServerGroupId":)"
          R"("rsp-ms","MasterSlaveServerGroupName":"ha","AssociatedObjects":{}}]},"RequestId":"r"})");
    return testing::json_answer(R"({"MasterSlaveServerGroups":{"MasterSlaveServerGroup":[]},"RequestId":"r"})");
  });
  const auto result = cloud.scanner().scan_slb();
  EXPECT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"lb-empty-groups"}));
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "lb-groups-refused server groups");
}

TEST(AlibabaSlb, PagingStopsWithoutATotalAndFailsOnALaterRefusal) {
  Cloud cloud;
  cloud.fake.json(
      "DescribeLoadBalancers",
      R"({"LoadBalancers":{"LoadBalancer":[{"LoadBalancerId":"a","LoadBalancerStatus":"stopped","ListenerPorts":{"ListenerPort":[1]},"BackendServers":{"BackendServer":[1]}}]}})");
  EXPECT_EQ(cloud.scanner().scan_slb().found.size(), 1u);
  EXPECT_EQ(cloud.fake.server().request_count(), 1u);

  cloud.fake.on("DescribeDBInstances", [](const testing::FakeRequest& r) {
    if (r.query.find("PageNumber=2") != std::string::npos)
      return testing::json_answer(R"({"Code":"Throttling","Message":"slow down"})", 400);
    return testing::json_answer(
        R"({"TotalRecordCount":150,"PageRecordCount":100,"Items":{"DBInstance":[{"DBInstanceId":"x","DBInstanceStatus":"Stopped"}]}})");
  });
  EXPECT_EQ(testing::failure_of([&] { return cloud.scanner().scan_rds().found; }),
            "service error: Alibaba DescribeDBInstances failed (400): Throttling: slow down");
}

TEST(AlibabaRds, EstimatesByStorageAndTheClassFactorOrder) {
  struct Case {
    const char* instance;
    double expected;
  } cases[] = {
      {R"({"DBInstanceStorage":"500","DBInstanceClass":"rds.mysql.4xlarge"})", 375.0},
      {R"({"DBInstanceClass":"rds.mysql.large"})", 20.0},
      {R"({"DBInstanceStorage":100,"DBInstanceClass":"x.12XLARGE"})", 50.0},
      {R"({"DBInstanceStorage":"100","DBInstanceClass":"x.16xlarge"})", 37.5},
      {R"({"DBInstanceStorage":"100","DBInstanceClass":"x.8xlarge"})", 100.0},
      {R"({"DBInstanceStorage":"5"})", 20.0},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(estimate_rds_monthly_cost(json::parse(c.instance)), c.expected) << c.instance;
}

TEST(AlibabaRds, PerformanceSumReadsTextValuesOnly) {
  EXPECT_EQ(
      parse_rds_performance_sum(json::parse(
          R"({"PerformanceKeys":{"PerformanceKey":[{"Values":{"PerformanceValue":[{"Value":"0.25"},{"Value":"0.5"},{"Value":1}]}}]}})")),
      0.75);
  // A key of several figures ("recv_k&sent_k") joins them with '&'.
  EXPECT_EQ(
      parse_rds_performance_sum(json::parse(
          R"({"PerformanceKeys":{"PerformanceKey":[{"Key":"MySQL_NetworkTraffic","ValueFormat":"recv_k&sent_k",)"
          R"("Values":{"PerformanceValue":[{"Value":"1.5&2","Date":"2024-01-01T00:00:00Z"},{"Value":"0&0.5"}]}}]}})")),
      4.0);
  EXPECT_FALSE(parse_rds_performance_sum(json::parse(
      R"({"PerformanceKeys":{"PerformanceKey":[{"Values":{"PerformanceValue":[{"Value":"1&x"},{"Value":"&"}]}}]}})")));
  EXPECT_TRUE(is_settled_stop_rds_status("stopped"));
  EXPECT_TRUE(is_settled_stop_rds_status("locking"));
  EXPECT_FALSE(is_settled_stop_rds_status("inspecting"));
}

TEST(AlibabaRds, OneFindingPerInstanceByTheFirstRuleThatFires) {
  Cloud cloud;
  cloud.fake.json("DescribeDBInstances", R"({"Items":{"DBInstance":[
      {"DBInstanceId":"quiet","DBInstanceStatus":"Running","DBInstanceDescription":"q"},
      {"DBInstanceId":"busy","DBInstanceStatus":"Running"},
      {"DBInstanceId":"locked-quiet","DBInstanceStatus":"Running","LockMode":"LockByExpiration"},
      {"DBInstanceId":"locked-refused","DBInstanceStatus":"Running","LockMode":"LockByExpiration"},
      {"DBInstanceId":"stopped","DBInstanceStatus":"Stopped"},
      {"DBInstanceId":"rebooting","DBInstanceStatus":"Rebooting"},
      {"DBInstanceId":"class-changing","DBInstanceStatus":"DBInstanceClassChanging"},
      {"DBInstanceId":"guard-switching","DBInstanceStatus":"GuardSwitching"},
      {"DBInstanceId":"importing","DBInstanceStatus":"Importing"},
      {"DBInstanceId":"deleting","DBInstanceStatus":"Deleting"},
      {"DBInstanceId":"transing","DBInstanceStatus":"TRANSING"},
      {"DBInstanceId":"cloning","DBInstanceStatus":"INS_CLONING"},
      {"DBInstanceId":"locking","DBInstanceStatus":"Locking"},
      {"DBInstanceId":"inspecting","DBInstanceStatus":"Inspecting"}]}})");
  cloud.fake.on("DescribeDBInstancePerformance", [](const testing::FakeRequest& r) {
    auto value = [](const char* v) {
      return testing::json_answer(
          std::string(R"({"PerformanceKeys":{"PerformanceKey":[{"Values":{"PerformanceValue":[{"Value":")") + v +
          R"("}]}}]}})");
    };
    if (r.query.find("locked-refused") != std::string::npos)
      return testing::json_answer(R"({"Code":"Forbidden"})", 403);
    if (r.query.find("busy") != std::string::npos) return value("1.0");
    if (r.query.find("MySQL") != std::string::npos) return testing::json_answer(R"({"Code":"InvalidKey"})", 400);
    return value(r.query.find("quiet") != std::string::npos ? "0.5" : "0");
  });
  const auto result = cloud.scanner().scan_rds();
  const auto& found = result.found;
  // Passing states of the instance state table are left alone; so is a state it does not name.
  EXPECT_EQ(testing::ids_of(found),
            (std::vector<std::string>{"quiet", "locked-quiet", "locked-refused", "stopped", "locking"}));
  EXPECT_EQ(found[0].details, "Running DB with near-zero performance signal over 7d: q");
  EXPECT_EQ(found[1].details, "Running DB with near-zero performance signal over 7d: Unnamed");
  EXPECT_EQ(found[2].details, "Locked by expiration: Unnamed");
  EXPECT_EQ(found[3].details, "Non-running DB instance: Unnamed (status=stopped)");
  EXPECT_EQ(found[3].action_type, "REVIEW");
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "locked-refused performance");
  // The window is the last 7 days to the minute.
  auto perf = cloud.fake.server().requests().at(1);
  EXPECT_NE(perf.query.find("StartTime=2023-12-26T03%3A04Z&EndTime=2024-01-02T03%3A04Z"), std::string::npos)
      << perf.query;
}

// The one-object listing, the versions and the uploads of a bucket at `host` (ListObjectsV2,
// ListObjectVersions, ListMultipartUploads), each listing nothing unless given.
void script_listings(Cloud& cloud, const std::string& host, const char* objects = testing::kNoObjects) {
  cloud.fake.xml(host + " /?list-type=2&max-keys=1", objects);
  cloud.fake.xml(host + " /?versions&max-keys=1", testing::kNoVersions);
  cloud.fake.xml(host + " /?uploads&max-uploads=1", testing::kNoUploads);
}

// A ListBuckets entry as OSS writes it.
std::string listed_bucket(const std::string& name, const std::string& location = "oss-cn-hangzhou",
                          const std::string& created = "2023-06-01T00:00:00.000Z") {
  return "<Bucket><Name>" + name + "</Name><Location>" + location + "</Location><CreationDate>" + created +
         "</CreationDate><StorageClass>Standard</StorageClass></Bucket>";
}

TEST(AlibabaOss, JudgesEachBucketAtItsOwnLocationHost) {
  Cloud cloud;
  const std::string gib = "1073741824";
  cloud.fake.xml("oss-cn-hangzhou.aliyuncs.com /",
                 "<ListAllMyBucketsResult><Buckets>" + listed_bucket("empty", "oss-cn-beijing") +
                     listed_bucket("one-gib") + listed_bucket("big") + listed_bucket("ruled") +
                     listed_bucket("denied") + listed_bucket("Evil.example:1") + "</Buckets></ListAllMyBucketsResult>");
  script_listings(cloud, "empty.oss-cn-beijing.aliyuncs.com");
  for (const char* full : {"one-gib", "big", "ruled", "denied"})
    script_listings(cloud, std::string(full) + ".oss-cn-hangzhou.aliyuncs.com", testing::kOneObject);
  auto stat = [](const std::string& count, const std::string& size) {
    // GetBucketStat: Storage (bytes) and ObjectCount among the bucket's other statistics.
    return "<BucketStat><Storage>" + size + "</Storage><ObjectCount>" + count +
           "</ObjectCount><MultipartUploadCount>0</MultipartUploadCount><LiveChannelCount>0</LiveChannelCount>"
           "<LastModifiedTime>1643341269</LastModifiedTime><StandardStorage>" +
           size + "</StandardStorage><StandardObjectCount>" + count + "</StandardObjectCount></BucketStat>";
  };
  cloud.fake.xml("empty.oss-cn-beijing.aliyuncs.com /?stat", stat("0", "0"));
  cloud.fake.xml("one-gib.oss-cn-hangzhou.aliyuncs.com /?stat", stat("3", gib));
  cloud.fake.xml("big.oss-cn-hangzhou.aliyuncs.com /?stat", stat("3", "1073741825"));
  cloud.fake.xml("big.oss-cn-hangzhou.aliyuncs.com /?lifecycle", "<Error><Code>NoSuchLifecycle</Code></Error>", 404);
  cloud.fake.xml("ruled.oss-cn-hangzhou.aliyuncs.com /?stat", stat("3", "5000000000"));
  cloud.fake.xml("ruled.oss-cn-hangzhou.aliyuncs.com /?lifecycle", "<LifecycleConfiguration/>");
  cloud.fake.xml("denied.oss-cn-hangzhou.aliyuncs.com /?stat", stat("3", "5000000000"));
  cloud.fake.xml("denied.oss-cn-hangzhou.aliyuncs.com /?lifecycle",
                 "<Error><Code>AccessDenied</Code><Message>m</Message></Error>", 403);
  const auto result = cloud.scanner().scan_oss_buckets();
  const auto& found = result.found;
  ASSERT_EQ(testing::ids_of(found), (std::vector<std::string>{"empty", "big"}));
  EXPECT_EQ(found[0], (WastedResource{"empty", "Alibaba", "oss-cn-beijing", "OSS Bucket", "Empty Bucket (0 Objects).",
                                      0.0, "DELETE"}));
  EXPECT_EQ(found[1].details, "Bucket (1.0 GB) has NO Lifecycle Policy. Suggest auto-archiving cold data.");
  EXPECT_EQ(found[1].action_type, "ARCHIVE");
  auto routes = cloud.fake.routes();
  EXPECT_EQ(std::count(routes.begin(), routes.end(), "empty.oss-cn-beijing.aliyuncs.com /?lifecycle"), 0);
  EXPECT_EQ(std::count(routes.begin(), routes.end(), "one-gib.oss-cn-hangzhou.aliyuncs.com /?lifecycle"), 0);
  // A refused lifecycle says nothing of the rules; a name that cannot be a host label is skipped.
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "denied lifecycle");
  EXPECT_NE(result.unjudged[0].reason.find("AccessDenied"), std::string::npos) << result.unjudged[0].reason;
  EXPECT_EQ(result.unjudged[1].request, "bucket skipped");
}

TEST(AlibabaOss, AListingThatCannotBeReadFailsTheCheck) {
  Cloud cloud;
  cloud.fake.xml("oss-cn-hangzhou.aliyuncs.com /", "<R><Buckets><Bucket><Name>a</Name></Bucket></Buckets></R>");
  EXPECT_NE(testing::failure_of([&] { return cloud.scanner().scan_oss_buckets().found; }).find("Location"),
            std::string::npos);
  cloud.fake.xml("oss-cn-hangzhou.aliyuncs.com /", "<Error><Code>AccessDenied</Code><Message>m</Message></Error>", 403);
  EXPECT_NE(testing::failure_of([&] { return cloud.scanner().scan_oss_buckets().found; }).find("AccessDenied"),
            std::string::npos);
  // The whole scan still returns what the other checks found, in order.
  cloud.fake.json("DescribeEipAddresses",
                  R"({"EipAddresses":{"EipAddress":[{"AllocationId":"e","Status":"Available"}]}})");
  cloud.fake.json("DescribeSnapshots", R"({"Snapshots":{"Snapshot":[{"SnapshotId":"s","Status":"accomplished",)"
                                       R"("Usage":"none","CreationTime":"2020-01-01T00:00:00Z"}]}})");
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan()), (std::vector<std::string>{"e", "s"}));
}

// One resource per member and state the ECS models name for use or passage; only the truly unused
// one of each list is advised for deletion.
TEST(AlibabaInUse, DisksAndAddressesThatNameAnythingAreKept) {
  Cloud cloud;
  cloud.fake.json("DescribeDisks", R"({"TotalCount":9,"PageSize":100,"Disks":{"Disk":[
      {"DiskId":"d-in-use","Status":"In_use","InstanceId":"i-1"},
      {"DiskId":"d-attaching","Status":"Attaching"},{"DiskId":"d-detaching","Status":"Detaching"},
      {"DiskId":"d-creating","Status":"Creating"},{"DiskId":"d-reiniting","Status":"ReIniting"},
      {"DiskId":"d-instance","Status":"Available","InstanceId":"i-2"},
      {"DiskId":"d-shared","Status":"Available","MultiAttach":"Enabled",
       "Attachments":{"Attachment":[{"InstanceId":"i-3","Device":"/dev/xvdb"}]}},
      {"DiskId":"d-mounted","Status":"Available","MountInstances":{"MountInstance":[{"InstanceId":"i-4"}]}},
      {"DiskId":"d-locked","Status":"Available","OperationLocks":{"OperationLock":[{"LockReason":"financial"}]}},
      {"DiskId":"d-free","Status":"Available","Size":20,"InstanceId":"","Attachments":{"Attachment":[]},
       "OperationLocks":{"OperationLock":[]}}]}})");
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan_disks().found), std::vector<std::string>{"d-free"});
  cloud.fake.json("DescribeEipAddresses", R"({"TotalCount":5,"PageSize":100,"EipAddresses":{"EipAddress":[
      {"AllocationId":"e-in-use","Status":"InUse","InstanceId":"i-1","InstanceType":"EcsInstance"},
      {"AllocationId":"e-associating","Status":"Associating"},{"AllocationId":"e-releasing","Status":"Releasing"},
      {"AllocationId":"e-instance","Status":"Available","InstanceId":"ngw-1","InstanceType":"Nat"},
      {"AllocationId":"e-locked","Status":"Available","OperationLocks":{"LockReason":[{"LockReason":"financial"}]}},
      {"AllocationId":"e-free","Status":"Available","InstanceId":"","IpAddress":"203.0.113.5"}]}})");
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan_eips().found), std::vector<std::string>{"e-free"});
}

// What the code did before: every old snapshot was advised for deletion, an image's included.
TEST(AlibabaInUse, SnapshotsThatBackImagesOrDisksAreNotAdvisedForDeletion) {
  Cloud cloud;
  cloud.fake.json("DescribeSnapshots", R"({"TotalCount":7,"PageSize":100,"Snapshots":{"Snapshot":[
      {"SnapshotId":"s-image","Status":"accomplished","Usage":"image","CreationTime":"2020-01-01T00:00:00Z"},
      {"SnapshotId":"s-image-disk","Status":"accomplished","Usage":"image_disk","CreationTime":"2020-01-01T00:00:00Z"},
      {"SnapshotId":"s-disk","Status":"accomplished","Usage":"disk","CreationTime":"2020-01-01T00:00:00Z"},
      {"SnapshotId":"s-progressing","Status":"progressing","Usage":"none","CreationTime":"2020-01-01T00:00:00Z"},
      {"SnapshotId":"s-failed","Status":"failed","Usage":"none","CreationTime":"2020-01-01T00:00:00Z"},
      {"SnapshotId":"s-no-usage","Status":"accomplished","CreationTime":"2020-01-01T00:00:00Z"},
      {"SnapshotId":"s-free","Status":"accomplished","Usage":"none","CreationTime":"2020-01-01T00:00:00Z"}]}})");
  auto result = cloud.scanner().scan_snapshots();
  ASSERT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"s-disk", "s-free"}));
  EXPECT_EQ(result.found[0].action_type, "REVIEW");
  EXPECT_EQ(result.found[1].action_type, "DELETE");
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            std::vector<std::string>{"s-no-usage status and usage: the listing names no Status or Usage"});
}

TEST(AlibabaInUse, ALockedOrProtectedBalancerIsNotJudged) {
  Cloud cloud;
  cloud.fake.json("DescribeLoadBalancers", R"({"TotalCount":3,"PageSize":100,"LoadBalancers":{"LoadBalancer":[
      {"LoadBalancerId":"lb-locked","LoadBalancerStatus":"locked"},
      {"LoadBalancerId":"lb-protected","LoadBalancerStatus":"inactive","DeleteProtection":"on"},
      {"LoadBalancerId":"lb-free","LoadBalancerStatus":"active","DeleteProtection":"off"}]}})");
  cloud.fake.json("DescribeLoadBalancerAttribute", R"({"BackendServers":{"BackendServer":[]},"RequestId":"r"})");
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan_slb().found), std::vector<std::string>{"lb-free"});
}

// GetBucketStat counts more than objects: bytes of noncurrent versions, uploads in progress,
// their parts, delete markers and live channels each keep a bucket from being empty.
TEST(AlibabaInUse, ABucketIsEmptyOnlyWhenItsStatisticsCountNothing) {
  Cloud cloud;
  struct Row {
    const char* name;
    const char* extra;
  } rows[] = {
      {"objects", "<ObjectCount>1</ObjectCount><Storage>0</Storage><MultipartUploadCount>0</MultipartUploadCount>"},
      {"versions",
       "<ObjectCount>0</ObjectCount><Storage>524288</Storage><MultipartUploadCount>0</MultipartUploadCount>"},
      {"uploads", "<ObjectCount>0</ObjectCount><Storage>0</Storage><MultipartUploadCount>1</MultipartUploadCount>"},
      {"parts",
       "<ObjectCount>0</ObjectCount><Storage>0</Storage><MultipartUploadCount>0</MultipartUploadCount>"
       "<MultipartPartCount>3</MultipartPartCount>"},
      {"markers",
       "<ObjectCount>0</ObjectCount><Storage>0</Storage><MultipartUploadCount>0</MultipartUploadCount>"
       "<DeleteMarkerCount>2</DeleteMarkerCount>"},
      {"channels",
       "<ObjectCount>0</ObjectCount><Storage>0</Storage><MultipartUploadCount>0</MultipartUploadCount>"
       "<LiveChannelCount>1</LiveChannelCount>"},
      {"no-uploads", "<ObjectCount>0</ObjectCount><Storage>0</Storage>"},
      {"empty",
       "<ObjectCount>0</ObjectCount><Storage>0</Storage><MultipartUploadCount>0</MultipartUploadCount>"
       "<MultipartPartCount>0</MultipartPartCount><DeleteMarkerCount>0</DeleteMarkerCount>"},
  };
  std::string listing = "<ListAllMyBucketsResult><Buckets>";
  for (const auto& row : rows) {
    listing += listed_bucket(row.name);
    // The listings show nothing: the statistics decide.
    script_listings(cloud, std::string(row.name) + ".oss-cn-hangzhou.aliyuncs.com");
    cloud.fake.xml(std::string(row.name) + ".oss-cn-hangzhou.aliyuncs.com /?stat",
                   std::string("<BucketStat>") + row.extra + "</BucketStat>");
  }
  cloud.fake.xml("oss-cn-hangzhou.aliyuncs.com /", listing + "</Buckets></ListAllMyBucketsResult>");
  auto result = cloud.scanner().scan_oss_buckets();
  EXPECT_EQ(testing::ids_of(result.found), std::vector<std::string>{"empty"});
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            std::vector<std::string>{"no-uploads statistics: response error: no readable statistics"});
}

// What the code did before: the statistics alone decided, so a bucket serving a website, one
// another bucket replicates or logs into and one made yesterday were advised for deletion.
TEST(AlibabaProof, EveryBucketMemberThatShowsUseKeepsDeleteAway) {
  testing::ProofRun proof("tests/core/providers/alibaba/proof/ali_oss_unused.proof.md");
  Cloud cloud;
  cloud.lookback_days = 30;
  const std::string domain = ".oss-cn-hangzhou.aliyuncs.com";
  auto fixture = testing::script_bucket_proof(
      "", "", [&](const std::string& bucket) { return bucket + domain + " /"; },
      [&](const std::string& route, const std::string& body, int status) { cloud.fake.xml(route, body, status); },
      "list-type=2&max-keys=1");
  // GetBucketStat: what each statistics bucket counts while its listings show nothing (the
  // statistics lag behind them, and count live channels no listing shows).
  const std::pair<std::string, std::string> counted[] = {
      {"stat-objects", "<ObjectCount>1</ObjectCount>"},
      {"stat-bytes", "<Storage>524288</Storage>"},
      {"stat-uploads", "<MultipartUploadCount>1</MultipartUploadCount>"},
      {"stat-parts", "<MultipartPartCount>3</MultipartPartCount>"},
      {"stat-markers", "<DeleteMarkerCount>2</DeleteMarkerCount>"},
      {"stat-channels", "<LiveChannelCount>1</LiveChannelCount>"},
  };
  auto stat = [](const std::string& counts) {
    std::string body = "<BucketStat>" + counts;
    for (const char* member : {"Storage", "ObjectCount", "MultipartUploadCount"})
      if (counts.find(std::string("<") + member + ">") == std::string::npos)
        body += std::string("<") + member + ">0</" + member + ">";
    return body + "<LastModifiedTime>1700000000</LastModifiedTime></BucketStat>";
  };
  std::string listing = "<ListAllMyBucketsResult><Owner><ID>1</ID><DisplayName>1</DisplayName></Owner><Buckets>";
  for (const auto& bucket : fixture.buckets) {
    listing += listed_bucket(bucket);
    cloud.fake.xml(bucket + domain + " /?stat", stat(""));
  }
  for (const auto& [bucket, counts] : counted) {
    listing += listed_bucket(bucket);
    script_listings(cloud, bucket + domain);
    cloud.fake.xml(bucket + domain + " /?stat", stat(counts));
    fixture.fed.push_back(bucket);
  }
  // Made three days before the scan, within its 30-day look-back.
  listing += listed_bucket("recent", "oss-cn-hangzhou", "2023-12-30T00:00:00.000Z");
  fixture.fed.push_back("recent");
  cloud.fake.xml("oss-cn-hangzhou.aliyuncs.com /", listing + "</Buckets></ListAllMyBucketsResult>");
  const auto result = cloud.scanner().scan_oss_buckets();
  EXPECT_EQ(testing::unjudged_lines(result.unjudged), std::vector<std::string>{});
  proof.judge(result, fixture.fed);
  // Only what the bucket made within the look-back names is asked of it.
  for (const auto& route : cloud.fake.routes()) EXPECT_FALSE(route.starts_with("recent" + domain + " /?stat"));
}

// A bucket whose creation time cannot be read cannot be placed against the look-back.
TEST(AlibabaOss, ABucketWithoutACreationTimeIsUnjudged) {
  Cloud cloud;
  cloud.fake.xml("oss-cn-hangzhou.aliyuncs.com /",
                 "<ListAllMyBucketsResult><Buckets><Bucket><Name>undated</Name><Location>oss-cn-hangzhou</Location>"
                 "</Bucket>" +
                     listed_bucket("misdated", "oss-cn-hangzhou", "June") + "</Buckets></ListAllMyBucketsResult>");
  const auto result = cloud.scanner().scan_oss_buckets();
  EXPECT_TRUE(result.found.empty());
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            (std::vector<std::string>{"undated CreationDate: no readable time it was created",
                                      "misdated CreationDate: no readable time it was created"}));
}

// One resource per member the proof tables mark, beside the one truly unused resource.
TEST(AlibabaProof, DisksThatNameUseOrATermAreNotAdvisedForDeletion) {
  testing::ProofRun proof("tests/core/providers/alibaba/proof/ali_disk_orphan.proof.md");
  Cloud cloud;
  cloud.fake.json("DescribeDisks", R"({"TotalCount":8,"PageNumber":1,"PageSize":100,"Disks":{"Disk":[
      {"DiskId":"d-attaching","Status":"Attaching","Size":20},
      {"DiskId":"d-instance","Status":"Available","InstanceId":"i-2","Size":20},
      {"DiskId":"d-prepaid","Status":"Available","DiskChargeType":"PrePaid","ExpiredTime":"2024-06-01T00:00Z","Size":20},
      {"DiskId":"d-mount-count","Status":"Available","MountInstanceNum":1,"Size":20},
      {"DiskId":"d-shared","Status":"Available","MultiAttach":"Enabled","Attachments":{"Attachment":[{"InstanceId":"i-3"}]}},
      {"DiskId":"d-locked","Status":"Available","OperationLocks":{"OperationLock":[{"LockReason":"financial"}]}},
      {"DiskId":"d-mounted","Status":"Available","MountInstances":{"MountInstance":[{"InstanceId":"i-4"}]}},
      {"DiskId":"d-free","Status":"Available","Size":20,"DiskChargeType":"PostPaid","InstanceId":"","MountInstanceNum":0,
       "Attachments":{"Attachment":[]},"OperationLocks":{"OperationLock":[]}}]},"RequestId":"r"})");
  const auto result = cloud.scanner().scan_disks();
  proof.judge(result, {"d-attaching", "d-instance", "d-prepaid", "d-mount-count", "d-shared", "d-locked", "d-mounted",
                       "d-free"});
  // What the code did before: a prepaid disk was advised for deletion, though deleting it saves
  // nothing until its term ends.
  ASSERT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"d-prepaid", "d-free"}));
  EXPECT_EQ(result.found[0].action_type, "REVIEW");
  EXPECT_EQ(result.found[0].details, "Orphaned 20GB (cloud_efficiency) (prepaid until 2024-06-01T00:00Z)");
}

TEST(AlibabaProof, AddressesAreReadFromTheVpcApiWithTheirProtections) {
  testing::ProofRun proof("tests/core/providers/alibaba/proof/ali_eip_unused.proof.md");
  Cloud cloud;
  cloud.fake.json("DescribeEipAddresses", R"({"TotalCount":10,"PageNumber":1,"PageSize":100,"RequestId":"r",
      "EipAddresses":{"EipAddress":[
      {"AllocationId":"eip-financial-locked","Status":"Available","BusinessStatus":"FinancialLocked"},
      {"AllocationId":"eip-prepaid","Status":"Available","BusinessStatus":"Normal","ChargeType":"PrePaid",
       "ExpiredTime":"2024-07-01T16:00Z","IpAddress":"203.0.113.9"},
      {"AllocationId":"eip-protected","Status":"Available","BusinessStatus":"Normal","DeletionProtection":true},
      {"AllocationId":"eip-bound","Status":"Available","BusinessStatus":"Normal","InstanceId":"i-1",
       "InstanceType":"EcsInstance"},
      {"AllocationId":"eip-locked","Status":"Available","OperationLocks":{"LockReason":[{"LockReason":"security"}]}},
      {"AllocationId":"eip-private-ip","Status":"Available","BusinessStatus":"Normal","PrivateIpAddress":"10.0.0.5"},
      {"AllocationId":"eip-service-managed","Status":"Available","BusinessStatus":"Normal","ServiceManaged":1},
      {"AllocationId":"eip-associating","Status":"Associating","BusinessStatus":"Normal"},
      {"AllocationId":"eip-ip-address-target","Status":"Available","BusinessStatus":"Normal","VpcId":"vpc-1",
       "InstanceType":"IpAddress"},
      {"AllocationId":"eip-free","Status":"Available","BusinessStatus":"Normal","ChargeType":"PostPaid",
       "DeletionProtection":false,"ServiceManaged":0,"IpAddress":"203.0.113.5","InstanceId":"",
       "OperationLocks":{"LockReason":[]}}]}})");
  const auto result = cloud.scanner().scan_eips();
  proof.judge(result,
              {"eip-financial-locked", "eip-prepaid", "eip-protected", "eip-bound", "eip-locked", "eip-private-ip",
               "eip-service-managed", "eip-associating", "eip-ip-address-target", "eip-free"});
  ASSERT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"eip-prepaid", "eip-free"}));
  EXPECT_EQ(result.found[0].details, "Unattached IP: 203.0.113.9 (prepaid until 2024-07-01T16:00Z)");
  // What the code did before: the ECS action, whose answer names no protection, was asked.
  auto request = cloud.fake.server().requests().at(0);
  EXPECT_EQ(testing::request_host(request), "vpc.aliyuncs.com");
  EXPECT_NE(request.query.find("Version=2016-04-28"), std::string::npos) << request.query;
}

TEST(AlibabaProof, ARefusedAddressListingNamesTheVpcReadPermission) {
  Cloud cloud;
  cloud.fake.json("DescribeEipAddresses",
                  R"({"Code":"Forbidden.RAM","Message":"User not authorized to operate on the specified resource.",)"
                  R"("RequestId":"r"})",
                  403);
  EXPECT_EQ(testing::failure_of([&] { return cloud.scanner().scan_eips().found; }),
            "service error: Alibaba DescribeEipAddresses failed (403): Forbidden.RAM: User not authorized to operate "
            "on the specified resource. (the key needs the VPC read permission vpc:DescribeEipAddresses, as in the "
            "AliyunVPCReadOnlyAccess policy)");
}

TEST(AlibabaProof, SnapshotsKeptByAPolicyOrARetentionAreNotAdvisedForDeletion) {
  testing::ProofRun proof("tests/core/providers/alibaba/proof/ali_snapshot_old.proof.md");
  Cloud cloud;
  cloud.fake.json("DescribeSnapshots", R"({"TotalCount":6,"PageNumber":1,"PageSize":100,"RequestId":"r",
      "Snapshots":{"Snapshot":[
      {"SnapshotId":"s-retained","Status":"accomplished","Usage":"none","SnapshotType":"user","RetentionDays":365,
       "CreationTime":"2020-01-01T00:00:00Z"},
      {"SnapshotId":"s-recent","Status":"accomplished","Usage":"none","SnapshotType":"user",
       "CreationTime":"2023-12-01T00:00:00Z"},
      {"SnapshotId":"s-progressing","Status":"progressing","Usage":"none","CreationTime":"2020-01-01T00:00:00Z"},
      {"SnapshotId":"s-image","Status":"accomplished","Usage":"image","SnapshotType":"user",
       "CreationTime":"2020-01-01T00:00:00Z"},
      {"SnapshotId":"s-auto","Status":"accomplished","Usage":"none","SnapshotType":"auto",
       "CreationTime":"2020-01-01T00:00:00Z"},
      {"SnapshotId":"s-free","Status":"accomplished","Usage":"none","SnapshotType":"user",
       "CreationTime":"2020-01-01T00:00:00Z"}]}})");
  const auto result = cloud.scanner().scan_snapshots();
  proof.judge(result, {"s-retained", "s-recent", "s-progressing", "s-image", "s-auto", "s-free"});
  // What the code did before: an automatic snapshot, which its policy makes and releases, was
  // advised for deletion.
  ASSERT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"s-retained", "s-auto", "s-free"}));
  EXPECT_EQ(result.found[1].action_type, "REVIEW");
}

// One balancer's answers: its listing element's own members, its attribute's listeners and
// default backends, its VServer group's backends and whether it has a primary/secondary group.
struct FakeBalancer {
  const char* id;
  const char* listing;
  const char* listeners = R"([{"ListenerPort":80,"ListenerProtocol":"http"}])";
  const char* backends = "[]";
  const char* vserver_backends = nullptr;
  bool primary_secondary = false;
};

void serve_balancers(Cloud& cloud, const std::vector<FakeBalancer>& balancers) {
  std::string listing = R"({"TotalCount":)" + std::to_string(balancers.size()) +
                        R"(,"PageNumber":1,"PageSize":100,"RequestId":"r","LoadBalancers":{"LoadBalancer":[)";
  for (const auto& b : balancers) {
    std::string members = b.listing;
    if (members.find("LoadBalancerStatus") == std::string::npos) members += R"(,"LoadBalancerStatus":"active")";
    listing +=
        std::string(&b == &balancers.front() ? "" : ",") + R"({"LoadBalancerId":")" + b.id + R"(",)" + members + "}";
  }
  cloud.fake.json("DescribeLoadBalancers", listing + "]}}");
  auto find = [balancers](const testing::FakeRequest& r, const char* key) {
    const std::string id = param(r, key);
    for (const auto& b : balancers)
      if (id == b.id || id == "rsp-" + std::string(b.id)) return b;
    throw std::runtime_error("no balancer " + id);
  };
  cloud.fake.on("DescribeLoadBalancerAttribute", [find](const testing::FakeRequest& r) {
    const auto b = find(r, "LoadBalancerId");
    return testing::json_answer(std::string(R"({"LoadBalancerId":")") + b.id +
                                R"(","ListenerPortsAndProtocol":{"ListenerPortAndProtocol":)" + b.listeners +
                                R"(},"BackendServers":{"BackendServer":)" + b.backends + R"(},"RequestId":"r"})");
  });
  cloud.fake.on("DescribeVServerGroups", [find](const testing::FakeRequest& r) {
    const auto b = find(r, "LoadBalancerId");
    if (!b.vserver_backends) return testing::json_answer(R"({"VServerGroups":{"VServerGroup":[]},"RequestId":"r"})");
    return testing::json_answer(std::string(R"({"VServerGroups":{"VServerGroup":[{"VServerGroupId":"rsp-)") + b.id +
                                R"(","VServerGroupName":"web"}]},"RequestId":"r"})");
  });
  cloud.fake.on("DescribeVServerGroupAttribute", [find](const testing::FakeRequest& r) {
    const auto b = find(r, "VServerGroupId");
    return testing::json_answer(std::string(R"({"VServerGroupId":"rsp-)") + b.id +
                                R"(","BackendServers":{"BackendServer":)" + b.vserver_backends +
                                R"(},"RequestId":"r"})");
  });
  cloud.fake.on("DescribeMasterSlaveServerGroups", [find](const testing::FakeRequest& r) {
    if (!find(r, "LoadBalancerId").primary_secondary)
      return testing::json_answer(R"({"MasterSlaveServerGroups":{"MasterSlaveServerGroup":[]},"RequestId":"r"})");
    return testing::json_answer(R"({"MasterSlaveServerGroups":{"MasterSlaveServerGroup":[)"
                                R"({"MasterSlaveServerGroupId":"rsp-ms","MasterSlaveServerGroupName":"ha"}]},)"
                                R"("RequestId":"r"})");
  });
}

TEST(AlibabaProof, BalancersManagedReadOnlyPrepaidOrServingAreNotAdvisedForDeletion) {
  testing::ProofRun proof("tests/core/providers/alibaba/proof/ali_slb_idle.proof.md");
  Cloud cloud;
  const std::vector<FakeBalancer> balancers = {
      {"lb-prepaid", R"("ServiceManagedMode":"Unmanaged","PayType":"PrePay")"},
      {"lb-managed", R"("ServiceManagedMode":"Managed")"},
      {"lb-read-only", R"("ServiceManagedMode":"Unmanaged","ModificationProtectionStatus":"ConsoleProtection",)"
                       R"("ModificationProtectionReason":"ManagedInstance")"},
      {"lb-locked", R"("ServiceManagedMode":"Unmanaged","LoadBalancerStatus":"locked")"},
      {"lb-financial-locked", R"("ServiceManagedMode":"Unmanaged","BusinessStatus":"FinancialLocked")"},
      {"lb-protected", R"("ServiceManagedMode":"Unmanaged","DeleteProtection":"on")"},
      {"lb-managed-reason", R"("ServiceManagedMode":"DependencyManaged","ServiceManagedReason":"ack")"},
      {"lb-listening", R"("ServiceManagedMode":"Unmanaged")", R"([{"ListenerPort":443,"ListenerProtocol":"https"}])",
       R"([{"ServerId":"i-1","Weight":100}])"},
      {"lb-default-backends", R"("ServiceManagedMode":"Unmanaged")",
       R"([{"ListenerPort":80,"ListenerProtocol":"tcp"}])",
       R"([{"ServerId":"i-2","Weight":100},{"ServerId":"i-3","Weight":100}])"},
      {"lb-vserver-backends", R"("ServiceManagedMode":"Unmanaged")",
       R"([{"ListenerPort":80,"ListenerProtocol":"http"}])", "[]",
       R"([{"ServerId":"i-4","Port":80,"Weight":100,"Type":"ecs"}])"},
      {"lb-primary-secondary", R"("ServiceManagedMode":"Unmanaged")",
       R"([{"ListenerPort":80,"ListenerProtocol":"tcp"}])", "[]", nullptr, true},
      {"lb-free", R"("ServiceManagedMode":"Unmanaged","DeleteProtection":"off","BusinessStatus":"Normal",)"
                  R"("PayType":"PayOnDemand","ModificationProtectionStatus":"NonProtection")"},
  };
  serve_balancers(cloud, balancers);
  const auto result = cloud.scanner().scan_slb();
  std::vector<std::string> fed;
  for (const auto& b : balancers) fed.push_back(b.id);
  proof.judge(result, fed);
  EXPECT_EQ(testing::unjudged_lines(result.unjudged), std::vector<std::string>{});
  // What the code did before: a balancer made for another service, or prepaid, was advised for
  // deletion.
  EXPECT_EQ(testing::ids_of(result.found),
            (std::vector<std::string>{"lb-prepaid", "lb-managed", "lb-read-only", "lb-managed-reason", "lb-free"}));
  EXPECT_EQ(result.found[0].details, "Idle Load Balancer:  (status=active, listeners=1, backends=0) (prepaid)");
}

// A 2xx answer without its list says nothing of the resources; before, it read as "none".
TEST(AlibabaPaging, AnAnswerWithoutItsListFailsTheCheck) {
  Cloud cloud;
  cloud.fake.json("DescribeDisks", R"({"TotalCount":0,"PageNumber":1,"PageSize":100,"RequestId":"r"})");
  EXPECT_EQ(testing::failure_of([&] { return cloud.scanner().scan_disks().found; }),
            "response error: Alibaba DescribeDisks: the answer names no Disks.Disk list");
  cloud.fake.json("DescribeLoadBalancers", R"({"RequestId":"r","LoadBalancers":{}})");
  EXPECT_EQ(testing::failure_of([&] { return cloud.scanner().scan_slb().found; }),
            "response error: Alibaba DescribeLoadBalancers: the answer names no LoadBalancers.LoadBalancer list");
  // An empty list is an empty listing.
  cloud.fake.json("DescribeDisks", R"({"TotalCount":0,"RequestId":"r","Disks":{"Disk":[]}})");
  EXPECT_TRUE(cloud.scanner().scan_disks().found.empty());
}

}  // namespace
}  // namespace veydrin::alibaba
