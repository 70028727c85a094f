// The Huawei Cloud scanner: SDK-HMAC-SHA256 and OBS signatures against the independent verifier,
// the strict region and project id, and each check's cases against the fake cloud.
// Follows huaweicloud-sdk-go-v3's models (ecs v2 ServerDetail, evs v2 VolumeDetail, eip v2 publicips,
// rds v3 instances, elb v2 loadbalancers) and the OBS API reference.
#include "core/providers/huawei/huawei_scanner.h"

#include "core/net/crypto.h"
#include "tests/core/providers/shared/bucket_listings.h"
#include "tests/core/providers/shared/bucket_proof_fixture.h"
#include "tests/core/providers/shared/signed_api_fixture.h"
#include "tests/support/proof_table.h"

namespace veydrin::huawei {
namespace {

using testing::FakeCloud;
using testing::FakeRequest;
using testing::FakeResponse;
using testing::SignedCloud;

constexpr const char* kProject = "0123456789abcdef0123456789abcdef";
const std::string kApi = std::string("/v1/") + kProject;

struct Cloud {
  SignedCloud fake{FakeCloud::huawei, "cn-north-4", {"cn-east-3"}};

  HuaweiScanner scanner(std::string secret = "", std::string region = "cn-north-4", std::string project = kProject) {
    HuaweiSettings settings;
    settings.client = fake.client();
    settings.seams = SignedCloud::fixed_seams();
    settings.limits.total = std::chrono::seconds(10);
    return HuaweiScanner(fake.keys().key_id, secret.empty() ? fake.keys().secret : secret, std::move(region),
                         std::move(project), settings);
  }
};

TEST(HuaweiSignature, TheCanonicalUriEndsInASlashThatTheUrlLacks) {
  EXPECT_EQ(
      sdk_canonical_request("GET", "/v1/p/cloudservers/detail", "status=SHUTOFF", "ecs.cn-north-4.example",
                            "20240102T030405Z"),
      "GET\n/v1/p/cloudservers/detail/\nstatus=SHUTOFF\nhost:ecs.cn-north-4.example\nx-sdk-date:20240102T030405Z\n"
      "\nhost;x-sdk-date\n" +
          net::sha256_hex(""));
  EXPECT_EQ(sdk_canonical_request("GET", "/v1/", "", "h", "d").substr(0, 10), "GET\n/v1/\n\n");
  Cloud cloud;
  cloud.fake.json("ecs.cn-north-4.myhuaweicloud.com " + kApi + "/cloudservers/detail?limit=100&offset=1&status=SHUTOFF",
                  R"({"servers":[{"id":"s-1","status":"SHUTOFF"},{"name":"n","status":"SHUTOFF"}]})");
  auto found = cloud.scanner().scan_ecs().found;
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0], (WastedResource{"s-1", "Huawei", "cn-north-4", "ECS Instance", "", 0.0, "DELETE"}));
  auto request = cloud.fake.server().requests().at(0);
  EXPECT_EQ(request.target, kApi + "/cloudservers/detail?limit=100&offset=1&status=SHUTOFF");
  EXPECT_EQ(request.header("X-Sdk-Date"), "20240102T030405Z");
  EXPECT_EQ(request.header("X-Project-Id"), kProject);
}

TEST(HuaweiSignature, ObsSignsMethodDateAndResource) {
  EXPECT_EQ(obs_authorization("AK", "SK", "GET", "Tue, 02 Jan 2024 03:04:05 GMT", "/"),
            "OBS AK:" + net::base64(net::hmac_sha1("SK", "GET\n\n\nTue, 02 Jan 2024 03:04:05 GMT\n/")));
  EXPECT_EQ(obs_bucket_hosts("logs", "cn-north-4", "d.example"),
            (std::vector<std::string>{"logs.obs.cn-north-4.d.example", "logs.obs.d.example"}));
  EXPECT_EQ(obs_bucket_hosts("logs", " ", "d.example"), (std::vector<std::string>{"logs.obs.d.example"}));
}

