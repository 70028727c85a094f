// The template clouds' rules held against their proof tables. The fake answers as each cloud's
// API reference gives its listings: the OpenStack compute API v2.1 at microversion 2.9, Block
// Storage API v3, Image API v2 and Networking API v2.0 (as Rackspace serves them too); Civo's API
// v2 as civogo models it, UpCloud's API 1.3 as upcloud-go-api does; Equinix Metal's v1 OpenAPI
// document as metal-go carries it; Leaseweb's Public Cloud v1 OpenAPI document as
// leaseweb-go-sdk carries it; Gcore's cloud API v1 as gcore-python models it (every required
// member sent, lists as {"count", "results"}); Contabo's API 1.0.0 as its OpenAPI description in
// the cntb command line gives it ("cancelDate" an empty text until the instance is cancelled).
#include <gmock/gmock.h>

#include <optional>
#include <utility>

#include "tests/core/providers/rest_template/template_fixture.h"
#include "tests/core/providers/shared/unjudged_lines.h"
#include "tests/support/proof_table.h"

namespace veydrin::rest_template {
namespace {

using Judge = CheckResult (TemplateScanner::*)() const;
using Answers = std::vector<std::pair<std::string, std::string>>;

// One run of a member's check over a fake that gives `answers`.
CheckResult run_check(const char* key, const Answers& answers, Judge judge,
                      std::optional<TemplateCredentials> credentials = std::nullopt) {
  FakeApi api;
  auto scanner = api.scanner(key, credentials ? *credentials : good_credentials(key));
  for (const auto& [target, body] : answers) api.reply(target, body);
  return (scanner.*judge)();
}

// One run of a member's check, judged by the rule's table.
CheckResult prove(const char* table, const char* key, const Answers& answers, const std::vector<std::string>& fed,
                  Judge judge, std::optional<TemplateCredentials> credentials = std::nullopt) {
  SCOPED_TRACE(key);
  testing::ProofRun proof(table);
  CheckResult result = run_check(key, answers, judge, std::move(credentials));
  proof.judge(result, fed);
  return result;
}

constexpr const char* kComputeClouds[] = {"openstack", "rackspace"};

// The image service's listing tells whether an image is protected and who may use it; the compute
// API's does not, so an image it alone names is advised nothing but REVIEW. A server's snapshot
// names it (server.id and metadata.instance_uuid, or instance_uuid in the image service), and a
// server built from an image names it as image.id.
TEST(TemplateProof, OpenstackImagesInUseProtectedOrSharedKeepDeleteAway) {
  const std::string old = days_before_now(40), young = days_before_now(3);
  const std::string servers =
      R"({"servers":[{"id":"srv-shelved","status":"SHELVED_OFFLOADED","locked":false,"image":""},
                     {"id":"srv-run","status":"ACTIVE","locked":false,"image":{"id":"g-built","links":[]}}]})";
  auto stored = [&](std::string_view id, std::string_view extra, const std::string& created = "",
                    std::string_view status = "active") {
    return R"({"id":")" + std::string(id) + R"(","name":"n","status":")" + std::string(status) +
           R"(","container_format":"bare","disk_format":"qcow2","min_disk":20,"min_ram":512,"size":615424000,)"
           R"("virtual_size":null,"checksum":null,"owner":"p1","os_hidden":false,"tags":[],"file":"/v2/images/x/file",)"
           R"("schema":"/v2/schemas/image","self":"/v2/images/x","image_type":"snapshot","created_at":")" +
           (created.empty() ? old : created) + R"(","updated_at":")" + old + R"(")" + std::string(extra) + "}";
  };
  const std::string own = R"(,"protected":false,"visibility":"private")";
  auto proxied = [&](std::string_view id, std::string_view extra, const std::string& created) {
    return R"({"id":")" + std::string(id) +
           R"(","name":"n","status":"ACTIVE","progress":100,"minDisk":20,)"
           R"("minRam":512,"links":[],"OS-EXT-IMG-SIZE:size":615424000,"created":")" +
           created + R"(","updated":")" + created + R"(")" + std::string(extra) + "}";
  };
  const std::string snapshot = R"(,"metadata":{"image_type":"snapshot"})";
  const Answers image_service = {
      {"/servers/detail?limit=200", servers},
      {"/images?limit=200", R"({"images":[)" + stored("g-unused", own + R"(,"instance_uuid":"srv-deleted")") + "," +
                                stored("g-new", own, young) + "," + stored("g-saving", own, old, "saving") + "," +
                                stored("g-image", R"(,"protected":false,"visibility":"private","image_type":"image")") +
                                "," + stored("g-made-of", own + R"(,"instance_uuid":"srv-run")") + "," +
                                stored("g-protected", R"(,"protected":true,"visibility":"private")") + "," +
                                stored("g-public", R"(,"protected":false,"visibility":"public")") + "," +
                                stored("g-built", own) + R"(],"first":"/v2/images","schema":"/v2/schemas/images"})"}};
  const Answers compute = {
      {"/servers/detail?limit=200", servers},
      {"/images/detail?limit=200&type=snapshot",
       R"({"images":[)" + proxied("g-young", snapshot, young) + "," +
           proxied("g-base", R"(,"metadata":{"image_type":"base"})", old) + "," +
           proxied("g-uuid", R"(,"metadata":{"image_type":"snapshot","instance_uuid":"srv-run"})", old) + "," +
           proxied("g-shelved", snapshot + R"(,"server":{"id":"srv-shelved","links":[]})", old) + "," +
           proxied("g-unproven", snapshot, old) + "]}"}};
  for (const char* key : kComputeClouds) {
    SCOPED_TRACE(key);
    testing::ProofRun proof("tests/core/providers/rest_template/proof/openstack_snapshot_old.proof.md");
    auto stored_result = run_check(key, image_service, &TemplateScanner::judge_snapshots);
    proof.judge(stored_result,
                {"g-unused", "g-new", "g-saving", "g-image", "g-made-of", "g-protected", "g-public", "g-built"});
    EXPECT_TRUE(stored_result.unjudged.empty());
    auto proxied_result = run_check(key, compute, &TemplateScanner::judge_snapshots);
    proof.judge(proxied_result, {"g-young", "g-base", "g-uuid", "g-shelved"});
    EXPECT_EQ(unjudged_text(proxied_result.unjudged),
              "1 resource(s) could not be checked: g-unproven protected: not given");
  }
}

