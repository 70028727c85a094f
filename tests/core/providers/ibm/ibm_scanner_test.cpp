// The IBM Cloud scanner against a fake IAM, VPC, Resource Controller and COS on 127.0.0.1; the
// regional VPC host reaches the fake over TLS through the client's connect-to map.
// Follows IBM's API docs: IAM token, VPC API (its 2025-12-16 models in vpc-java-sdk 0.29.0),
// Resource Controller v2, COS S3 API (extended bucket listing).
#include "core/providers/ibm/ibm_scanner.h"

#include <gtest/gtest.h>

#include "core/net/url.h"
#include "tests/core/providers/shared/bucket_listings.h"
#include "tests/core/providers/shared/bucket_proof_fixture.h"
#include "tests/core/providers/shared/signed_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/proof_table.h"

namespace veydrin::ibm {
namespace {

using testing::FakeHttpServer;
using testing::FakeRequest;
using testing::FakeResponse;
using namespace std::chrono_literals;

constexpr std::int64_t kNow = 1'767'225'600;  // 2026-01-01T00:00:00Z

FakeResponse json(std::string body, int status = 200) { return testing::json_answer(std::move(body), status); }

// One TLS fake for IAM, the regional VPC API and the Resource Controller, reached by their names.
struct IbmFake {
  FakeHttpServer server{
      {.tls = true, .dns_names = {"iam.test-cloud.example", "rc.test-cloud.example", "*.vpc.test-cloud.example"}}};

  IbmFake() {
    server.on("POST", "/identity/token", [](const FakeRequest& r) {
      if (r.body != "grant_type=urn%3Aibm%3Aparams%3Aoauth%3Agrant-type%3Aapikey&apikey=key-1")
        return json(R"({"errorCode":"BXNIM0415E","errorMessage":"Provided API key could not be found."})", 400);
      return json(R"({"access_token":"tok","token_type":"Bearer"})");
    });
    server.on("GET", "/v2/resource_instances", json(R"({"resources":[]})"));
    server.on("GET", "/v1/instance_groups",
              json(R"({"first":{"href":"h"},"instance_groups":[],"limit":50,"total_count":0})"));
    server.on("GET", "/v1/backup_policies",
              json(R"({"first":{"href":"h"},"backup_policies":[],"limit":50,"total_count":0})"));
  }

  IbmSettings settings() const {
    IbmSettings s;
    s.iam_base_url = "https://iam.test-cloud.example";
    s.resource_controller_base_url = "https://rc.test-cloud.example";
    s.vpc_domain = "vpc.test-cloud.example";
    s.extra_ca_file = server.ca_file().string();
    s.connect_to = {server.connect_to("iam.test-cloud.example"), server.connect_to("rc.test-cloud.example"),
                    server.connect_to("eu-de.vpc.test-cloud.example"),
                    server.connect_to("us-south.vpc.test-cloud.example")};
    s.clock = [] { return kNow; };
    return s;
  }
  IbmScanner scanner(std::string_view region = "eu-de", std::string_view cos = "",
                     std::string_view instance_id = "") const {
    return IbmScanner("  key-1 ", region, cos, instance_id, settings());
  }
};

using testing::id_costs;
using testing::IdCosts;

// One resource per state and member the VPC API names for use or passage; only the truly unused
// one of each list is advised for deletion.
TEST(IbmScanner, OnlyProvenUnusedResourcesAreAdvisedForDeletion) {
  IbmFake fake;
  std::string instances;
  for (const char* status :
       {"deleting", "failed", "pending", "restarting", "resuming", "running", "starting", "stopping", "suspended"})
    instances += std::string(R"({"id":"i-)") + status + R"(","name":"n","status":")" + status +
                 R"(","lifecycle_state":"stable","status_reasons":[]},)";
  fake.server.on(
      "GET", "/v1/instances",
      json(R"({"instances":[)" + instances +
           R"({"id":"i-free","name":"n","status":"stopped","lifecycle_state":"stable","status_reasons":[]}]})"));
  fake.server.on("GET", "/v1/floating_ips", json(R"({"floating_ips":[
      {"id":"f-deleting","address":"a","status":"deleting"},{"id":"f-failed","address":"a","status":"failed"},
      {"id":"f-target","address":"a","status":"available","target":{"id":"nic","resource_type":"network_interface"}},
      {"id":"f-free","address":"a","status":"available"}]})"));
  fake.server.on("GET", "/v1/volumes", json(R"({"volumes":[
      {"id":"v-pending","name":"n","status":"pending"},{"id":"v-updating","name":"n","status":"updating"},
      {"id":"v-pending-deletion","name":"n","status":"pending_deletion"},
      {"id":"v-attached","name":"n","status":"available","volume_attachments":[{"id":"att"}]},
      {"id":"v-state","name":"n","status":"available","attachment_state":"attached"},
      {"id":"v-busy","name":"n","status":"available","busy":true},
      {"id":"v-free","name":"n","status":"available","attachment_state":"unattached","busy":false,
       "volume_attachments":[]}]})"));
  fake.server.on("GET", "/v1/load_balancers", json(R"({"load_balancers":[
      {"id":"l-create","name":"n","pools":[],"provisioning_status":"create_pending","listeners":[]},
      {"id":"l-update","name":"n","pools":[],"provisioning_status":"update_pending","listeners":[]},
      {"id":"l-pools","name":"n","pools":[{"id":"p"}],"provisioning_status":"active","listeners":[]},
      {"id":"l-free","name":"n","pools":[],"provisioning_status":"active","listeners":[]}]})"));
  fake.server.on("GET", "/v1/snapshots", json(R"({"snapshots":[
      {"id":"s-pending","name":"n","created_at":"2020-01-01T00:00:00Z","lifecycle_state":"pending"},
      {"id":"s-deleting","name":"n","created_at":"2020-01-01T00:00:00Z","lifecycle_state":"deleting"},
      {"id":"s-updating","name":"n","created_at":"2020-01-01T00:00:00Z","lifecycle_state":"updating"},
      {"id":"s-suspended","name":"n","created_at":"2020-01-01T00:00:00Z","lifecycle_state":"suspended"},
      {"id":"s-waiting","name":"n","created_at":"2020-01-01T00:00:00Z","lifecycle_state":"waiting"},
      {"id":"s-clones","name":"n","created_at":"2020-01-01T00:00:00Z","lifecycle_state":"stable",
       "clones":[{"available":true,"created_at":"2020-01-02T00:00:00Z","zone":{"name":"us-south-1"}}]},
      {"id":"s-backup","name":"n","created_at":"2020-01-01T00:00:00Z","lifecycle_state":"stable",
       "backup_policy_plan":{"id":"r006-plan","name":"daily","resource_type":"backup_policy_plan"}},
      {"id":"s-group","name":"n","created_at":"2020-01-01T00:00:00Z","lifecycle_state":"stable",
       "snapshot_consistency_group":{"id":"r006-group","name":"g","resource_type":"snapshot_consistency_group"}},
      {"id":"s-free","name":"n","created_at":"2020-01-01T00:00:00Z","lifecycle_state":"stable","clones":[]}]})"));
  auto scanner = fake.scanner();
  using V = std::vector<std::string>;
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_instances().found), V{"i-free"});
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_floating_ips().found), V{"f-free"});
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_block_storage().found), V{"v-free"});
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_load_balancers().found), V{"l-free"});
  EXPECT_EQ(testing::ids_of_findings(scanner.scan_snapshots().found), V{"s-free"});
}