TEST(HuaweiErrors, RefusalsFailTheChecksAndTheProbe) {
  Cloud cloud;
  cloud.fake.json("vpc.cn-north-4.myhuaweicloud.com " + kApi + "/publicips?limit=100",
                  R"({"error_code":"VPC.0001","error_msg":"denied"})", 403);
  EXPECT_EQ(testing::failure_of([&] { return cloud.scanner().scan_eips(); }),
            "service error: Huawei vpc /publicips failed (403): VPC.0001: denied");
  cloud.fake.json("vpc.cn-north-4.myhuaweicloud.com " + kApi + "/publicips?limit=100",
                  R"({"error":{"code":"APIGW.0101","message":"gone"}})");
  EXPECT_EQ(testing::failure_of([&] { return cloud.scanner().scan_eips(); }),
            "service error: Huawei vpc /publicips failed: APIGW.0101: gone");
  auto text = testing::failure_of([&] { return cloud.scanner("wrong").scan_evs(); });
  EXPECT_NE(text.find("APIGW.0301"), std::string::npos) << text;
  // Values that would change the host or the path are refused before anything is sent.
  const auto before = cloud.fake.server().request_count();
  EXPECT_NE(testing::failure_of([&] { return cloud.scanner("", "evil.example/x").scan_ecs(); }).find("region"),
            std::string::npos);
  EXPECT_NE(testing::failure_of([&] { return cloud.scanner("", "cn-north-4", "").scan_ecs(); }).find("project id"),
            std::string::npos);
  EXPECT_NE(testing::failure_of([&] { return cloud.scanner("", "cn-north-4", "../x").scan_rds(); }).find("project id"),
            std::string::npos);
  EXPECT_EQ(cloud.fake.server().request_count(), before);
}

TEST(HuaweiLists, FiltersAndPagesEachListing) {
  Cloud cloud;
  std::string hundred;
  for (int i = 0; i < 100; ++i)
    hundred += std::string(hundred.empty() ? "" : ",") + R"({"id":"v","name":"n","status":"available"})";
  cloud.fake.json("evs.cn-north-4.myhuaweicloud.com /v2/" + std::string(kProject) +
                      "/cloudvolumes/detail?limit=100&offset=0&status=available",
                  R"({"volumes":[)" + hundred + "]}");
  cloud.fake.json("evs.cn-north-4.myhuaweicloud.com /v2/" + std::string(kProject) +
                      "/cloudvolumes/detail?limit=100&offset=100&status=available",
                  R"({"volumes":[{"name":"last","status":"available","attachments":[]}]})");
  auto volumes = cloud.scanner().scan_evs().found;
  ASSERT_EQ(volumes.size(), 101u);
  EXPECT_EQ(volumes[100].id, "");
  EXPECT_EQ(volumes[100].estimated_monthly_cost, 10.0);

  cloud.fake.json(
      "vpc.cn-north-4.myhuaweicloud.com " + kApi + "/publicips?limit=100",
      R"({"publicips":[{"id":"a","status":"DOWN"},{"id":"b","status":"down"},{"id":"c","status":"ACTIVE"},{"id":"d"}]})");
  auto ips = cloud.scanner().scan_eips().found;
  ASSERT_EQ(testing::ids_of(ips), (std::vector<std::string>{"a"}));
  EXPECT_EQ(ips[0].details, "Unbound");

  cloud.fake.json(
      "rds.cn-north-4.myhuaweicloud.com /v3/" + std::string(kProject) + "/instances?limit=100&offset=0",
      R"({"instances":[{"id":"r1","status":"SHUTDOWN"},{"id":"r2","status":"ACTIVE","name":"x"},{"id":"r3","name":"f","status":"Frozen"}]})");
  auto dbs = cloud.scanner().scan_rds().found;
  ASSERT_EQ(testing::ids_of(dbs), (std::vector<std::string>{"r1", "r3"}));
  EXPECT_EQ(dbs[0].details, "Potentially idle RDS: Unnamed (status: shutdown)");
  // A frozen database still holds its data: worth a look, never a deletion.
  EXPECT_EQ(dbs[1].action_type, "REVIEW");
}