// A server that does not say whether it is locked (an API older than microversion 2.9, or one
// that ignores it) is unjudged rather than advised DELETE; a shelved one is REVIEW either way.
TEST(TemplateProof, OpenstackServersShelvedBusyOrLockedKeepDeleteAway) {
  auto server = [](std::string_view id, std::string_view status, std::string_view extra = R"(,"locked":false)") {
    return R"({"id":")" + std::string(id) + R"(","name":"n","status":")" + std::string(status) +
           R"(","OS-EXT-STS:vm_state":"stopped","OS-EXT-STS:task_state":null,)"
           R"("image":"","flavor":{"original_name":"m1.small"},"metadata":{},"links":[])" +
           std::string(extra) + "}";
  };
  const Answers answers = {
      {"/servers/detail?limit=200",
       R"({"servers":[)" + server("o-unused", "SHUTOFF") + "," + server("o-shelved", "SHELVED_OFFLOADED", "") + "," +
           server("o-busy", "SHUTOFF", R"(,"locked":false,"OS-EXT-STS:task_state":"powering-on")") + "," +
           server("o-locked", "SHUTOFF", R"(,"locked":true,"locked_reason":"prod")") + "," +
           server("o-unproven", "SHUTOFF", "") + "]}"}};
  for (const char* key : kComputeClouds) {
    auto result = prove("tests/core/providers/rest_template/proof/openstack_instance_idle.proof.md", key, answers,
                        {"o-unused", "o-shelved", "o-busy", "o-locked"}, &TemplateScanner::judge_instances);
    EXPECT_EQ(unjudged_text(result.unjudged), "1 resource(s) could not be checked: o-unproven locked: not given");
    ASSERT_EQ(result.found.size(), 2u);
    EXPECT_EQ(result.found[0].details, key == std::string("openstack") ? "Stopped OpenStack instance: n (m1.small)"
                                                                       : "Stopped Rackspace instance: n (m1.small)");
  }
}