// What the code did before: every stopped instance got DELETE, also one an instance group manages,
// one still being updated, one stopped while an image is captured from it, one the provider
// stopped and one on a reservation or a dedicated host, billed whether it exists or not.
TEST(IbmProof, EveryInstanceMemberThatShowsUseKeepsDeleteAway) {
  IbmFake fake;
  auto instance = [](const char* id, const char* status, const char* lifecycle, const char* reasons) {
    return std::string(R"({"id":")") + id + R"(","name":"n","status":")" + status + R"(","lifecycle_state":")" +
           lifecycle + R"(","status_reasons":[)" + reasons + "]}";
  };
  auto reason = [](const char* code) {
    return std::string(R"({"code":")") + code + R"(","message":"m","more_info":"https://cloud.ibm.com/docs"})";
  };
  fake.server.on(
      "GET", "/v1/instances",
      json(R"({"instances":[)" + instance("i-unused", "stopped", "stable", "") + "," +
           instance("i-running", "running", "stable", "") + "," + instance("i-updating", "stopped", "updating", "") +
           "," + instance("i-imaging", "stopped", "stable", reason("stopped_for_image_creation").c_str()) + "," +
           instance("i-preempted", "stopped", "stable", reason("stopped_by_preemption").c_str()) + "," +
           instance("i-host-failed", "stopped", "stable", reason("stopped_by_host_failure").c_str()) + "," +
           instance("i-grouped", "stopped", "stable", "") + "," +
           R"({"id":"i-member","name":"n","status":"stopped","lifecycle_state":"stable","status_reasons":[],
            "instance_group_membership":{"id":"m-2","href":"h","name":"m","instance_group":{"id":"g-2","href":"h",
            "name":"g","crn":"crn"}}},
           {"id":"i-reserved","name":"n","status":"stopped","lifecycle_state":"stable","status_reasons":[],
            "reservation":{"id":"r-1","crn":"crn","href":"h","name":"r","resource_type":"reservation"}},
           {"id":"i-dedicated","name":"n","status":"stopped","lifecycle_state":"stable","status_reasons":[],
            "dedicated_host":{"id":"dh-1","crn":"crn","href":"h","name":"d","resource_type":"dedicated_host"}},
           {"id":"i-undated","name":"n","status":"stopped"}]})"));
  fake.server.on("GET", "/v1/instance_groups", json(R"({"first":{"href":"h"},"limit":50,"total_count":1,
      "instance_groups":[{"id":"g-1","name":"web","status":"healthy"}]})"));
  fake.server.on("GET", "/v1/instance_groups/g-1/memberships", json(R"({"first":{"href":"h"},"limit":50,
      "total_count":1,"memberships":[{"id":"m-1","name":"m","status":"healthy","delete_instance_on_membership_delete":true,
      "instance":{"id":"i-grouped","name":"n","crn":"crn","href":"h"}}]})"));
  auto result = fake.scanner().scan_instances();
  testing::ProofRun proof("tests/core/providers/ibm/proof/ibm_vpc_idle.proof.md");
  proof.judge(result, {"i-unused", "i-running", "i-updating", "i-imaging", "i-preempted", "i-host-failed", "i-grouped",
                       "i-member", "i-reserved", "i-dedicated"});
  // Without its lifecycle state an instance is unjudged, never unused.
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "i-undated lifecycle_state");
}