// One resource per state and member the SDK models name for use or passage (ServerDetail's status,
// OS-EXT-STS:task_state and locked, VolumeDetail's status and attachments, the public IP's status and
// port_id, the RDS instance status list, the load balancer's provisioning_status); only the truly
// unused one of each list is advised for deletion.
TEST(HuaweiInUse, OnlyProvenUnusedResourcesAreAdvisedForDeletion) {
  Cloud cloud;
  cloud.fake.json("ecs.cn-north-4.myhuaweicloud.com " + kApi + "/cloudservers/detail?limit=100&offset=1&status=SHUTOFF",
                  R"({"servers":[{"id":"s-active","status":"ACTIVE"},{"id":"s-reboot","status":"REBOOT"},
                      {"id":"s-powering-on","status":"SHUTOFF","OS-EXT-STS:task_state":"powering-on"},
                      {"id":"s-locked","status":"SHUTOFF","OS-EXT-STS:task_state":"","locked":true},
                      {"id":"s-free","status":"SHUTOFF","OS-EXT-STS:task_state":"","OS-EXT-STS:vm_state":"stopped",
                       "locked":false}]})");
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan_ecs().found), std::vector<std::string>{"s-free"});
  cloud.fake.json("evs.cn-north-4.myhuaweicloud.com /v2/" + std::string(kProject) +
                      "/cloudvolumes/detail?limit=100&offset=0&status=available",
                  R"({"volumes":[{"id":"v-in-use","status":"in-use","attachments":[{"server_id":"s-1"}]},
                      {"id":"v-attaching","status":"attaching"},{"id":"v-detaching","status":"detaching"},
                      {"id":"v-creating","status":"creating"},{"id":"v-backing-up","status":"backing-up"},
                      {"id":"v-shared","status":"available","multiattach":true,"attachments":[{"server_id":"s-2"}]},
                      {"id":"v-free","status":"available","attachments":[]}]})");
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan_evs().found), std::vector<std::string>{"v-free"});
  cloud.fake.json("vpc.cn-north-4.myhuaweicloud.com " + kApi + "/publicips?limit=100",
                  R"({"publicips":[{"id":"ip-active","status":"ACTIVE","port_id":"p-1"},
                      {"id":"ip-pending","status":"PENDING_UPDATE"},{"id":"ip-binding","status":"BINDING"},
                      {"id":"ip-elb","status":"ELB","port_id":"p-2"},{"id":"ip-freezed","status":"FREEZED"},
                      {"id":"ip-port","status":"DOWN","port_id":"p-3"},{"id":"ip-free","status":"DOWN"}]})");
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan_eips().found), std::vector<std::string>{"ip-free"});
  std::string dbs;
  for (const char* status :
       {"BUILD", "ACTIVE", "FAILED", "FROZEN", "MODIFYING", "REBOOTING", "RESTORING", "MODIFYING INSTANCE TYPE",
        "SWITCHOVER", "MIGRATING", "BACKING UP", "MODIFYING DATABASE PORT", "STORAGE FULL", "SHUTDOWN"})
    dbs += std::string(dbs.empty() ? "" : ",") + R"({"id":")" + status + R"(","status":")" + status + R"("})";
  cloud.fake.json("rds.cn-north-4.myhuaweicloud.com /v3/" + std::string(kProject) + "/instances?limit=100&offset=0",
                  R"({"instances":[)" + dbs + "]}");
  std::vector<std::string> advice;
  for (const auto& f : cloud.scanner().scan_rds().found) advice.push_back(f.id + " " + f.action_type);
  EXPECT_EQ(advice, (std::vector<std::string>{"FAILED REVIEW", "FROZEN REVIEW", "SHUTDOWN DELETE"}));
  const std::string elb = "elb.cn-north-4.myhuaweicloud.com /v2/" + std::string(kProject) + "/elb/";
  cloud.fake.json(elb + "loadbalancers?limit=100", R"({"loadbalancers":[
      {"id":"lb-creating","operating_status":"OFFLINE","provisioning_status":"PENDING_CREATE"},
      {"id":"lb-error","operating_status":"OFFLINE","provisioning_status":"ERROR"},
      {"id":"lb-free","operating_status":"ONLINE","provisioning_status":"ACTIVE"}]})");
  for (const char* id : {"lb-creating", "lb-error", "lb-free"}) {
    cloud.fake.json(elb + "listeners?limit=100&loadbalancer_id=" + id, R"({"listeners":[]})");
    cloud.fake.json(elb + "pools?limit=100&loadbalancer_id=" + id, R"({"pools":[]})");
  }
  EXPECT_EQ(testing::ids_of(cloud.scanner().scan_load_balancers().found), std::vector<std::string>{"lb-free"});
}