// The block storage service refuses to delete a volume that has snapshots (it backs them), that
// migrates, or that belongs to a group or consistency group. The compute API's volumes are
// camel-cased and name their snapshots in os-snapshots; the block storage API's are not.
TEST(TemplateProof, OpenstackVolumesAttachedBackingOrHeldKeepDeleteAway) {
  auto proxied = [](std::string_view id, std::string_view status, std::string_view attachments) {
    return R"({"id":")" + std::string(id) + R"(","displayName":"d","displayDescription":null,"status":")" +
           std::string(status) +
           R"(","size":8,"availabilityZone":"nova","createdAt":"2024-01-01T00:00:00.000000","volumeType":"lvm",)"
           R"("snapshotId":null,"metadata":{},"attachments":)" +
           std::string(attachments) + "}";
  };
  const Answers compute = {
      {"/servers/detail?limit=200",
       R"({"servers":[{"id":"s-9","status":"ACTIVE","locked":false,
           "os-extended-volumes:volumes_attached":[{"id":"v-server-named","delete_on_termination":false}]}]})"},
      {"/os-snapshots/detail?limit=200",
       R"({"snapshots":[{"id":"sn-1","displayName":"s","displayDescription":null,"volumeId":"v-snapshotted",
           "status":"available","size":8,"createdAt":"2024-01-01T00:00:00.000000"}]})"},
      {"/os-snapshots/detail?limit=200&offset=1", R"({"snapshots":[]})"},
      {"/os-volumes/detail?limit=200",
       R"({"volumes":[)" + proxied("v-unused", "available", "[{}]") + "," + proxied("v-creating", "creating", "[{}]") +
           "," +
           proxied("v-attached", "available",
                   R"([{"id":"a","volumeId":"v-attached","serverId":"s-1","device":"/dev/vdb"}])") +
           "," + proxied("v-server-named", "available", "[{}]") + "," + proxied("v-snapshotted", "available", "[{}]") +
           "]}"},
      {"/os-volumes/detail?limit=200&offset=5", R"({"volumes":[]})"}};
  auto stored = [](std::string_view id, std::string_view extra, std::string_view attachments = "[]") {
    return R"({"id":")" + std::string(id) +
           R"(","name":"d","description":null,"status":"available","size":8,)"
           R"("availability_zone":"nova","bootable":"false","encrypted":false,"multiattach":false,"metadata":{},)"
           R"("created_at":"2024-01-01T00:00:00.000000","updated_at":null,"volume_type":"__DEFAULT__",)"
           R"("snapshot_id":null,"source_volid":null,"consistencygroup_id":null,"group_id":null,)"
           R"("replication_status":null,"links":[],"user_id":"u","attachments":)" +
           std::string(attachments) + std::string(extra) + "}";
  };
  const Answers block_storage = {
      {"/servers/detail?limit=200", R"({"servers":[]})"},
      {"/snapshots/detail?limit=200",
       R"({"snapshots":[{"id":"sn-2","name":"s","description":null,"volume_id":"v-cinder-snapshotted",
           "status":"available","size":8,"metadata":{},"created_at":"2024-01-01T00:00:00.000000","updated_at":null}]})"},
      {"/snapshots/detail?limit=200&offset=1", R"({"snapshots":[]})"},
      {"/volumes/detail?limit=200",
       R"({"volumes":[)" +
           stored(
               "v-cinder-attached", "",
               R"([{"server_id":"s-1","attachment_id":"a","attached_at":"2024-01-02T00:00:00.000000",)"
               R"("host_name":null,"volume_id":"v-cinder-attached","device":"/dev/vdb","id":"v-cinder-attached"}])") +
           "," + stored("v-migrating", R"(,"migration_status":"migrating")") + "," +
           stored("v-migstat", R"(,"migration_status":null,"os-vol-mig-status-attr:migstat":"starting")") + "," +
           stored("v-cg", R"(,"consistencygroup_id":"cg-1")") + "," + stored("v-grouped", R"(,"group_id":"grp-1")") +
           "," + stored("v-cinder-snapshotted", "") + "]}"},
      {"/volumes/detail?limit=200&offset=6", R"({"volumes":[]})"}};
  for (const char* key : kComputeClouds) {
    SCOPED_TRACE(key);
    testing::ProofRun proof("tests/core/providers/rest_template/proof/openstack_volume_orphan.proof.md");
    auto proxied_result = run_check(key, compute, &TemplateScanner::judge_volumes);
    proof.judge(proxied_result, {"v-unused", "v-creating", "v-attached", "v-server-named", "v-snapshotted"});
    auto stored_result = run_check(key, block_storage, &TemplateScanner::judge_volumes);
    proof.judge(stored_result,
                {"v-cinder-attached", "v-migrating", "v-migstat", "v-cg", "v-grouped", "v-cinder-snapshotted"});
    // A volume that backs snapshots still costs: it is shown, for its snapshots to go first.
    ASSERT_EQ(stored_result.found.size(), 1u);
    EXPECT_EQ(stored_result.found[0].id, "v-cinder-snapshotted");
    EXPECT_EQ(stored_result.found[0].action_type, "REVIEW");
    EXPECT_TRUE(stored_result.unjudged.empty());
  }
}

// A listing that names volumes and cannot be read fails the check: any volume might back it.
TEST(TemplateProof, OpenstackVolumesWhoseSnapshotsCannotBeListedAreNotJudged) {
  const Answers answers = {{"/servers/detail?limit=200", R"({"servers":[]})"},
                           {"/os-snapshots/detail?limit=200", R"({"forbidden":{"code":403,"message":"Policy"}})"},
                           {"/os-volumes/detail?limit=200", R"({"volumes":[{"id":"v-1","status":"available"}]})"}};
  FakeApi api;
  auto scanner = api.scanner("openstack", good_credentials("openstack"));
  for (const auto& [target, body] : answers) api.reply(target, body);
  api.reply("/os-snapshots/detail?limit=200", R"({"forbidden":{"code":403,"message":"Policy"}})", 403);
  EXPECT_THAT(failure_of([&] { scanner.judge_volumes(); }),
              ::testing::StartsWith("OpenStack API /os-snapshots/detail?limit=200 failed (403)"));
}