// What the code did before: DELETE for every active load balancer without pools, also one whose
// listener redirects without a pool, one another load balancer's pool sends to, one a Private Path
// service gateway publishes and one whose pools were not given.
TEST(IbmProof, EveryLoadBalancerMemberThatShowsUseKeepsDeleteAway) {
  IbmFake fake;
  fake.server.on("GET", "/v1/load_balancers", json(R"({"load_balancers":[
      {"id":"l-unused","name":"n","pools":[],"listeners":[],"provisioning_status":"active"},
      {"id":"l-pools","name":"n","pools":[{"id":"p","name":"p","href":"h"}],"listeners":[],
       "provisioning_status":"active"},
      {"id":"l-listening","name":"n","pools":[],"listeners":[{"id":"li","href":"h"}],"provisioning_status":"active"},
      {"id":"l-attached","name":"n","pools":[],"listeners":[],"provisioning_status":"active",
       "attached_load_balancer_pool_members":[{"id":"pm","href":"h"}]},
      {"id":"l-updating","name":"n","pools":[],"listeners":[],"provisioning_status":"update_pending"},
      {"id":"l-private-path","name":"n","pools":[],"listeners":[],"provisioning_status":"active",
       "is_private_path":true},
      {"id":"l-path-mode","name":"n","pools":[],"listeners":[],"provisioning_status":"active",
       "access_mode":"private_path"},
      {"id":"l-unlisted","name":"n","pools":[],"provisioning_status":"active"},
      {"id":"l-poolless","name":"n","listeners":[],"provisioning_status":"active"}]})"));
  auto result = fake.scanner().scan_load_balancers();
  testing::ProofRun proof("tests/core/providers/ibm/proof/ibm_lb_idle.proof.md");
  proof.judge(result,
              {"l-unused", "l-pools", "l-listening", "l-attached", "l-updating", "l-private-path", "l-path-mode"});
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "l-unlisted listeners");
  EXPECT_EQ(result.unjudged[1].request, "l-poolless pools");
}

TEST(IbmProof, EveryFloatingIpMemberThatShowsUseKeepsDeleteAway) {
  IbmFake fake;
  fake.server.on("GET", "/v1/floating_ips", json(R"({"floating_ips":[
      {"id":"f-unused","address":"a","status":"available"},
      {"id":"f-pending","address":"a","status":"pending"},
      {"id":"f-bound","address":"a","status":"available",
       "target":{"id":"nic","href":"h","name":"n","resource_type":"network_interface"}},
      {"id":"f-gateway","address":"a","status":"available",
       "target":{"id":"pgw","crn":"crn","href":"h","name":"n","resource_type":"public_gateway"}}]})"));
  testing::ProofRun proof("tests/core/providers/ibm/proof/ibm_fip_unused.proof.md");
  proof.judge(fake.scanner().scan_floating_ips(), {"f-unused", "f-pending", "f-bound", "f-gateway"});
}

// What the code did before: a volume whose attachments were not given read as unattached, one a
// running instance has active was not read, and one a backup policy keeps backing up got DELETE.
TEST(IbmProof, EveryVolumeMemberThatShowsUseKeepsDeleteAway) {
  IbmFake fake;
  fake.server.on("GET", "/v1/volumes", json(R"({"volumes":[
      {"id":"v-unused","name":"n","status":"available","attachment_state":"unattached","busy":false,
       "active":false,"volume_attachments":[],"user_tags":["env:dev"]},
      {"id":"v-active","name":"n","status":"available","active":true,"volume_attachments":[]},
      {"id":"v-state","name":"n","status":"available","attachment_state":"attached","volume_attachments":[]},
      {"id":"v-busy","name":"n","status":"available","busy":true,"volume_attachments":[]},
      {"id":"v-pending","name":"n","status":"pending","volume_attachments":[]},
      {"id":"v-attached","name":"n","status":"available",
       "volume_attachments":[{"id":"att","href":"h","name":"a","type":"data"}]},
      {"id":"v-unlisted","name":"n","status":"available","user_tags":[]},
      {"id":"v-backed","name":"n","status":"available","volume_attachments":[],"user_tags":["env:prod"]},
      {"id":"v-untagged","name":"n","status":"available","volume_attachments":[]}]})"));
  // One policy in each shape the API versions give; the share policy selects no volume.
  fake.server.on("GET", "/v1/backup_policies", json(R"({"first":{"href":"h"},"limit":50,"backup_policies":[
      {"id":"bp-1","name":"daily","match_resource_type":"volume","match_user_tags":["env:prod"],"plans":[]},
      {"id":"bp-2","name":"old","match_resource_types":["volume"],"match_user_tags":["tier:gold"],"plans":[]},
      {"id":"bp-3","name":"shares","match_resource_type":"share","match_user_tags":["env:test"],"plans":[]}]})"));
  auto result = fake.scanner().scan_block_storage();
  testing::ProofRun proof("tests/core/providers/ibm/proof/ibm_block_orphan.proof.md");
  proof.judge(result, {"v-unused", "v-active", "v-state", "v-busy", "v-pending", "v-attached", "v-backed"});
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "v-unlisted volume_attachments");
  // With a policy selecting volumes by tag, a volume whose tags are not given is unknown.
  EXPECT_EQ(result.unjudged[1].request, "v-untagged user_tags");
}