TEST(HuaweiLoadBalancers, CountsListenersAndPoolsAndKeepsRefusedCountsUnknown) {
  Cloud cloud;
  const std::string elb = "elb.cn-north-4.myhuaweicloud.com /v2/" + std::string(kProject) + "/elb/";
  cloud.fake.json(elb + "loadbalancers?limit=100", R"({"loadbalancers":[
      {"id":"lb-nopool","name":"web","operating_status":"ONLINE","provisioning_status":"ACTIVE"},
      {"id":"lb-used","operating_status":"ONLINE","provisioning_status":"ACTIVE"},
      {"id":"lb-off","operating_status":"OFFLINE","provisioning_status":"ACTIVE"},
      {"id":"lb/refused","operating_status":"ONLINE","provisioning_status":"ACTIVE"}]})");
  auto listeners = [&](const std::string& id, const std::string& body) {
    cloud.fake.json(elb + "listeners?limit=100&loadbalancer_id=" + id, body);
  };
  auto pools = [&](const std::string& id, const std::string& body) {
    cloud.fake.json(elb + "pools?limit=100&loadbalancer_id=" + id, body);
  };
  listeners("lb-nopool", R"({"listeners":[{"id":"l"}]})");
  pools("lb-nopool", R"({"pools":[]})");
  listeners("lb-used", R"({"listeners":[{"id":"l"}]})");
  pools("lb-used", R"({"pools":[{"id":"p"}]})");
  listeners("lb-off", R"({"listeners":[{"id":"l"}]})");
  pools("lb-off", R"({"pools":[{"id":"p"}]})");
  listeners("lb%2Frefused", R"({"error_code":"ELB.1000","error_msg":"no"})");
  pools("lb%2Frefused", R"({"pools":[{"id":"p"}]})");
  const auto result = cloud.scanner().scan_load_balancers();
  const auto& found = result.found;
  ASSERT_EQ(testing::ids_of(found), (std::vector<std::string>{"lb-nopool", "lb-off"}));
  EXPECT_EQ(found[0].details, "Idle ELB: web (listeners=1, pools=0, status=online)");
  EXPECT_EQ(found[1].details, "Idle ELB: Unnamed (listeners=1, pools=1, status=offline)");
  // An error body in the listeners' answer leaves that balancer unjudged, not idle.
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "lb/refused listeners");
  EXPECT_NE(result.unjudged[0].reason.find("ELB.1000"), std::string::npos) << result.unjudged[0].reason;
}

