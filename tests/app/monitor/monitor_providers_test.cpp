// The live steps of real provider rows, built from stored credentials and run against fake
// clouds on 127.0.0.1: Azure's two checks, GCP's location loop, and the REST template clouds.
// Its Azure and GCP answers follow azure-rest-api-specs and Google's discovery documents compute and recommender v1.
#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>

#include "app/monitor/live_checks.h"
#include "app/providers/provider_labels.h"
#include "app/providers/registry.h"
#include "core/json/value.h"
#include "core/providers/azure/azure_scanner.h"
#include "core/providers/ovh/ovh_scanner.h"
#include "core/providers/signed_api/answer_reading.h"
#include "tests/support/cloud_signature_verifiers.h"
#include "tests/support/exoscale_v2_verifier.h"
#include "tests/support/fake_cloud_tokens.h"
#include "tests/support/signed_cloud_verifiers.h"
#include "tests/support/signed_fake.h"

namespace veydrin::monitor {
namespace {

using ::testing::ElementsAre;
using testing::FakeResponse;

class MonitorProvidersTest : public ::testing::Test {
 protected:
  MonitorProvidersTest() {
    context_.extra_ca_file = cloud_.ca_file().string();
    context_.endpoints.set("azure", azure::kManagementService, cloud_.base_url());
    context_.endpoints.set("azure", azure::kLoginService, cloud_.base_url());
    for (const char* service : {"compute", "storage", "recommender", "container"})
      context_.endpoints.set("gcp", service, cloud_.base_url());
  }
  void answer(const std::string& path, std::string body, int status = 200) {
    cloud_.on("GET", path, FakeResponse::text(status, std::move(body), "application/json"));
  }
  // "{id} {status} {source}" of every live row of the account.
  std::vector<std::string> live_rows(const std::string& provider, const std::string& credentials) {
    store::CloudProfile account{"acc-1", provider, "prod", credentials};
    auto scanner = build_monitor_scanner(providers::monitor_providers(), account, context_);
    if (!scanner) return {"(no scanner)"};
    MonitorRows rows;
    run_live_checks(account, providers::provider_label(provider), *scanner, 1'700'000'000, rows);
    std::vector<std::string> out;
    for (const auto& row : rows.rows) out.push_back(row.id + " " + row.status + " " + row.source.value_or(""));
    return out;
  }

  testing::FakeHttpServer cloud_{{.tls = true}};
  LiveCheckContext context_;
};

TEST_F(MonitorProvidersTest, AzureRunsIdleVmsThenDisksWithTheRunsThreshold) {
  testing::serve_azure_token(cloud_, "t-1", "c-1", "secret", "tok");
  const std::string sub = "/subscriptions/sub-1/providers/";
  const std::string vm = "/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm-1";
  answer(sub + "Microsoft.Compute/virtualMachines", R"({"value":[{"id":")" + vm + R"(","name":"vm-1",
         "location":"eastus","properties":{"instanceView":{"statuses":[{"code":"PowerState/running"}]}}}]})");
  // One answer for every metric: CPU peaks at 4 %, the network moves 1 KiB an hour each way.
  answer(vm + "/providers/microsoft.insights/metrics",
         R"({"value":[{"timeseries":[{"data":[{"maximum":4.0,"total":1024.0}]}]}]})");
  answer(sub + "Microsoft.Authorization/locks", R"({"value":[]})");
  answer(sub + "Microsoft.Compute/disks",
         R"({"value":[{"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/disks/disk-1",)"
         R"("name":"disk-1","location":"eastus","properties":{"diskState":"Unattached","diskSizeGB":10,)"
         R"("timeCreated":"2023-01-01T00:00:00Z"}}]})");
  context_.policy.cpu_percent = 5.0;  // 4 % is idle under the run's policy, not under the default 2 %
  context_.policy.network_mb = 5.0;   // 1 KiB an hour is quiet
  EXPECT_THAT(live_rows("azure", R"({"subscription_id":"sub-1","tenant_id":"t-1","client_id":"c-1",
                                     "client_secret":"secret"})"),
              ElementsAre("vm-1 waste_candidate azure_live", "disk-1 waste_candidate azure_live"));
  // A refused secret: both checks fail, the account keeps only its account row.
  EXPECT_THAT(live_rows("azure", R"({"subscription_id":"sub-1","tenant_id":"t-1","client_id":"c-1",
                                     "client_secret":"wrong"})"),
              ElementsAre());
}