// The networking API's floating IP is in use on a port, or by port forwardings without one.
TEST(TemplateProof, OpenstackFloatingIpsOnAServerKeepDeleteAway) {
  const Answers compute = {{"/os-floating-ips", R"({"floating_ips":[
      {"id":"1","ip":"198.51.100.1","fixed_ip":null,"instance_id":null,"pool":"public"},
      {"id":"2","ip":"198.51.100.2","fixed_ip":"10.0.0.3","instance_id":null,"pool":"public"},
      {"id":"3","ip":"198.51.100.3","fixed_ip":null,"instance_id":"s-1","pool":"public"}]})"}};
  auto fip = [](std::string_view address, std::string_view extra) {
    return R"({"id":"f-)" + std::string(address) + R"(","floating_ip_address":")" + std::string(address) +
           R"(","floating_network_id":"n-1","router_id":null,"status":"DOWN","project_id":"p1","tenant_id":"p1",)"
           R"("description":"","dns_domain":"","dns_name":"","qos_policy_id":null,"revision_number":1,"tags":[],)"
           R"("created_at":"2024-01-01T00:00:00Z","updated_at":"2024-01-01T00:00:00Z")" +
           std::string(extra) + "}";
  };
  const Answers networking = {
      {"/floatingips",
       R"({"floatingips":[)" +
           fip("198.51.100.4", R"(,"port_id":"p-1","fixed_ip_address":null,"port_forwardings":[])") + "," +
           fip("198.51.100.5", R"(,"port_id":null,"fixed_ip_address":"10.0.0.5","port_forwardings":[])") + "," +
           fip("198.51.100.6", R"(,"port_id":null,"fixed_ip_address":null,"port_forwardings":[{"protocol":"tcp",)"
                               R"("internal_ip_address":"10.0.0.9","internal_port":22,"external_port":2222}])") +
           "]}"}};
  for (const char* key : kComputeClouds) {
    SCOPED_TRACE(key);
    testing::ProofRun proof("tests/core/providers/rest_template/proof/openstack_ip_unused.proof.md");
    proof.judge(run_check(key, compute, &TemplateScanner::judge_ips), {"198.51.100.1", "198.51.100.2", "198.51.100.3"});
    auto result = run_check(key, networking, &TemplateScanner::judge_ips);
    proof.judge(result, {"198.51.100.4", "198.51.100.5", "198.51.100.6"});
    EXPECT_TRUE(result.found.empty());
  }
}

TEST(TemplateProof, CivoResourcesInUseOrOnTheirWayKeepDeleteAway) {
  prove("tests/core/providers/rest_template/proof/civo_instance_idle.proof.md", "civo",
        {{"/instances?per_page=200", R"({"page":1,"per_page":200,"pages":1,"items":[
            {"id":"i-unused","hostname":"a","size":"g3.small","region":"LON1","status":"SHUTOFF","tags":[]},
            {"id":"i-active","hostname":"b","size":"g3.small","region":"LON1","status":"ACTIVE","tags":[]}]})"}},
        {"i-unused", "i-active"}, &TemplateScanner::judge_instances);
  prove("tests/core/providers/rest_template/proof/civo_volume_orphan.proof.md", "civo", {{"/volumes?per_page=200", R"([
            {"id":"v-unused","name":"a","instance_id":"","cluster_id":"","network_id":"n","mountpoint":"","status":"available","size_gb":10,"bootable":false},
            {"id":"v-attached","name":"b","instance_id":"i-1","cluster_id":"","network_id":"n","mountpoint":"/dev/sdb","status":"attached","size_gb":10,"bootable":false},
            {"id":"v-cluster","name":"pvc","instance_id":"","cluster_id":"k-1","network_id":"n","mountpoint":"","status":"available","size_gb":10,"bootable":false},
            {"id":"v-attaching","name":"c","instance_id":"","cluster_id":"","network_id":"n","mountpoint":"","status":"attaching","size_gb":10,"bootable":false}])"}},
        {"v-unused", "v-attached", "v-cluster", "v-attaching"}, &TemplateScanner::judge_volumes);
  prove("tests/core/providers/rest_template/proof/civo_ip_unused.proof.md", "civo",
        {{"/ips?per_page=200", R"({"page":1,"per_page":200,"pages":1,"items":[
            {"id":"a1","name":"x","ip":"198.51.100.1","assigned_to":{"id":"","type":"","name":""}},
            {"id":"a2","name":"y","ip":"198.51.100.2","assigned_to":{"id":"lb-1","type":"loadbalancer","name":"lb"}}]})"}},
        {"198.51.100.1", "198.51.100.2"}, &TemplateScanner::judge_ips);
  const std::string old = days_before_now(40), young = days_before_now(3);
  auto snapshot = [](std::string_view id, std::string_view state, const std::string& created) {
    return R"({"name":"n","snapshot_id":")" + std::string(id) +
           R"(","snapshot_description":"","volume_id":"v","source_volume_name":"d","restore_size":8,"state":")" +
           std::string(state) + R"(","creation_time":")" + created + R"("})";
  };
  prove("tests/core/providers/rest_template/proof/civo_snapshot_old.proof.md", "civo",
        {{"/snapshots?resource_type=volume", "[" + snapshot("s-unused", "Ready", old) + "," +
                                                 snapshot("s-pending", "Pending", old) + "," +
                                                 snapshot("s-young", "Ready", young) + "]"}},
        {"s-unused", "s-pending", "s-young"}, &TemplateScanner::judge_snapshots);
}