// What the code did before: a snapshot without a readable creation time passed in silence.
TEST(IbmProof, EverySnapshotMemberThatShowsUseKeepsDeleteAway) {
  IbmFake fake;
  auto snapshot = [](const char* id, const char* created, const char* rest) {
    return std::string(R"({"id":")") + id + R"(","name":"n","lifecycle_state":"stable","created_at":")" + created +
           "\"" + rest + "}";
  };
  const char* old = "2020-01-01T00:00:00Z";
  fake.server.on(
      "GET", "/v1/snapshots",
      json(R"({"snapshots":[)" + snapshot("s-unused", old, R"(,"clones":[])") + "," +
           snapshot("s-recent", "2025-12-30T00:00:00Z", "") + "," +
           snapshot("s-clones", old, R"(,"clones":[{"available":true,"zone":{"name":"us-south-1"}}])") + "," +
           snapshot("s-backup", old,
                    R"(,"backup_policy_plan":{"id":"p","name":"d","resource_type":"backup_policy_plan"})") +
           "," +
           snapshot(
               "s-group", old,
               R"(,"snapshot_consistency_group":{"id":"g","name":"g","resource_type":"snapshot_consistency_group"})") +
           "," + R"({"id":"s-pending","name":"n","lifecycle_state":"pending","created_at":"2020-01-01T00:00:00Z"},
           {"id":"s-undated","name":"n","lifecycle_state":"stable"},
           {"id":"s-garbled","name":"n","lifecycle_state":"stable","created_at":"yesterday"}]})"));
  auto result = fake.scanner().scan_snapshots();
  testing::ProofRun proof("tests/core/providers/ibm/proof/ibm_snap_old.proof.md");
  proof.judge(result, {"s-unused", "s-recent", "s-clones", "s-backup", "s-group", "s-pending"});
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "s-undated created_at");
  EXPECT_EQ(result.unjudged[1].request, "s-garbled created_at");
}

TEST(IbmScanner, NormalisesRegionEndpointAndInstanceId) {
  struct Case {
    std::string_view region, cos, id;
    std::string want_region, want_cos;
    std::optional<std::string> want_id;
  } cases[] = {
      {"", "", "", "us-south", "https://s3.us-south.cloud-object-storage.appdomain.cloud", std::nullopt},
      {"  ", "cos.example.test//", "  ", "us-south", "https://cos.example.test", std::nullopt},
      {" eu-de ", "http://127.0.0.1:9/", " abc ", "eu-de", "http://127.0.0.1:9", "abc"},
      {"jp-tok", " https://x.example.test/// ", "", "jp-tok", "https://x.example.test", std::nullopt},
  };
  for (const auto& c : cases) {
    IbmScanner scanner("k", c.region, c.cos, c.id);
    EXPECT_EQ(scanner.region(), c.want_region);
    EXPECT_EQ(scanner.cos_endpoint(), c.want_cos);
    EXPECT_EQ(scanner.cos_service_instance_id(), c.want_id);
  }
  EXPECT_THROW(IbmScanner("k", "us-south.evil.example/x").cos_endpoint(), std::exception);
}