TEST_F(MonitorProvidersTest, GcpAsksEachRecommenderLocationAfterTheDisks) {
  auto key = testing::RsaTestKey::create();
  testing::serve_gcp_token(cloud_, "/token", key.public_pem, "sa@p", "tok");
  answer(
      "/compute/v1/projects/proj-1/aggregated/disks",
      R"({"items":{"zones/us-east1-b":{"disks":[{"name":"d1","creationTimestamp":"2023-06-01T00:00:00.000-07:00"}]}}})");
  answer("/compute/v1/projects/proj-1/zones", R"({"items":[{"name":"europe-west1-b","status":"UP"},
                                                           {"name":"us-east1-c","status":"UP"},{"name":"us-west1-a","status":"UP"}]})");
  const std::string recs = "/recommenders/google.compute.instance.IdleResourceRecommender/recommendations";
  answer("/v1/projects/proj-1/locations/europe-west1-b" + recs,
         R"({"recommendations":[{"name":"r/1","description":"Idle vm-1","primaryImpact":{}}]})");
  answer("/v1/projects/proj-1/locations/us-east1-c" + recs, R"({"error":{"code":500,"message":"x"}})", 500);
  answer("/v1/projects/proj-1/locations/us-west1-a" + recs,
         R"({"recommendations":[{"name":"r/2","description":"Idle vm-2","primaryImpact":{}}]})");
  const auto key_json = testing::gcp_key_json(cloud_, "/token", key.pkcs8_pem, "proj-1", "sa@p");
  EXPECT_THAT(live_rows("gcp", key_json),
              ElementsAre("d1 waste_candidate gcp_live", "gcp-rec-1 rightsizing_candidate gcp_live",
                          "gcp-rec-2 rightsizing_candidate gcp_live"));
  // A key that cannot be read builds no scanner.
  EXPECT_THAT(live_rows("gcp", "{}"), ElementsAre("(no scanner)"));
}

TEST_F(MonitorProvidersTest, TemplateCloudsReadTheirMembersAndRunInstancesThenVolumes) {
  testing::FakeHttpServer api;
  context_.base_url.clear();  // the credentials' endpoint says where the calls go
  std::vector<std::string> auth;
  api.on("GET", "*", [&auth](const testing::FakeRequest& request) {
    for (const auto& [name, value] : request.headers) auth.push_back(value);
    std::string path = request.path;
    std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return std::tolower(c); });
    if (path.find("instance") != std::string::npos || path.find("server") != std::string::npos)
      return FakeResponse::text(
          200,
          R"({"instances":[{"id":"i-1","status":"stopped","state":"STOPPED","name":"web","contract":{"type":"HOURLY","state":"ACTIVE"}}]})",
          "application/json");
    return FakeResponse::text(200, R"({"volumes":[{"id":"v-1","name":"data","size_gb":20,"status":"available"}]})",
                              "application/json");
  });
  const std::string endpoint = api.base_url();
  // Leaseweb's API has no volumes: its volume check fails and gives no rows.
  struct Case {
    const char* provider;
    std::string credentials;
    std::size_t rows;
  } cases[] = {
      {"civo", R"({"token":"tok","endpoint":")" + endpoint + R"("})", 2},
      {"gcore", R"({"token":"tok","project_id":"1","region_id":"76","endpoint":")" + endpoint + R"("})", 2},
      {"leaseweb", R"({"token":"tok","endpoint":")" + endpoint + R"("})", 1},
  };
  for (const auto& c : cases) {
    auth.clear();
    auto rows = live_rows(c.provider, c.credentials);
    const std::vector<std::string> expected_starts = {"i-1 ", "v-1 "};
    ASSERT_EQ(rows.size(), c.rows) << c.provider;
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_THAT(rows[i], ::testing::StartsWith(expected_starts[i]));
    for (const auto& row : rows) EXPECT_THAT(row, ::testing::EndsWith(std::string(" ") + c.provider + "_live"));
    EXPECT_THAT(auth, ::testing::Contains(::testing::HasSubstr("tok"))) << c.provider;
  }
  // The members each template cloud reads, in order; the first one is required.
  const struct {
    const char* provider;
    std::string credentials;
    std::optional<std::vector<std::string>> values;
  } forms[] = {
      {"upcloud", " admin:pa:ss ", std::vector<std::string>{"admin", "pa:ss", ""}},
      {"contabo", R"({"client_id":"c","client_secret":"s","username":"u","password":"p"})", std::nullopt},
      {"contabo", R"({"token":"t","client_id":"c"})", std::vector<std::string>{"t", "c", "", "", "", ""}},
      {"openstack", "plain-token", std::vector<std::string>{"plain-token", "", ""}},
      {"equinix", R"({"token":"t","project_id":"p"})", std::vector<std::string>{"t", "", "p"}},
  };
  for (const auto& f : forms) {
    auto values = read_monitor_credentials(providers::monitor_providers().at(f.provider), f.credentials);
    EXPECT_EQ(values, f.values) << f.provider << " " << f.credentials;
  }
}

