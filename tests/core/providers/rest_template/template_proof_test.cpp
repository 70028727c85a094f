// The template clouds' rules held against their proof tables. The fake answers as each cloud's
// API reference gives its listings: the OpenStack compute API v2.1 (as Rackspace serves it too)
// names a snapshot's server in `server.id` and `metadata.instance_uuid`, and a server's image in
// `image.id`; Civo's API v2 answers as civogo models it, UpCloud's API 1.3 as upcloud-go-api does,
// Gcore's cloud API v1 as gcore-python models it (every required member sent, lists as
// {"count", "results"}), Contabo's API 1.0.0 as its OpenAPI description in the cntb command line
// gives it ("cancelDate" an empty text until the instance is cancelled).
#include <optional>
#include <utility>

#include "tests/core/providers/rest_template/template_fixture.h"
#include "tests/core/providers/shared/unjudged_lines.h"
#include "tests/support/proof_table.h"

namespace veydrin::rest_template {
namespace {

using Judge = CheckResult (TemplateScanner::*)() const;
using Answers = std::vector<std::pair<std::string, std::string>>;

// One run of a member's check over a fake that gives `answers`, judged by the rule's table.
CheckResult prove(const char* table, const char* key, const Answers& answers, const std::vector<std::string>& fed,
                  Judge judge, std::optional<TemplateCredentials> credentials = std::nullopt) {
  SCOPED_TRACE(key);
  testing::ProofRun proof(table);
  FakeApi api;
  auto scanner = api.scanner(key, credentials ? *credentials : good_credentials(key));
  for (const auto& [target, body] : answers) api.reply(target, body);
  CheckResult result = (scanner.*judge)();
  proof.judge(result, fed);
  return result;
}

constexpr const char* kComputeClouds[] = {"openstack", "rackspace"};

TEST(TemplateProof, OpenstackImagesOfExistingServersKeepDeleteAway) {
  const std::string old = days_before_now(40), young = days_before_now(3);
  auto image = [&](std::string_view id, std::string_view extra, const std::string& created,
                   std::string_view status = "ACTIVE") {
    return R"({"id":")" + std::string(id) + R"(","name":"n","status":")" + std::string(status) +
           R"(","progress":100,"minDisk":20,)"
           R"("minRam":512,"links":[],"OS-EXT-IMG-SIZE:size":615424000,"created":")" +
           created + R"(","updated":")" + created + R"(")" + std::string(extra) + "}";
  };
  const std::string snapshot = R"(,"metadata":{"image_type":"snapshot"})";
  const Answers answers = {
      {"/servers/detail?limit=200",
       R"({"servers":[{"id":"srv-shelved","status":"SHELVED_OFFLOADED","image":""},
                      {"id":"srv-run","status":"ACTIVE","image":{"id":"g-built","links":[]}}]})"},
      {"/images/detail?limit=200&type=snapshot",
       R"({"images":[)" + image("g-unused", snapshot + R"(,"server":{"id":"srv-deleted","links":[]})", old) + "," +
           image("g-saving", snapshot, old, "SAVING") + "," + image("g-young", snapshot, young) + "," +
           image("g-base", R"(,"metadata":{"image_type":"base"})", old) + "," +
           image("g-uuid", R"(,"metadata":{"image_type":"snapshot","instance_uuid":"srv-run"})", old) + "," +
           image("g-shelved", snapshot + R"(,"server":{"id":"srv-shelved","links":[]})", old) + "," +
           image("g-built", snapshot, old) + "]}"}};
  for (const char* key : kComputeClouds) {
    auto result = prove("tests/core/providers/rest_template/proof/openstack_snapshot_old.proof.md", key, answers,
                        {"g-unused", "g-saving", "g-young", "g-base", "g-uuid", "g-shelved", "g-built"},
                        &TemplateScanner::judge_snapshots);
    EXPECT_TRUE(result.unjudged.empty());
  }
}

TEST(TemplateProof, OpenstackServersShelvedBusyOrLockedKeepDeleteAway) {
  auto server = [](std::string_view id, std::string_view status, std::string_view extra = {}) {
    return R"({"id":")" + std::string(id) + R"(","name":"n","status":")" + std::string(status) +
           R"(","OS-EXT-STS:vm_state":"stopped","OS-EXT-STS:task_state":null,"locked":false,)"
           R"("image":"","flavor":{"id":"m1"},"metadata":{},"links":[])" +
           std::string(extra) + "}";
  };
  const Answers answers = {
      {"/servers/detail?limit=200", R"({"servers":[)" + server("o-unused", "SHUTOFF") + "," +
                                        server("o-shelved", "SHELVED_OFFLOADED") + "," +
                                        server("o-busy", "SHUTOFF", R"(,"OS-EXT-STS:task_state":"powering-on")") + "," +
                                        server("o-locked", "SHUTOFF", R"(,"locked":true)") + "]}"}};
  for (const char* key : kComputeClouds) {
    auto result = prove("tests/core/providers/rest_template/proof/openstack_instance_idle.proof.md", key, answers,
                        {"o-unused", "o-shelved", "o-busy", "o-locked"}, &TemplateScanner::judge_instances);
    EXPECT_TRUE(result.unjudged.empty());
  }
}