TEST(TemplateProof, UpcloudResourcesInUseOrOnTheirWayKeepDeleteAway) {
  auto server = [](std::string_view uuid, std::string_view state) {
    return R"({"core_number":"1","hostname":"h","license":0,"memory_amount":"1024","plan":"1xCPU-1GB",)"
           R"("progress":"0","state":")" +
           std::string(state) + R"(","tags":{"tag":[]},"title":"t","uuid":")" + std::string(uuid) +
           R"(","zone":"fi-hel1"})";
  };
  prove("tests/core/providers/rest_template/proof/upc_instance_idle.proof.md", "upcloud",
        {{"/server",
          R"({"servers":{"server":[)" + server("u-unused", "stopped") + "," + server("u-started", "started") + "]}}"}},
        {"u-unused", "u-started"}, &TemplateScanner::judge_instances);
  auto disk = [](std::string_view uuid, std::string_view state, std::string_view details = {}) {
    return R"({"access":"private","encrypted":"no","license":0,"part_of_plan":"no","size":10,"state":")" +
           std::string(state) + R"(","tier":"maxiops","title":"t","type":"normal","uuid":")" + std::string(uuid) +
           R"(","zone":"fi-hel1")" + std::string(details) + "}";
  };
  const std::string no_servers = R"(,"backup_rule":{},"backups":{"backup":[]},"servers":{"server":[]})";
  prove("tests/core/providers/rest_template/proof/upc_volume_orphan.proof.md", "upcloud",
        {{"/storage/normal", R"({"storages":{"storage":[)" + disk("d-unused", "online") + "," +
                                 disk("d-cloning", "cloning") + "," + disk("d-attached", "online") + "]}}"},
         {"/storage/d-unused", R"({"storage":)" + disk("d-unused", "online", no_servers) + "}"},
         {"/storage/d-attached",
          R"({"storage":)" +
              disk("d-attached", "online",
                   R"(,"backup_rule":{},"backups":{"backup":[]},"servers":{"server":["00f8f2bc-1"]})") +
              "}"}},
        {"d-unused", "d-cloning", "d-attached"}, &TemplateScanner::judge_volumes);
  // Backups name the storage they were taken of; its backup rule, or its server's simple backup
  // plan, makes backups and removes them after their retention.
  auto backup = [](std::string_view uuid, std::string_view state, const std::string& created, std::string_view origin) {
    return R"({"access":"private","encrypted":"no","license":0,"part_of_plan":"no","size":10,"state":")" +
           std::string(state) + R"(","tier":"maxiops","title":"t","type":"backup","uuid":")" + std::string(uuid) +
           R"(","zone":"fi-hel1","origin":")" + std::string(origin) + R"(","created":")" + created + R"("})";
  };
  auto origin = [](std::string_view uuid, std::string_view rule, std::string_view servers) {
    return R"({"storage":{"access":"private","size":10,"state":"online","type":"normal","uuid":")" + std::string(uuid) +
           R"(","zone":"fi-hel1","backup_rule":)" + std::string(rule) +
           R"(,"backups":{"backup":[]},"servers":{"server":[)" + std::string(servers) + "]}}}";
  };
  const std::string old = days_before_now(40), young = days_before_now(3);
  prove("tests/core/providers/rest_template/proof/upc_snapshot_old.proof.md", "upcloud",
        {{"/storage",
          R"({"storages":{"storage":[)" + backup("b-unused", "online", old, "d-gone") + "," +
              backup("b-kept", "online", old, "d-plain") + "," + backup("b-backuping", "backuping", old, "d-plain") +
              "," + backup("b-young", "online", young, "d-plain") + "," + backup("b-ruled", "online", old, "d-ruled") +
              "," + backup("b-planned", "online", old, "d-served") + "]}}"},
         {"/storage/d-plain", origin("d-plain", "{}", R"("00f8f2bc-1")")},
         {"/storage/d-ruled", origin("d-ruled", R"({"interval":"daily","time":"0430","retention":"60"})", "")},
         {"/storage/d-served", origin("d-served", "{}", R"("00f8f2bc-2")")},
         {"/server/00f8f2bc-1", R"({"server":{"uuid":"00f8f2bc-1","state":"started","simple_backup":"no"}})"},
         {"/server/00f8f2bc-2",
          R"({"server":{"uuid":"00f8f2bc-2","state":"started","simple_backup":"0430,monthlies"}})"}},
        {"b-unused", "b-kept", "b-backuping", "b-young", "b-ruled", "b-planned"}, &TemplateScanner::judge_snapshots);
  prove("tests/core/providers/rest_template/proof/upc_ip_unused.proof.md", "upcloud",
        {{"/ip_address", R"({"ip_addresses":{"ip_address":[
            {"access":"public","address":"198.51.100.1","family":"IPv4","part_of_plan":"no","ptr_record":"","server":""},
            {"access":"public","address":"198.51.100.2","family":"IPv4","part_of_plan":"yes","ptr_record":"","server":"00f8f2bc-1"},
            {"access":"private","address":"10.0.0.9","family":"IPv4","part_of_plan":"yes","ptr_record":"","server":""}]}})"}},
        {"198.51.100.1", "198.51.100.2", "10.0.0.9"}, &TemplateScanner::judge_ips);
}