// Hetzner, Scaleway, IONOS, Exoscale and OVHcloud: servers (instances), then volumes, from the
// stored credentials; keys the provider refuses give no rows. The IONOS answers are collections
// and resources as the IONOS SDK models (sdk-go v6.3) describe them.
TEST_F(MonitorProvidersTest, SignedAndPagedRestCloudsRunServersThenVolumes) {
  testing::FakeHttpServer api, ovh_api;
  context_.base_url = api.base_url();
  context_.endpoints.set("ovh", ovh::kEuropeService, ovh_api.base_url());
  const std::map<std::string, std::string> answers = {
      {"/v1/servers",
       R"({"servers":[{"id":1,"status":"off","protection":{"delete":false},"load_balancers":[],"outgoing_traffic":0,"ingoing_traffic":0}]})"},
      {"/v1/volumes", R"({"volumes":[{"id":2,"status":"available","server":null,"protection":{"delete":false}}]})"},
      {"/instance/v1/zones/z1/servers", R"({"servers":[{"id":"s-1","state":"stopped","protected":false}]})"},
      {"/instance/v1/zones/z1/volumes", R"({"volumes":[{"id":"v-1","server":null,"state":"available"}]})"},
      {"/block/v1/zones/z1/volumes", R"({"volumes":[],"total_count":0})"},
      {"/datacenters",
       R"({"id":"datacenters","type":"collection","href":"/cloudapi/v6/datacenters","items":[
           {"id":"dc","type":"datacenter","href":"/cloudapi/v6/datacenters/dc","metadata":{"state":"AVAILABLE"},
            "properties":{"name":"prod","location":"de/fra","secAuthProtection":false}}]})"},
      {"/datacenters/dc/servers",
       R"({"id":"dc-servers","type":"collection","href":"/cloudapi/v6/datacenters/dc/servers","items":[
           {"id":"s-2","type":"server","href":"/cloudapi/v6/datacenters/dc/servers/s-2","metadata":{"state":"INACTIVE"},
            "properties":{"name":"web","cores":2,"ram":4096,"vmState":"SHUTOFF","type":"ENTERPRISE"}}]})"},
      {"/datacenters/dc/servers/s-2/volumes",
       R"({"id":"s-2-volumes","type":"collection","href":"/cloudapi/v6/datacenters/dc/servers/s-2/volumes","items":[]})"},
      {"/datacenters/dc/volumes",
       R"({"id":"dc-volumes","type":"collection","href":"/cloudapi/v6/datacenters/dc/volumes","items":[
           {"id":"v-2","type":"volume","href":"/cloudapi/v6/datacenters/dc/volumes/v-2","metadata":{"state":"AVAILABLE"},
            "properties":{"name":"data","type":"HDD","size":50}}]})"},
      {"/instance", R"({"instances":[{"id":"m-1","state":"stopped"}]})"},
      {"/instance-pool", R"({"instance-pools":[]})"},
      {"/block-storage", R"({"block-storage-volumes":[{"id":"x-1","state":"detached","size":10}]})"},
  };
  api.on("GET", "*", [&answers](const testing::FakeRequest& r) {
    std::string key = r.path;
    if (r.header("Authorization").value_or("").starts_with("EXO2-HMAC-SHA256 ")) {  // Exoscale: signed
      if (!testing::exoscale_v2_signed_by(r, "k", "s", std::time(nullptr))) return testing::exoscale_v2_refusal();
    } else if (r.header("Authorization") != "Bearer tok" && r.header("X-Auth-Token") != "tok") {
      return FakeResponse::text(401, "denied");
    }
    auto it = answers.find(key);
    return it == answers.end() ? FakeResponse::text(404, "none")
                               : FakeResponse::text(200, it->second, "application/json");
  });
  testing::serve_ovh_api(ovh_api, {}, [](const testing::FakeRequest& r) {
    if (r.path == "/1.0/cloud/project") return FakeResponse::text(200, R"(["p1"])", "application/json");
    if (r.path == "/1.0/cloud/project/p1/instance")
      return FakeResponse::text(200, R"([{"id":"i-1","status":"STOPPED","monthlyBilling":null}])", "application/json");
    if (r.path == "/1.0/cloud/project/p1/kube" || r.path == "/1.0/cloud/project/p1/volume/snapshot")
      return FakeResponse::text(200, "[]", "application/json");
    return FakeResponse::text(200, R"([{"id":"v-3","status":"available","attachedTo":[]}])", "application/json");
  });
  const std::string ovh_keys = R"("application_key":"app","consumer_key":"con")";
  const struct {
    const char* provider;
    std::string credentials;
    std::vector<std::string> ids;  // of the live rows, in order
  } cases[] = {
      {"hetzner", " tok\n", {"1", "2"}},
      {"scaleway", R"({"token":"tok","zones":"z1"})", {"s-1", "v-1"}},
      {"ionos", "tok", {"s-2", "v-2"}},
      {"exoscale", R"({"api_key":"k","secret_key":"s"})", {"m-1", "x-1"}},
      {"ovh", "{" + ovh_keys + R"(,"application_secret":"sec"})", {"i-1", "v-3"}},
      {"hetzner", "bad", {}},
      {"exoscale", R"({"api_key":"k","secret_key":"wrong"})", {}},
      {"ovh", "{" + ovh_keys + R"(,"application_secret":"wrong"})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.provider) + " " + c.credentials);
    auto rows = live_rows(c.provider, c.credentials);
    ASSERT_EQ(rows.size(), c.ids.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i], c.ids[i] + " waste_candidate " + c.provider + "_live");
  }
}