TEST(HuaweiObs, AsksRegionalThenGlobalHostsUntilBothFactsAreKnown) {
  Cloud cloud;
  cloud.fake.xml("obs.cn-north-4.myhuaweicloud.com /", "<Error><Code>AccessDenied</Code></Error>", 403);
  cloud.fake.xml("obs.myhuaweicloud.com /", R"(<ListAllMyBucketsResult xmlns="http://obs.example/doc/2015-06-30/">
      <Owner><DisplayName>d</DisplayName></Owner><Buckets>
      <Bucket><Name>empty</Name><Location>cn-east-3</Location></Bucket>
      <Bucket><Name> </Name></Bucket>
      <Bucket><Name>refused</Name></Bucket>
      <Bucket><Name>ruled</Name><Location></Location></Bucket>
      <Bucket><Name>history</Name></Bucket>
      </Buckets></ListAllMyBucketsResult>)");
  const std::string empty = "empty.obs.cn-east-3.myhuaweicloud.com /?";
  cloud.fake.xml(empty + "max-keys=1", "<ListBucketResult><KeyCount>0</KeyCount></ListBucketResult>");
  cloud.fake.xml(empty + "versions&max-keys=1", testing::kNoVersions);
  cloud.fake.xml(empty + "uploads&max-uploads=1", testing::kNoUploads);
  cloud.fake.xml(empty + "website", testing::kNoWebsite, 404);
  for (const char* host : {"refused.obs.cn-north-4.myhuaweicloud.com", "refused.obs.myhuaweicloud.com"})
    cloud.fake.xml(std::string(host) + " /?max-keys=1", "<Error><Code>AccessDenied</Code></Error>", 403);
  cloud.fake.xml("refused.obs.cn-north-4.myhuaweicloud.com /?lifecycle", "", 500);
  cloud.fake.xml("refused.obs.myhuaweicloud.com /?lifecycle", "", 404);
  cloud.fake.xml("ruled.obs.cn-north-4.myhuaweicloud.com /?max-keys=1",
                 "<ListBucketResult><KeyCount>2</KeyCount></ListBucketResult>");
  cloud.fake.xml("ruled.obs.cn-north-4.myhuaweicloud.com /?lifecycle", "<LifecycleConfiguration/>");
  // Only noncurrent versions: the object listing is empty, the bucket is not.
  const std::string history = "history.obs.cn-north-4.myhuaweicloud.com /?";
  cloud.fake.xml(history + "max-keys=1", testing::kNoObjects);
  cloud.fake.xml(history + "versions&max-keys=1", testing::kOneNoncurrentVersion);
  cloud.fake.xml(history + "lifecycle", "<LifecycleConfiguration/>");
  const auto result = cloud.scanner().scan_obs();
  const auto& found = result.found;
  ASSERT_EQ(testing::ids_of(found), (std::vector<std::string>{"empty", "refused"}));
  EXPECT_EQ(found[0], (WastedResource{"empty", "Huawei", "cn-east-3", "OBS Bucket", "Empty OBS bucket (0 objects).",
                                      1.0, "DELETE"}));
  EXPECT_EQ(found[1].region, "cn-north-4");
  EXPECT_EQ(found[1].details, "No lifecycle policy configured. Suggest archiving cold data.");
  // The refused bucket's emptiness is unknown: a lifecycle finding, and a record that it was not
  // judged empty or not.
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            std::vector<std::string>{"refused objects: HTTP 403 AccessDenied"});
  auto routes = cloud.fake.routes();
  EXPECT_EQ(routes, (std::vector<std::string>{
                        "obs.cn-north-4.myhuaweicloud.com /",
                        "obs.myhuaweicloud.com /",
                        empty + "max-keys=1",
                        empty + "versions&max-keys=1",
                        empty + "uploads&max-uploads=1",
                        empty + "website",
                        empty + "replication",
                        empty + "logging",
                        "refused.obs.cn-north-4.myhuaweicloud.com /?max-keys=1",
                        "refused.obs.cn-north-4.myhuaweicloud.com /?replication",
                        "refused.obs.cn-north-4.myhuaweicloud.com /?logging",
                        "refused.obs.cn-north-4.myhuaweicloud.com /?lifecycle",
                        "refused.obs.myhuaweicloud.com /?max-keys=1",
                        "refused.obs.myhuaweicloud.com /?replication",
                        "refused.obs.myhuaweicloud.com /?logging",
                        "refused.obs.myhuaweicloud.com /?lifecycle",
                        "ruled.obs.cn-north-4.myhuaweicloud.com /?max-keys=1",
                        "ruled.obs.cn-north-4.myhuaweicloud.com /?replication",
                        "ruled.obs.cn-north-4.myhuaweicloud.com /?logging",
                        "ruled.obs.cn-north-4.myhuaweicloud.com /?lifecycle",
                        history + "max-keys=1",
                        history + "versions&max-keys=1",
                        history + "replication",
                        history + "logging",
                        history + "lifecycle",
                    }));
}