TEST(TemplateProof, GcoreResourcesInUseShelvedOrOnTheirWayKeepDeleteAway) {
  auto instance = [](std::string_view id, std::string_view status, std::string_view vm_state,
                     std::string_view extra = {}) {
    return R"({"id":")" + std::string(id) + R"(","name":"n","status":")" + std::string(status) + R"(","vm_state":")" +
           std::string(vm_state) +
           R"(","created_at":"2025-01-01T00:00:00Z","flavor":{"flavor_id":"g1-standard-1-2","flavor_name":"g1"},)"
           R"("addresses":{},"blackhole_ports":[],"project_id":1,"region":"Luxembourg","region_id":76,)"
           R"("security_groups":[],"tags":[],"volumes":[],"task_id":null,"task_state":null)" +
           std::string(extra) + "}";
  };
  auto result =
      prove("tests/core/providers/rest_template/proof/gcore_instance_idle.proof.md", "gcore",
            {{"/instances/1/76?limit=200",
              R"({"count":5,"results":[)" + instance("g-unused", "SHUTOFF", "stopped") + "," +
                  instance("g-active", "ACTIVE", "active") + "," +
                  instance("g-shelved", "SHELVED_OFFLOADED", "shelved_offloaded") + "," +
                  instance("g-task", "SHUTOFF", "stopped", R"(,"task_id":"t-1")") + "," +
                  instance("g-powering-on", "SHUTOFF", "stopped", R"(,"task_state":"powering-on")") + "]}"}},
            {"g-unused", "g-active", "g-shelved", "g-task", "g-powering-on"}, &TemplateScanner::judge_instances);
  ASSERT_EQ(result.found.size(), 2u);
  EXPECT_EQ(result.found[1].action_type, "REVIEW");
  auto volume = [](std::string_view id, std::string_view status, std::string_view extra = {}) {
    return R"({"id":")" + std::string(id) + R"(","name":"d","status":")" + std::string(status) +
           R"(","bootable":false,"is_root_volume":false,"created_at":"2025-01-01T00:00:00Z","project_id":1,)"
           R"("region":"Luxembourg","region_id":76,"size":10,"tags":[],"volume_type":"standard")" +
           std::string(extra) + "}";
  };
  prove("tests/core/providers/rest_template/proof/gcore_volume_orphan.proof.md", "gcore",
        {{"/volumes/1/76?limit=200",
          R"({"count":4,"results":[)" + volume("gv-unused", "available", R"(,"attachments":[])") + "," +
              volume("gv-attaching", "attaching") + "," +
              volume("gv-attached", "available",
                     R"(,"attachments":[{"attachment_id":"a","volume_id":"gv-attached","server_id":"s-1"}])") +
              "," + volume("gv-task", "available", R"(,"task_id":"t-2")") + "]}"}},
        {"gv-unused", "gv-attaching", "gv-attached", "gv-task"}, &TemplateScanner::judge_volumes);
  auto address = [](int n, std::string_view extra) {
    return R"({"id":"f-)" + std::to_string(n) + R"(","floating_ip_address":"203.0.113.)" + std::to_string(n) +
           R"(","created_at":"2025-01-01T00:00:00Z","updated_at":"2025-01-01T00:00:00Z","project_id":1,)"
           R"("region":"Luxembourg","region_id":76,"tags":[])" +
           std::string(extra) + "}";
  };
  prove("tests/core/providers/rest_template/proof/gcore_ip_unused.proof.md", "gcore",
        {{"/floatingips/1/76?limit=200",
          R"({"count":5,"results":[)" + address(1, R"(,"port_id":null,"fixed_ip_address":null,"status":"DOWN")") + "," +
              address(2, R"(,"port_id":null,"fixed_ip_address":"10.0.0.2")") + "," +
              address(3, R"(,"port_id":"p-1","fixed_ip_address":null)") + "," +
              address(4, R"(,"port_id":null,"fixed_ip_address":null,"status":"ACTIVE")") + "," +
              address(5, R"(,"port_id":null,"fixed_ip_address":null,"status":"DOWN","task_id":"t-3")") + "]}"}},
        {"203.0.113.1", "203.0.113.2", "203.0.113.3", "203.0.113.4", "203.0.113.5"}, &TemplateScanner::judge_ips);
  auto snapshot = [](std::string_view id, std::string_view status, const std::string& created,
                     std::string_view extra = {}) {
    return R"({"id":")" + std::string(id) + R"(","name":"n","status":")" + std::string(status) + R"(","created_at":")" +
           created + R"(","updated_at":")" + created +
           R"(","creator_task_id":"t-0","project_id":1,"region":"Luxembourg","region_id":76,"size":10,)"
           R"("tags":[],"volume_id":"v-1")" +
           std::string(extra) + "}";
  };
  const std::string old = days_before_now(40), young = days_before_now(3);
  prove("tests/core/providers/rest_template/proof/gcore_snapshot_old.proof.md", "gcore",
        {{"/snapshots/1/76?limit=200", R"({"count":4,"results":[)" + snapshot("gs-unused", "available", old) + "," +
                                           snapshot("gs-young", "available", young) + "," +
                                           snapshot("gs-creating", "creating", old) + "," +
                                           snapshot("gs-task", "available", old, R"(,"task_id":"t-4")") + "]}"}},
        {"gs-unused", "gs-young", "gs-creating", "gs-task"}, &TemplateScanner::judge_snapshots);
}