TEST(TemplateProof, OpenstackVolumesAttachedOrOnTheirWayKeepDeleteAway) {
  auto volume = [](std::string_view id, std::string_view status, std::string_view attachments) {
    return R"({"id":")" + std::string(id) + R"(","displayName":"d","displayDescription":null,"status":")" +
           std::string(status) +
           R"(","size":8,"availabilityZone":"nova","createdAt":"2024-01-01T00:00:00.000000","volumeType":"lvm",)"
           R"("snapshotId":null,"metadata":{},"attachments":)" +
           std::string(attachments) + "}";
  };
  const Answers answers = {{"/os-volumes/detail?limit=200",
                            R"({"volumes":[)" + volume("v-unused", "available", "[{}]") + "," +
                                volume("v-creating", "creating", "[{}]") + "," +
                                volume("v-attached", "available",
                                       R"([{"id":"a","volumeId":"v-attached","serverId":"s-1","device":"/dev/vdb"}])") +
                                "]}"},
                           {"/os-volumes/detail?limit=200&offset=3", R"({"volumes":[]})"}};
  for (const char* key : kComputeClouds)
    prove("tests/core/providers/rest_template/proof/openstack_volume_orphan.proof.md", key, answers,
          {"v-unused", "v-creating", "v-attached"}, &TemplateScanner::judge_volumes);
}

TEST(TemplateProof, OpenstackFloatingIpsOnAServerKeepDeleteAway) {
  const Answers answers = {{"/os-floating-ips", R"({"floating_ips":[
      {"id":"1","ip":"198.51.100.1","fixed_ip":null,"instance_id":null,"pool":"public"},
      {"id":"2","ip":"198.51.100.2","fixed_ip":"10.0.0.3","instance_id":null,"pool":"public"},
      {"id":"3","ip":"198.51.100.3","fixed_ip":null,"instance_id":"s-1","pool":"public"}]})"}};
  for (const char* key : kComputeClouds)
    prove("tests/core/providers/rest_template/proof/openstack_ip_unused.proof.md", key, answers,
          {"198.51.100.1", "198.51.100.2", "198.51.100.3"}, &TemplateScanner::judge_ips);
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
  auto device = [](std::string_view id, std::string_view state, std::string_view extra = {}) {
    return R"({"id":")" + std::string(id) + R"(","short_id":"s","hostname":"h","state":")" + std::string(state) +
           R"(","locked":false,"plan":{"slug":"c3.small.x86"},"metro":{"code":"da"},"tags":[])" + std::string(extra) +
           "}";
  };
  const TemplateCredentials project{.token = "tok", .project_id = "p1"};
  prove("tests/core/providers/rest_template/proof/equinix_instance_idle.proof.md", "equinix",
        {{"/projects/p1/devices?per_page=200",
          R"({"devices":[)" + device("e-unused", "inactive") + "," + device("e-active", "active") + "," +
              device("e-locked", "inactive", R"(,"locked":true)") + "," +
              device("e-reserved", "inactive",
                     R"(,"hardware_reservation":{"href":"/metal/v1/hardware-reservations/r"})") +
              R"(],"meta":{"current_page":1,"last_page":1,"total":4}})"}},
        {"e-unused", "e-active", "e-locked", "e-reserved"}, &TemplateScanner::judge_instances, project);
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
                     std::string_view group = "null") {
    return R"({"id":")" + std::string(id) +
           R"(","type":{"name":"lsw.m3.large"},"region":"eu-west-3",)"
           R"("reference":"r","state":")" +
           std::string(state) + R"(","contract":{"billingFrequency":1,"term":)" + (contract == "MONTHLY" ? "12" : "0") +
           R"(,"type":")" + std::string(contract) + R"(","state":"ACTIVE"},"ips":[],"autoScalingGroup":)" +
           std::string(group) + "}";
  };
  auto result = prove(
      "tests/core/providers/rest_template/proof/lw_instance_idle.proof.md", "leaseweb",
      {{"/instances?limit=50",
        R"({"_metadata":{"limit":50,"offset":0,"totalCount":4},"instances":[)" +
            instance("l-unused", "STOPPED", "HOURLY") + "," + instance("l-running", "RUNNING", "HOURLY") + "," +
            instance("l-monthly", "STOPPED", "MONTHLY") + "," +
            instance("l-scaled", "STOPPED", "HOURLY", R"({"id":"g-1","type":"MANUAL","state":"ACTIVE"})") + "]}"}},
      {"l-unused", "l-running", "l-monthly", "l-scaled"}, &TemplateScanner::judge_instances);
  ASSERT_EQ(result.found.size(), 2u);
  EXPECT_EQ(result.found[1].id, "l-monthly");
  EXPECT_EQ(result.found[1].action_type, "REVIEW");
}

}  // namespace
}  // namespace veydrin::rest_template