// One resource per member the proof tables mark, beside the one truly unused resource.
TEST(HuaweiProof, ServersDisksAddressesAndDatabases) {
  Cloud cloud;
  {
    testing::ProofRun proof("tests/core/providers/huawei/proof/hw_ecs_idle.proof.md");
    cloud.fake.json(
        "ecs.cn-north-4.myhuaweicloud.com " + kApi + "/cloudservers/detail?limit=100&offset=1&status=SHUTOFF",
        R"({"count":7,"servers":[{"id":"s-active","status":"ACTIVE","metadata":{}},
            {"id":"s-powering-on","status":"SHUTOFF","OS-EXT-STS:task_state":"powering-on","metadata":{}},
            {"id":"s-locked","status":"SHUTOFF","locked":true,"metadata":{}},
            {"id":"s-frozen","status":"SHUTOFF","metadata":{"charging_mode":"0","EcmResStatus":"freeze"}},
            {"id":"s-order-locked","status":"SHUTOFF","metadata":{"lockSource":"ORDER","lockSourceId":"CS2401"}},
            {"id":"s-to-period","status":"SHUTOFF","metadata":{"lockScene":"TO_PERIOD_LOCK"}},
            {"id":"s-prepaid","name":"p","status":"SHUTOFF","metadata":{"charging_mode":"1","metering.order_id":"CS1"}},
            {"id":"s-free","status":"SHUTOFF","OS-EXT-STS:task_state":"","locked":false,
             "metadata":{"charging_mode":"0","EcmResStatus":"normal","vpc_id":"vpc-1"}}]})");
    const auto result = cloud.scanner().scan_ecs();
    proof.judge(result, {"s-active", "s-powering-on", "s-locked", "s-frozen", "s-order-locked", "s-to-period",
                         "s-prepaid", "s-free"});
    // What the code did before: a frozen, order-locked or prepaid server was advised for deletion.
    ASSERT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"s-prepaid", "s-free"}));
    EXPECT_EQ(result.found[0].details, "p (prepaid)");
  }
  {
    testing::ProofRun proof("tests/core/providers/huawei/proof/hw_evs_orphan.proof.md");
    cloud.fake.json("evs.cn-north-4.myhuaweicloud.com /v2/" + std::string(kProject) +
                        "/cloudvolumes/detail?limit=100&offset=0&status=available",
                    R"({"count":4,"volumes":[{"id":"v-attaching","status":"attaching","attachments":[],"metadata":{}},
                        {"id":"v-shared","status":"available","multiattach":true,
                         "attachments":[{"server_id":"s-2","device":"/dev/vdb"}],"metadata":{}},
                        {"id":"v-prepaid","name":"p","status":"available","attachments":[],
                         "metadata":{"orderID":"CS2401011200ABCD"}},
                        {"id":"v-free","status":"available","attachments":[],"metadata":{"__system__encrypted":"0"}}]})");
    const auto result = cloud.scanner().scan_evs();
    proof.judge(result, {"v-attaching", "v-shared", "v-prepaid", "v-free"});
    ASSERT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"v-prepaid", "v-free"}));
    EXPECT_EQ(result.found[0].action_type, "REVIEW");
  }
  {
    testing::ProofRun proof("tests/core/providers/huawei/proof/hw_eip_unused.proof.md");
    cloud.fake.json("vpc.cn-north-4.myhuaweicloud.com " + kApi + "/publicips?limit=100",
                    R"({"publicips":[{"id":"ip-binding","status":"BINDING"},
                        {"id":"ip-port","status":"DOWN","port_id":"p-3"},
                        {"id":"ip-private","status":"DOWN","private_ip_address":"192.168.0.8"},
                        {"id":"ip-prepaid","status":"DOWN","profile":{"user_id":"u","product_id":"p","region_id":"cn-north-4",
                         "order_id":"CS2401"}},
                        {"id":"ip-free","status":"DOWN","profile":{"user_id":"u","region_id":"cn-north-4"}}]})");
    const auto result = cloud.scanner().scan_eips();
    proof.judge(result, {"ip-binding", "ip-port", "ip-private", "ip-prepaid", "ip-free"});
    ASSERT_EQ(testing::ids_of(result.found), (std::vector<std::string>{"ip-prepaid", "ip-free"}));
    EXPECT_EQ(result.found[0].details, "Unbound (prepaid)");
  }
  {
    testing::ProofRun proof("tests/core/providers/huawei/proof/hw_rds_idle.proof.md");
    cloud.fake.json(
        "rds.cn-north-4.myhuaweicloud.com /v3/" + std::string(kProject) + "/instances?limit=100&offset=0",
        R"({"total_count":5,"instances":[{"id":"rds-rebooting","status":"REBOOTING","charge_info":{"charge_mode":"postPaid"}},
            {"id":"rds-replicated","status":"SHUTDOWN","charge_info":{"charge_mode":"postPaid"},
             "related_instance":[{"id":"rr-1","type":"replica"}]},
            {"id":"rds-ddm","status":"SHUTDOWN","charge_info":{"charge_mode":"postPaid"},"associated_with_ddm":true},
            {"id":"rds-prepaid","status":"SHUTDOWN","charge_info":{"charge_mode":"prePaid"},
             "expiration_time":"2024-06-01T00:00:00+0000"},
            {"id":"rds-free","status":"SHUTDOWN","charge_info":{"charge_mode":"postPaid"},"related_instance":[],
             "associated_with_ddm":false}]})");
    const auto result = cloud.scanner().scan_rds();
    proof.judge(result, {"rds-rebooting", "rds-replicated", "rds-ddm", "rds-prepaid", "rds-free"});
    ASSERT_EQ(testing::ids_of(result.found),
              (std::vector<std::string>{"rds-replicated", "rds-ddm", "rds-prepaid", "rds-free"}));
    EXPECT_EQ(result.found[2].details,
              "Potentially idle RDS: Unnamed (status: shutdown) (prepaid until 2024-06-01T00:00:00+0000)");
  }
}