TEST(IbmScanner, VpcChecksReadTheRegionalHostOverTlsAndFollowPages) {
  IbmFake fake;
  fake.server.on("GET", "/v1/instances", [](const FakeRequest& r) {
    if (r.query.find("start=p2") != std::string::npos)
      return json(R"({"instances":[{"id":"i3","name":"c","status":"stopped","lifecycle_state":"stable",
        "status_reasons":[]}]})");
    return json(R"({"instances":[{"id":"i1","name":"a","status":"stopped","lifecycle_state":"stable",
      "status_reasons":[]},{"id":"i2","name":"b","status":"running"},{"id":"i4","name":"d","status":"Stopped"}],
      "next":{"href":"https://eu-de.vpc.test-cloud.example/v1/instances?start=p2&limit=3"}})");
  });
  fake.server.on("GET", "/v1/floating_ips", json(R"({"floating_ips":[
      {"id":"f1","address":"203.0.113.1","status":"available"},
      {"id":"f2","address":"203.0.113.2","status":"available","target":null},
      {"id":"f3","address":"203.0.113.3","status":"available","target":{"id":"nic"}},
      {"id":"f4","address":"203.0.113.4","status":"pending"}]})"));
  fake.server.on("GET", "/v1/volumes", json(R"({"volumes":[
      {"id":"v1","name":"small","status":"available","volume_attachments":[],"capacity":10,"profile":{"name":"general-purpose"}},
      {"id":"v2","name":"fast","status":"unattached","volume_attachments":[],"capacity":100,"profile":{"name":"5iops-tier"}},
      {"id":"v3","name":"plain","status":"available","volume_attachments":[],"capacity":100},
      {"id":"v4","name":"nocap","status":"available","volume_attachments":[],"profile":{}},
      {"id":"v5","name":"boot","status":"available","capacity":100,"volume_attachments":[{"id":"att"}]},
      {"id":"v6","name":"p","status":"pending","capacity":100}]})"));
  fake.server.on("GET", "/v1/load_balancers", json(R"({"load_balancers":[
      {"id":"l1","name":"a","pools":[],"provisioning_status":"active","listeners":[]},
      {"id":"l2","name":"b","provisioning_status":"active","listeners":[]},
      {"id":"l3","name":"c","pools":null,"provisioning_status":"active","listeners":[]},
      {"id":"l4","name":"d","pools":[{"id":"p"}],"provisioning_status":"active"},
      {"id":"l5","name":"e","pools":[]},
      {"id":"l6","name":"f","pools":[],"provisioning_status":"Active"}]})"));
  fake.server.on("GET", "/v1/snapshots", json(R"({"snapshots":[
      {"id":"s31","name":"old","created_at":"2025-12-01T00:00:00Z"},
      {"id":"s29","name":"new","created_at":"2025-12-03T00:00:00Z"},
      {"id":"cut","name":"edge","created_at":"2025-12-02T00:00:00Z"},
      {"id":"off","name":"offset","created_at":"2025-12-02T01:00:00+02:00"},
      {"id":"none","name":"n"},{"id":"bad","name":"b","created_at":"yesterday"}]})"));

  auto scanner = fake.scanner();
  auto instances = scanner.scan_instances().found;
  ASSERT_EQ(instances.size(), 2u);
  EXPECT_EQ(instances[0],
            (WastedResource{"i1", "IBM", "eu-de", "VPC Instance", "Stopped Instance: a", 40.0, "DELETE"}));
  EXPECT_EQ(instances[1].id, "i3");
  EXPECT_EQ(id_costs(scanner.scan_floating_ips().found), (IdCosts{{"f1", 1.0}, {"f2", 1.0}}));
  EXPECT_EQ(id_costs(scanner.scan_block_storage().found),
            (IdCosts{{"v1", 2.0}, {"v2", 12.0}, {"v3", 10.0}, {"v4", 2.0}}));
  // Pools left out or null are not known to be empty: l2 and l3 are unjudged.
  auto lbs = scanner.scan_load_balancers();
  EXPECT_EQ(id_costs(lbs.found), (IdCosts{{"l1", 45.0}}));
  EXPECT_EQ(lbs.unjudged.size(), 2u);
  EXPECT_EQ(id_costs(scanner.scan_snapshots().found), (IdCosts{{"s31", 5.0}, {"off", 5.0}}));

  for (const auto& r : fake.server.requests()) {
    if (r.path.starts_with("/v1/")) {
      EXPECT_EQ(r.header("Host"), "eu-de.vpc.test-cloud.example");
      EXPECT_EQ(r.header("Authorization"), "Bearer tok");
      EXPECT_TRUE(r.query.starts_with("version=2023-01-01&generation=2")) << r.query;
    }
  }
}

TEST(IbmScanner, RefusalsAndBadRegionsFailTheCheck) {
  IbmFake fake;
  fake.server.on("GET", "/v1/instances", json(R"({"errors":[{"code":"not_authorized","message":"no"}]})", 403));
  fake.server.on("GET", "/v1/volumes", FakeResponse::text(200, "<html>hi</html>"));
  fake.server.on("GET", "/v1/floating_ips", json("{}"));
  auto scanner = fake.scanner();
  EXPECT_THROW(scanner.scan_instances(), std::exception);
  EXPECT_THROW(scanner.scan_block_storage(), std::exception);
  EXPECT_THROW(scanner.scan_floating_ips(), std::exception);

  // A refused key: no list request follows.
  fake.server.clear_requests();
  EXPECT_THROW(IbmScanner("other", "eu-de", "", "", fake.settings()).scan_snapshots(), std::exception);
  ASSERT_EQ(fake.server.request_count(), 1u);

  // A region that is no host label sends nothing at all.
  fake.server.clear_requests();
  for (std::string_view region : {"eu-de.evil.example", "EU-DE", "eu de", "a/b"})
    EXPECT_THROW(fake.scanner(region).scan_instances(), std::exception) << region;
  EXPECT_EQ(fake.server.request_count(), 0u);
  // scan() drops failing checks and never fails.
  EXPECT_NO_THROW(fake.scanner("a/b").scan());
}