TEST(TemplateProof, ContaboInstancesRunningOrCancelledAndAssignedIpsKeepDeleteAway) {
  auto instance = [](int id, std::string_view status, std::string_view cancel = "") {
    return R"({"tenantId":"DE","customerId":"54321","instanceId":)" + std::to_string(id) +
           R"(,"name":"vmd1","displayName":"web","dataCenter":"European Union 1","region":"EU","regionName":"Europe",)"
           R"("productId":"V45","productName":"VPS 10 NVMe","productType":"nvme","imageId":"img","ipConfig":{},)"
           R"("macAddress":"00:50:56:4c:8b:00","ramMb":8192,"cpuCores":4,"osType":"Linux","diskMb":76800,"sshKeys":[],)"
           R"("createdDate":"2025-01-01T00:00:00.000Z","cancelDate":")" +
           std::string(cancel) + R"(","status":")" + std::string(status) +
           R"(","vHostId":1,"vHostNumber":1,"vHostName":"h","addOns":[],"additionalIps":[]})";
  };
  prove(
      "tests/core/providers/rest_template/proof/contabo_instance_idle.proof.md", "contabo",
      {{"/compute/instances?size=100",
        R"({"_pagination":{"size":100,"totalElements":3,"totalPages":1,"page":1},"data":[)" + instance(101, "stopped") +
            "," + instance(102, "installing") + "," + instance(103, "stopped", "2026-02-28") + "]}"}},
      {"101", "102", "103"}, &TemplateScanner::judge_instances);
  auto vip = [](int n, std::string_view resource) {
    return R"({"tenantId":"DE","customerId":"54321","vipId":"x)" + std::to_string(n) +
           R"(","dataCenter":"European Union 1","region":"EU","resourceId":")" + std::string(resource) +
           R"(","resourceType":")" + (resource.empty() ? "null" : "instances") +
           R"(","resourceName":"","resourceDisplayName":"","ipVersion":"v4","type":"additional",)"
           R"("v4":{"ip":"195.0.0.)" +
           std::to_string(n) +
           R"(","gateway":"195.0.0.254","netmaskCidr":24,"broadcast":"195.0.0.255","net":"195.0.0.0/24"}})";
  };
  prove("tests/core/providers/rest_template/proof/contabo_ip_unused.proof.md", "contabo",
        {{"/vips?size=100", R"({"_pagination":{"size":100,"totalElements":2,"totalPages":1,"page":1},"data":[)" +
                                vip(1, "") + "," + vip(2, "101") + "]}"}},
        {"195.0.0.1", "195.0.0.2"}, &TemplateScanner::judge_ips);
}

// Storage details name their servers, and server details their simple backup plan ("no" when
// none): details without them leave the backup's schedules unknown.
TEST(TemplateProof, UpcloudBackupsWhoseSchedulesAreNotGivenAreUnjudged) {
  FakeApi api;
  auto scanner = api.scanner("upcloud", good_credentials("upcloud"));
  const std::string old = days_before_now(40);
  api.reply("/storage", R"({"storages":{"storage":[
      {"uuid":"b-1","type":"backup","state":"online","origin":"d-1","created":")" +
                            old + R"("},
      {"uuid":"b-2","type":"backup","state":"online","origin":"d-2","created":")" +
                            old + R"("}]}})");
  api.reply("/storage/d-1", R"({"storage":{"uuid":"d-1","type":"normal","backup_rule":{}}})");
  api.reply("/storage/d-2", R"({"storage":{"uuid":"d-2","type":"normal","backup_rule":{},
      "servers":{"server":["00f8f2bc-3"]}}})");
  api.reply("/server/00f8f2bc-3", R"({"server":{"uuid":"00f8f2bc-3","state":"started"}})");
  auto result = scanner.judge_snapshots();
  EXPECT_TRUE(result.found.empty());
  EXPECT_EQ(testing::unjudged_lines(result.unjudged),
            (std::vector<std::string>{"b-1 origin: the details of it or of its servers leave out the schedules",
                                      "b-2 origin: the details of it or of its servers leave out the schedules"}));
}