TEST(HuaweiProof, BalancersFrozenProtectedPrepaidOrConfiguredAreNotAdvisedForDeletion) {
  testing::ProofRun proof("tests/core/providers/huawei/proof/hw_elb_idle.proof.md");
  Cloud cloud;
  const std::string elb = "elb.cn-north-4.myhuaweicloud.com /v2/" + std::string(kProject) + "/elb/";
  cloud.fake.json(elb + "loadbalancers?limit=100", R"({"loadbalancers":[
      {"id":"lb-offline-configured","operating_status":"OFFLINE","provisioning_status":"ACTIVE"},
      {"id":"lb-creating","operating_status":"OFFLINE","provisioning_status":"PENDING_CREATE"},
      {"id":"lb-prepaid","operating_status":"ONLINE","provisioning_status":"ACTIVE","billing_info":"CS1:p:cn-north-4:x"},
      {"id":"lb-frozen","operating_status":"ONLINE","provisioning_status":"ACTIVE","frozen_scene":"ARREAR"},
      {"id":"lb-console-protected","operating_status":"ONLINE","provisioning_status":"ACTIVE",
       "protection_status":"consoleProtection","protection_reason":"kept"},
      {"id":"lb-serving","operating_status":"ONLINE","provisioning_status":"ACTIVE"},
      {"id":"lb-pooled","operating_status":"ONLINE","provisioning_status":"ACTIVE"},
      {"id":"lb-free","operating_status":"ONLINE","provisioning_status":"ACTIVE","billing_info":"",
       "frozen_scene":"","protection_status":"nonProtection"}]})");
  for (const char* id : {"lb-offline-configured", "lb-serving", "lb-pooled"}) {
    cloud.fake.json(elb + "listeners?limit=100&loadbalancer_id=" + id, R"({"listeners":[{"id":"l-1"}]})");
    cloud.fake.json(elb + "pools?limit=100&loadbalancer_id=" + id, R"({"pools":[{"id":"p-1"}]})");
  }
  for (const char* id : {"lb-prepaid", "lb-frozen", "lb-console-protected", "lb-free"}) {
    cloud.fake.json(elb + "listeners?limit=100&loadbalancer_id=" + id, R"({"listeners":[]})");
    cloud.fake.json(elb + "pools?limit=100&loadbalancer_id=" + id, R"({"pools":[]})");
  }
  const auto result = cloud.scanner().scan_load_balancers();
  proof.judge(result, {"lb-offline-configured", "lb-creating", "lb-prepaid", "lb-frozen", "lb-console-protected",
                       "lb-serving", "lb-pooled", "lb-free"});
  // What the code did before: an offline balancer was advised for deletion with its listeners and
  // pools still there.
  ASSERT_EQ(testing::ids_of(result.found),
            (std::vector<std::string>{"lb-offline-configured", "lb-prepaid", "lb-console-protected", "lb-free"}));
  EXPECT_EQ(result.found[0].action_type, "REVIEW");
}