// A live check keeps what its judgement found when it could not judge everything (Hetzner Cloud
// API v1 lists): a volume without a status adds no row and costs the volume beside it nothing.
TEST_F(MonitorProvidersTest, AnUnjudgedResourceAddsNoRowAndKeepsTheFindings) {
  testing::FakeHttpServer api;
  context_.base_url = api.base_url();
  api.on(
      "GET", "/v1/servers",
      FakeResponse::text(
          200,
          R"({"servers":[{"id":1,"status":"off","protection":{"delete":false},"load_balancers":[],"outgoing_traffic":0,"ingoing_traffic":0}]})",
          "application/json"));
  api.on("GET", "/v1/volumes",
         FakeResponse::text(200,
                            R"({"volumes":[{"id":2,"status":"available","server":null,"protection":{"delete":false}},)"
                            R"({"id":3,"server":null}]})",
                            "application/json"));
  EXPECT_THAT(live_rows("hetzner", "tok"),
              ElementsAre("1 waste_candidate hetzner_live", "2 waste_candidate hetzner_live"));
}

// IBM, Oracle and Cloudflare: their two checks each, over the fake's own addresses.
TEST_F(MonitorProvidersTest, IbmOracleAndCloudflareRunTheirTwoChecks) {
  auto key = testing::RsaTestKey::create();
  for (const char* service : {"iam", "vpc"}) context_.endpoints.set("ibm", service, cloud_.base_url());
  for (const char* service : {"iaas", "identity"}) context_.endpoints.set("oracle", service, cloud_.base_url());
  context_.base_url = cloud_.base_url();
  cloud_.on("POST", "/identity/token", FakeResponse::text(200, R"({"access_token":"tok"})", "application/json"));
  answer("/v1/instances", R"({"instances":[{"id":"ibm-i","name":"a","status":"stopped","lifecycle_state":"stable",
      "status_reasons":[]}]})");
  answer("/v1/instance_groups", R"({"instance_groups":[],"limit":50,"total_count":0})");
  answer("/v1/volumes", R"({"volumes":[{"id":"ibm-v","name":"b","status":"available","volume_attachments":[]}]})");
  answer("/v1/backup_policies", R"({"backup_policies":[],"limit":50,"total_count":0})");
  cloud_.on("GET", "/20160918/instances",
            testing::oracle_signed({"t/u/f", key.public_pem}, [](const testing::FakeRequest&) {
              return FakeResponse::text(200, R"([{"id":"oci-i","lifecycleState":"STOPPED"}])", "application/json");
            }));
  cloud_.on("GET", "/20160918/volumes",
            testing::oracle_signed({"t/u/f", key.public_pem}, [](const testing::FakeRequest&) {
              return FakeResponse::text(200, R"([{"id":"oci-v","lifecycleState":"AVAILABLE"}])", "application/json");
            }));
  for (const char* path : {"/20160918/volumeAttachments", "/20160918/compartments", "/20160918/instancePools",
                           "/20160918/volumeBackupPolicyAssignments"})
    cloud_.on("GET", path, testing::oracle_signed({"t/u/f", key.public_pem}, [](const testing::FakeRequest&) {
                return FakeResponse::text(200, "[]", "application/json");
              }));
  answer("/client/v4/zones", R"({"result":[{"id":"z","name":"a.example"}]})");
  answer("/client/v4/zones/z/dns_records", R"({"result":[{"id":"cf-r","type":"A","content":"10.0.0.1"}]})");
  answer("/client/v4/accounts/a/r2/buckets",
         R"({"result":{"buckets":[{"name":"cf-b","creation_date":"2020-01-01T00:00:00Z"}]}})");
  const std::string oracle = R"({"tenancy_id":"t","user_id":"u","fingerprint":"f","private_key":)" +
                             json::dump(json::Value(key.pkcs8_pem)) + "}";
  EXPECT_THAT(live_rows("ibm", R"({"api_key":"k"})"),
              ElementsAre("ibm-i waste_candidate ibm_live", "ibm-v waste_candidate ibm_live"));
  EXPECT_THAT(live_rows("oracle", oracle),
              ElementsAre("oci-i waste_candidate oracle_live", "oci-v waste_candidate oracle_live"));
  EXPECT_THAT(live_rows("cloudflare", R"({"token":"x","account_id":"a"})"),
              ElementsAre("cf-r finding cloudflare_live", "cf-b finding cloudflare_live"));
}