TEST(IbmCos, DiscoveryAndCandidates) {
  IbmFake fake;
  fake.server.on("GET", "/v2/resource_instances", json(R"({"resources":[
      {"guid":"g1","id":"crn:v1:a/b/g1-id","crn":"crn:v1:a/b/g1-id","type":"service_instance",
       "resource_id":"dff97f5c-cloud-object-storage"},
      {"guid":"g2","id":"plain-id","name":"My Cloud Object Storage"},
      {"guid":"x","id":"other","name":"Databases","type":5},
      {"guid":" g1 ","id":"ends/","name":"COS","resource_name":"cloud object storage"}]})"));
  auto scanner = fake.scanner("eu-de", "", "g2");
  auto ids = scanner.discover_cos_service_instance_ids("tok");
  EXPECT_EQ(ids, (std::vector<std::string>{"g1", "crn:v1:a/b/g1-id", "g1-id", "g2", "plain-id", "ends/"}));
  auto candidates = scanner.resolve_cos_service_instance_candidates("tok");
  EXPECT_EQ(candidates.discovered, 6u);
  using C = std::optional<std::string>;
  EXPECT_EQ(candidates.list,
            (std::vector<C>{"g2", std::nullopt, "g1", "crn:v1:a/b/g1-id", "g1-id", "plain-id", "ends/"}));
  EXPECT_EQ(extract_resource_guid_from_id("   "), std::nullopt);
  EXPECT_EQ(extract_resource_guid_from_id("a/b/"), std::nullopt);
  EXPECT_EQ(extract_resource_guid_from_id(" whole "), "whole");

  // A refused discovery leaves the configured id and no header.
  fake.server.on("GET", "/v2/resource_instances", json("{}", 500));
  EXPECT_EQ(scanner.resolve_cos_service_instance_candidates("tok").list, (std::vector<C>{"g2", std::nullopt}));
}

TEST(IbmCos, DiscoveryFollowsNextUrl) {
  // Resource Controller v2: rows_count and next_url (a path with next_docid) until the last page.
  IbmFake fake;
  fake.server.on("GET", "/v2/resource_instances", [](const FakeRequest& r) {
    if (r.query == "type=service_instance&limit=200")
      return json(R"({"rows_count":1,"next_url":"/v2/resource_instances?next_docid=d%2B2&limit=200","resources":[
          {"guid":"g1","crn":"crn:v1:bluemix:public:cloud-object-storage:global:a/1::"}]})");
    if (r.query == "next_docid=d%2B2&limit=200")
      return json(R"({"rows_count":1,"next_url":null,"resources":[
          {"guid":"g2","crn":"crn:v1:bluemix:public:cloud-object-storage:global:a/2::"}]})");
    return json(R"({"message":"bad docid","status_code":400})", 400);
  });
  auto ids = fake.scanner().discover_cos_service_instance_ids("tok");
  EXPECT_EQ(ids, (std::vector<std::string>{"g1", "crn:v1:bluemix:public:cloud-object-storage:global:a/1::", "g2",
                                           "crn:v1:bluemix:public:cloud-object-storage:global:a/2::"}));
}

TEST(IbmProof, EveryBucketMemberThatShowsUseKeepsDeleteAway) {
  IbmFake fake;
  std::map<std::string, std::pair<std::string, int>> answers;  // path?query -> (body, status)
  auto fixture = testing::script_bucket_proof(
      "", "arn:aws:s3:::", [](const std::string& bucket) { return "/cos/" + bucket; },
      [&](const std::string& route, const std::string& body, int status) {
        answers[route] = {body, status};
      });
  answers["/cos/?extended"] = {testing::bucket_listing_xml("<ListAllMyBucketsResult><Owner><ID>a</ID></Owner>"
                                                           "<IsTruncated>false</IsTruncated>",
                                                           fixture.buckets,
                                                           "<CreationDate>2024-01-01T00:00:00.000Z</CreationDate>"
                                                           "<LocationConstraint>eu-de-standard</LocationConstraint>"),
                               200};
  fake.server.on("GET", "*", [&answers](const FakeRequest& r) {
    if (!r.path.starts_with("/cos")) return json(R"({"rows_count":0,"resources":[]})");
    auto it = answers.find(r.path + "?" + r.query);
    if (it == answers.end()) return FakeResponse::text(404, "<Error><Code>NoSuchKey</Code></Error>");
    return FakeResponse::text(it->second.second, it->second.first);
  });
  const auto result = fake.scanner("eu-de", fake.server.base_url() + "/cos").scan_cos();
  EXPECT_TRUE(result.unjudged.empty()) << result.unjudged.size();
  testing::ProofRun proof("tests/core/providers/ibm/proof/ibm_cos_unused.proof.md");
  proof.judge(result, fixture.fed);
}