// A 2xx answer without its list says nothing of the resources; before, it read as "none".
TEST(HuaweiLists, AnAnswerWithoutItsListFailsTheCheck) {
  Cloud cloud;
  cloud.fake.json("vpc.cn-north-4.myhuaweicloud.com " + kApi + "/publicips?limit=100", R"({"request_id":"r"})");
  EXPECT_EQ(testing::failure_of([&] { return cloud.scanner().scan_eips().found; }),
            "response error: Huawei /v1/" + std::string(kProject) + "/publicips: the answer names no publicips list");
}

TEST(HuaweiProof, EveryBucketMemberThatShowsUseKeepsDeleteAway) {
  Cloud cloud;
  auto fixture = testing::script_bucket_proof(
      "", "", [](const std::string& bucket) { return bucket + ".obs.cn-north-4.myhuaweicloud.com /"; },
      [&](const std::string& route, const std::string& body, int status) { cloud.fake.xml(route, body, status); });
  cloud.fake.xml("obs.cn-north-4.myhuaweicloud.com /",
                 testing::bucket_listing_xml(
                     R"(<ListAllMyBucketsResult xmlns="http://obs.example/doc/2015-06-30/"><Owner><ID>o</ID></Owner>)",
                     fixture.buckets,
                     "<CreationDate>2024-01-01T00:00:00.000Z</CreationDate><Location>cn-north-4</Location>"
                     "<BucketType>OBJECT</BucketType>"));
  const auto result = cloud.scanner().scan_obs();
  EXPECT_TRUE(result.unjudged.empty()) << result.unjudged.size();
  testing::ProofRun proof("tests/core/providers/huawei/proof/hw_obs_unused.proof.md");
  proof.judge(result, fixture.fed);
}

TEST(HuaweiObs, ABlankRegionListsAtTheGlobalHostOnlyAndNoListingFailsTheCheck) {
  Cloud cloud;
  cloud.fake.xml("obs.myhuaweicloud.com /", "<Error><Code>InvalidAccessKeyId</Code></Error>", 403);
  auto text = testing::failure_of([&] { return cloud.scanner("", " ").scan_obs().found; });
  EXPECT_NE(text.find("InvalidAccessKeyId"), std::string::npos) << text;
  EXPECT_EQ(cloud.fake.routes(), (std::vector<std::string>{"obs.myhuaweicloud.com /"}));
}

}  // namespace
}  // namespace veydrin::huawei