TEST_F(MonitorProvidersTest, BaiduVolcengineAndTianyiRunTheirTwoSignedChecks) {
  testing::FakeKeys keys;
  testing::SignedFake fake(
      {"*.bj.baidubce.com", "open.volcengineapi.com", "ctecs-global.ctapi.ctyun.cn", "ebs-global.ctapi.ctyun.cn"},
      [&keys](const testing::FakeRequest& r) {
        std::string host = r.header("Host").value_or("");
        if (host.ends_with("baidubce.com")) return testing::bce_refusal(r, keys);
        if (host.ends_with("ctyun.cn")) return testing::eop_refusal(r, keys);
        const bool volumes = r.query.find("DescribeVolumes") != std::string::npos;
        return testing::volcengine_refusal(r, keys, "cn-beijing", volumes ? "storage_ebs" : "ecs");
      });
  fake.serve(
      [](const testing::FakeRequest& r) {
        std::string host = r.header("Host").value_or("");
        auto json = [](const char* body) { return FakeResponse::text(200, body, "application/json"); };
        if (host == "bcc.bj.baidubce.com" && r.path == "/v2/instance")
          return json(R"({"instances":[{"id":"bd-i","status":"Stopped"}]})");
        if (host == "bcc.bj.baidubce.com" && r.path == "/v2/volume")
          return json(R"({"volumes":[{"id":"bd-v","diskSizeInGB":5,"status":"Available"}]})");
        if (r.query.find("DescribeInstances") != std::string::npos)
          return json(R"({"Result":{"Instances":[{"InstanceId":"vo-i","Status":"STOPPED"}]}})");
        if (r.query.find("DescribeVolumes") != std::string::npos)
          return json(R"({"Result":{"Volumes":[{"VolumeId":"vo-v","Size":5,"Status":"available"}]}})");
        if (r.path == "/v4/ecs/list-instances")
          return json(R"({"statusCode":800,"returnObj":{"totalPage":1,"results":[
              {"instanceID":"ty-i","instanceStatus":"stopped"}]}})");
        return json(R"({"statusCode":800,"returnObj":{"totalPage":1,"diskList":[
            {"diskID":"ty-v","diskStatus":"unattached","diskSize":5}]}})");
      },
      "{}");
  context_.extra_ca_file = fake.server().ca_file().string();
  for (const char* provider : {"baidu", "volcengine", "tianyi"})
    context_.endpoints.set(provider, signed_api::kFakeAddressService, fake.address());
  const std::string credentials =
      R"({"access_key":")" + keys.access_key + R"(","secret_key":")" + keys.secret_key + "\"}";
  EXPECT_THAT(live_rows("baidu", credentials),
              ElementsAre("bd-i waste_candidate baidu_live", "bd-v waste_candidate baidu_live"));
  EXPECT_THAT(live_rows("volcengine", credentials),
              ElementsAre("vo-i waste_candidate volcengine_live", "vo-v waste_candidate volcengine_live"));
  EXPECT_THAT(live_rows("tianyi", credentials),
              ElementsAre("ty-i waste_candidate tianyi_live", "ty-v waste_candidate tianyi_live"));
  EXPECT_TRUE(fake.refusals().empty()) << fake.refusals().front();
}