TEST(TemplateProof, EquinixDevicesAndReservationsInUseKeepDeleteAway) {
  auto device = [](std::string_view id, std::string_view state,
                   std::string_view extra = R"(,"locked":false,"billing_cycle":"hourly")") {
    return R"({"id":")" + std::string(id) + R"(","short_id":"s","hostname":"h","state":")" + std::string(state) +
           R"(","plan":{"slug":"c3.small.x86"},"metro":{"code":"da"},"tags":[])" + std::string(extra) + "}";
  };
  const TemplateCredentials project{.token = "tok", .project_id = "p1"};
  // A device billed monthly or yearly is paid for to the cycle's end: REVIEW. One that does not
  // say whether it is locked, or how it is billed, is unjudged.
  auto devices = prove("tests/core/providers/rest_template/proof/equinix_instance_idle.proof.md", "equinix",
                       {{"/projects/p1/devices?per_page=200",
                         R"({"devices":[)" + device("e-unused", "inactive") + "," + device("e-active", "active") + "," +
                             device("e-locked", "inactive", R"(,"locked":true,"billing_cycle":"hourly")") + "," +
                             device("e-reserved", "inactive",
                                    R"(,"locked":false,"billing_cycle":"hourly",)"
                                    R"("hardware_reservation":{"href":"/metal/v1/hardware-reservations/r"})") +
                             "," + device("e-monthly", "inactive", R"(,"locked":false,"billing_cycle":"monthly")") +
                             "," + device("e-unproven", "inactive", R"(,"billing_cycle":"hourly")") + "," +
                             device("e-unbilled", "failed", R"(,"locked":false)") +
                             R"(],"meta":{"current_page":1,"last_page":1,"total":7}})"}},
                       {"e-unused", "e-active", "e-locked", "e-reserved", "e-monthly"},
                       &TemplateScanner::judge_instances, project);
  EXPECT_EQ(unjudged_text(devices.unjudged),
            "2 resource(s) could not be checked: e-unproven locked: not given; e-unbilled billing_cycle: not given");
  prove("tests/core/providers/rest_template/proof/equinix_ip_unused.proof.md", "equinix",
        {{"/projects/p1/ips?per_page=1000", R"({"ip_addresses":[
           {"id":"r-1","address":"147.75.1.1","cidr":31,"type":"public_ipv4","state":"created","management":false,"assignments":[]},
           {"id":"r-2","address":"147.75.1.2","cidr":31,"type":"public_ipv4","state":"created","management":false,"assignments":[{"href":"/metal/v1/ips/a"}]},
           {"id":"r-3","address":"147.75.1.3","cidr":31,"type":"public_ipv4","state":"created","management":true,"assignments":[]},
           {"id":"r-4","address":"147.75.1.4","cidr":29,"type":"public_ipv4","state":"created","management":false,"assignments":[],"metal_gateway":{"id":"g","href":"/metal/v1/metal-gateways/g"}},
           {"id":"r-5","address":"10.0.0.0","cidr":24,"type":"vrf","state":"created","management":false,"assignments":[],"vrf":{"id":"v","href":"/metal/v1/vrfs/v"}},
           {"id":"r-6","address":"147.75.1.6","cidr":31,"type":"public_ipv4","state":"pending","management":false,"assignments":[]}],
           "meta":{"current_page":1,"last_page":1,"total":6}})"}},
        {"147.75.1.1", "147.75.1.2", "147.75.1.3", "147.75.1.4", "10.0.0.0", "147.75.1.6"}, &TemplateScanner::judge_ips,
        project);
}

TEST(TemplateProof, LeasewebInstancesRunningScaledOrUnderATermKeepDeleteAway) {
  auto instance = [](std::string_view id, std::string_view state, std::string_view contract,
                     std::string_view group = "null", std::string_view contract_state = "ACTIVE") {
    return R"({"id":")" + std::string(id) +
           R"(","type":"lsw.m3.large","region":"eu-west-3","reference":"r","productType":"INSTANCE",)"
           R"("hasPublicIpV4":true,"hasPrivateNetwork":false,"hasUserData":false,"rootDiskSize":5,)"
           R"("rootDiskStorageType":"LOCAL","startedAt":null,"marketAppId":null,"state":")" +
           std::string(state) + R"(","contract":{"billingFrequency":1,"term":)" + (contract == "MONTHLY" ? "12" : "0") +
           R"(,"type":")" + std::string(contract) + R"(","state":")" + std::string(contract_state) +
           R"(","endsAt":null,"createdAt":"2025-01-01T00:00:00+00:00","renewalsAt":"2025-02-01T00:00:00+00:00"},)"
           R"("ips":[],"autoScalingGroup":)" +
           std::string(group) + "}";
  };
  auto result =
      prove("tests/core/providers/rest_template/proof/lw_instance_idle.proof.md", "leaseweb",
            {{"/instances?limit=50",
              R"({"_metadata":{"limit":50,"offset":0,"totalCount":5},"instances":[)" +
                  instance("l-unused", "STOPPED", "HOURLY") + "," + instance("l-running", "RUNNING", "HOURLY") + "," +
                  instance("l-monthly", "STOPPED", "MONTHLY") + "," +
                  instance("l-scaled", "STOPPED", "HOURLY", R"({"id":"g-1","type":"MANUAL","state":"ACTIVE"})") + "," +
                  instance("l-ending", "STOPPED", "MONTHLY", "null", "DELETE_SCHEDULED") + "]}"}},
            {"l-unused", "l-running", "l-monthly", "l-scaled", "l-ending"}, &TemplateScanner::judge_instances);
  ASSERT_EQ(result.found.size(), 2u);
  EXPECT_EQ(result.found[1].id, "l-monthly");
  EXPECT_EQ(result.found[1].action_type, "REVIEW");
}

}  // namespace
}  // namespace veydrin::rest_template