TEST(IbmCos, BucketRegionsComeFromTheExtendedListingAcrossPages) {
  // "GET /?extended" names each bucket's LocationConstraint (a provisioning code) and pages by
  // IsTruncated and marker; the plain listing names no location at all.
  IbmFake fake;
  fake.server.on("GET", "*", [](const FakeRequest& r) {
    if (!r.path.starts_with("/cos")) return json(R"({"rows_count":0,"resources":[]})");
    std::string path = r.path.substr(4);
    auto bucket = [](const std::string& name, const std::string& code) {
      return "<Bucket><Name>" + name + "</Name><CreationDate>2016-08-18T14:21:36.593Z</CreationDate>" +
             "<LocationConstraint>" + code + "</LocationConstraint></Bucket>";
    };
    const std::string head =
        "<ListAllMyBucketsResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Owner><ID>a</ID>"
        "<DisplayName>a</DisplayName></Owner>";
    if (path == "/" && r.query == "extended")
      return FakeResponse::text(200, head +
                                         "<IsTruncated>true</IsTruncated><MaxKeys>1000</MaxKeys><Prefix/><Marker/>"
                                         "<Buckets>" +
                                         bucket("a-south", "us-south-standard") + bucket("b-eu", "eu-cold") +
                                         "</Buckets></ListAllMyBucketsResult>");
    if (path == "/" && r.query == "extended&marker=b-eu")
      return FakeResponse::text(200, head +
                                         "<IsTruncated>false</IsTruncated><MaxKeys>1000</MaxKeys><Prefix/>"
                                         "<Marker>b-eu</Marker><Buckets>" +
                                         bucket("c-ams", "ams03-smart") + "</Buckets></ListAllMyBucketsResult>");
    if (path == "/")
      return FakeResponse::text(200, head +
                                         "<Buckets><Bucket><Name>a-south</Name></Bucket></Buckets>"
                                         "</ListAllMyBucketsResult>");
    if (r.query == "max-keys=1")
      return FakeResponse::text(200, "<ListBucketResult><KeyCount>0</KeyCount></ListBucketResult>");
    if (r.query == "versions&max-keys=1") return FakeResponse::text(200, testing::kNoVersions);
    if (r.query == "uploads&max-uploads=1") return FakeResponse::text(200, testing::kNoUploads);
    if (r.query == "website") return FakeResponse::text(404, testing::kNoWebsite);
    if (r.query == "replication") return FakeResponse::text(404, testing::kNoReplication);
    if (r.query == "logging") return FakeResponse::text(200, testing::kNoLogging);
    return FakeResponse::text(400, "<Error><Code>InvalidArgument</Code></Error>");
  });
  auto scanner = fake.scanner("eu-de", fake.server.base_url() + "/cos");
  std::vector<std::string> got;
  for (const auto& f : scanner.scan_cos().found) got.push_back(f.id + " " + f.region);
  EXPECT_EQ(got, (std::vector<std::string>{"a-south us-south", "b-eu eu", "c-ams ams03"}));
  EXPECT_EQ(cos_region_of("jp-tok-onerate_active"), "jp-tok");
  EXPECT_EQ(cos_region_of("us-geo"), "us-geo");
}

TEST(IbmCos, LifecycleTable) {
  struct L {
    long status;
    std::string_view body;
    bool want;
  } lifecycles[] = {
      {404, "<Error><Code>NoSuchLifecycleConfiguration</Code></Error>", true},
      {404, "", true},
      {404, "<Error><Code>NoSuchBucket</Code></Error>", false},
      {403, "<Code>NOSUCHLIFECYCLECONFIGURATION</Code>", true},
      {200, "<LifecycleConfiguration><Rule/></LifecycleConfiguration>", false},
      {500, "The lifecycle configuration does not exist", true},
  };
  for (const auto& c : lifecycles) EXPECT_EQ(cos_lifecycle_missing(c.status, c.body), c.want) << c.body;
}

// A COS endpoint on the fake: the bucket list answers only the `good` instance id.
void serve_cos(FakeHttpServer& server, std::string good) {
  server.on("GET", "*", [good](const FakeRequest& r) {
    if (!r.path.starts_with("/cos")) return FakeResponse::text(404, "");
    if (r.header("ibm-service-instance-id") != std::optional<std::string>(good))
      return FakeResponse::text(403, "<Error><Code>AccessDenied</Code></Error>");
    std::string path = r.path.substr(4);
    if (path == "/" || path.empty())
      return FakeResponse::text(
          200,
          "<ListAllMyBucketsResult><IsTruncated>false</IsTruncated><Buckets>"
          "<Bucket><Name>empty</Name></Bucket>"
          "<Bucket><Name> full </Name><LocationConstraint>eu-gb-standard</LocationConstraint></Bucket>"
          "<Bucket><Name>kept</Name><LocationConstraint></LocationConstraint></Bucket>"
          "<Bucket><Name>locked</Name></Bucket>"
          "</Buckets></ListAllMyBucketsResult>");
    // The objects of "locked" are refused: whether it is empty is unknown.
    if (path == "/locked" && r.query == "max-keys=1")
      return FakeResponse::text(403, "<Error><Code>AccessDenied</Code></Error>");
    if (r.query == "max-keys=1")
      return FakeResponse::text(200, path == "/empty" || path == "/kept"
                                         ? "<ListBucketResult><KeyCount>0</KeyCount></ListBucketResult>"
                                         : "<ListBucketResult><KeyCount>1</KeyCount></ListBucketResult>");
    // "kept" lists no current object but keeps a noncurrent version: not empty.
    if (r.query == "versions&max-keys=1")
      return FakeResponse::text(200, path == "/kept" ? testing::kOneNoncurrentVersion : testing::kNoVersions);
    if (r.query == "uploads&max-uploads=1") return FakeResponse::text(200, testing::kNoUploads);
    if (r.query == "website") return FakeResponse::text(404, testing::kNoWebsite);
    if (r.query == "replication") return FakeResponse::text(404, testing::kNoReplication);
    if (r.query == "logging") return FakeResponse::text(200, testing::kNoLogging);
    if (r.query == "lifecycle")
      return path == "/full" ? FakeResponse::text(404, "<Code>NoSuchLifecycleConfiguration</Code>")
                             : FakeResponse::text(200, "<LifecycleConfiguration/>");
    return FakeResponse::text(400, "");
  });
}