// Tencent Cloud: every host reaches one fake behind the independent TC3 verifier; the live rows
// are its stopped instances, then its unattached disks.
TEST_F(MonitorProvidersTest, TencentRunsInstancesThenDisks) {
  testing::FakeHttpServer tencent(
      {.tls = true, .dns_names = testing::signed_cloud_dns_names(testing::FakeCloud::tencent, "ap-guangzhou")});
  testing::serve_signed_cloud(tencent, testing::FakeCloud::tencent, {}, [](const testing::FakeRequest& r) {
    if (testing::request_action(r) == "DescribeInstances")
      return FakeResponse::text(
          200, R"({"Response":{"TotalCount":1,"InstanceSet":[{"InstanceId":"ins-1","InstanceState":"STOPPED"}]}})",
          "application/json");
    return FakeResponse::text(
        200, R"({"Response":{"TotalCount":1,"DiskSet":[{"DiskId":"disk-1","DiskSize":10,"DiskState":"UNATTACHED"}]}})",
        "application/json");
  });
  context_.extra_ca_file = tencent.ca_file().string();
  context_.endpoints.set("tencent", signed_api::kFakeAddressService, tencent.base_url());
  EXPECT_THAT(live_rows("tencent", R"({"secret_id":"test-key-id","secret_key":"test-secret"})"),
              ElementsAre(::testing::StartsWith("ins-1 "), ::testing::StartsWith("disk-1 ")));
}

}  // namespace
}  // namespace veydrin::monitor