TEST(IbmCos, ScanTriesCandidatesAndPutsTheWorkingOneFirst) {
  IbmFake fake;
  serve_cos(fake.server, "found");  // first: later scripts win
  fake.server.on("GET", "/v2/resource_instances",
                 json(R"({"resources":[{"guid":"found","name":"cloud object storage"}]})"));
  const std::string cos = fake.server.base_url() + "/cos";
  auto scanner = fake.scanner("eu-de", cos, "mine");
  auto result = scanner.scan_cos();
  const auto& findings = result.found;
  // The bucket whose objects were refused is unjudged, though its lifecycle rule was read.
  EXPECT_EQ(unjudged_text(result.unjudged),
            "1 resource(s) could not be checked: locked objects: HTTP 403 AccessDenied");
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0],
            (WastedResource{"empty", "IBM", "eu-de", "COS Bucket", "Empty bucket (0 objects).", 1.0, "DELETE"}));
  EXPECT_EQ(findings[1],
            (WastedResource{"full", "IBM", "eu-gb", "COS Bucket",
                            "No lifecycle policy configured. Suggest archiving cold data.", 5.0, "ARCHIVE"}));
  // The list: configured, none, discovered; each bucket then asks the discovered id first.
  std::vector<std::string> tried;
  for (const auto& r : fake.server.requests())
    if (r.path.starts_with("/cos")) tried.push_back(r.target + " " + r.header("ibm-service-instance-id").value_or("-"));
  ASSERT_GE(tried.size(), 4u);
  EXPECT_EQ(tried[0], "/cos/?extended mine");
  EXPECT_EQ(tried[1], "/cos/?extended -");
  EXPECT_EQ(tried[2], "/cos/?extended found");
  EXPECT_EQ(tried[3], "/cos/empty?max-keys=1 found");
  EXPECT_EQ(scanner.check_cos_access_summary(),
            "COS check: reachable using auto-discovered service instance id (auto-discovered candidates: 1).");
}

TEST(IbmCos, SummaryTextsAndFailedLists) {
  IbmFake fake;
  serve_cos(fake.server, "mine");
  const std::string cos = fake.server.base_url() + "/cos";
  EXPECT_EQ(fake.scanner("eu-de", cos, "mine").check_cos_access_summary(),
            "COS check: reachable using configured service instance id (auto-discovered candidates: 0).");
  // Refused for every candidate: the first refusal is reported, and the check fails.
  auto refused = fake.scanner("eu-de", cos);
  EXPECT_EQ(refused.check_cos_access_summary(),
            "COS check: returned HTTP 403 using no service instance id header (auto-discovered candidates: 0).");
  EXPECT_THROW(refused.scan_cos(), std::exception);
  // Nothing listens: unreachable.
  const int closed = testing::free_loopback_port();
  auto gone = fake.scanner("eu-de", "http://127.0.0.1:" + std::to_string(closed));
  EXPECT_EQ(gone.check_cos_access_summary(), "COS check: endpoint unreachable (auto-discovered candidates: 0).");
  EXPECT_THROW(gone.scan_cos(), std::exception);
  // IAM refusing the key fails the summary itself.
  EXPECT_THROW(IbmScanner("bad", "eu-de", cos, "", fake.settings()).check_cos_access_summary(), std::exception);
}

TEST(IbmCos, RunsAgainstMotoAsARealS3Peer) {
  if (!testing::python_has_modules("moto, boto3")) GTEST_SKIP() << "skipped: moto or boto3 is not installed";
  const int port = testing::free_loopback_port();
  testing::BackgroundProcess server({"moto_server", "-H", "127.0.0.1", "-p", std::to_string(port)});
  if (!server.started()) GTEST_SKIP() << "skipped: moto_server cannot be started";
  ASSERT_TRUE(testing::wait_for_port(port, 120s));
  const std::string endpoint = "http://127.0.0.1:" + std::to_string(port);
  auto fixture = testing::run_program(
      {"python3", "-c",
       "import sys, boto3\n"
       "s3 = boto3.client('s3', endpoint_url=sys.argv[1], region_name='us-east-1',"
       " aws_access_key_id='testing', aws_secret_access_key='testing')\n"
       "for b in ('empty-one', 'full', 'kept'): s3.create_bucket(Bucket=b)\n"
       "s3.put_object(Bucket='full', Key='a', Body=b'x')\n"
       "s3.put_object(Bucket='kept', Key='a', Body=b'x')\n"
       "s3.put_bucket_lifecycle_configuration(Bucket='kept', LifecycleConfiguration={'Rules': [{'ID': 'r',"
       " 'Status': 'Enabled', 'Filter': {'Prefix': ''}, 'Expiration': {'Days': 30}}]})\n",
       endpoint});
  ASSERT_EQ(fixture.exit_code, 0) << fixture.err;

  IbmFake fake;
  auto scanner = fake.scanner("eu-de", endpoint);
  auto findings = scanner.scan_cos().found;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "empty-one");
  EXPECT_EQ(findings[0].action_type, "DELETE");
  EXPECT_EQ(findings[1].id, "full");
  EXPECT_EQ(findings[1].action_type, "ARCHIVE");
  EXPECT_EQ(scanner.check_cos_access_summary(),
            "COS check: reachable using no service instance id header (auto-discovered candidates: 0).");
}

}  // namespace
}  // namespace veydrin::ibm
