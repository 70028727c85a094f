// The four checks of every member as tables over scripted listings, with the fixed clock. The
// listings follow each provider's published description: Civo's API v2 (civogo's models), UpCloud
// API 1.3, Gcore's cloud OpenAPI, Contabo's OpenAPI, Leaseweb's Public Cloud v1 OpenAPI, Equinix
// Metal's API v1, the OpenStack compute API v2.1 (servers sent at microversion 2.9, which gives
// `locked`) and the OpenStack Image API v2 (an image's `protected` and `visibility`).
#include <gtest/gtest.h>

#include "core/providers/equinix/equinix_projects.h"
#include "tests/core/providers/rest_template/template_fixture.h"
#include "tests/core/providers/shared/unjudged_lines.h"

namespace veydrin::rest_template {
namespace {

using Findings = std::vector<WastedResource>;
using Check = CheckResult (TemplateScanner::*)() const;

WastedResource F(std::string id, std::string provider, std::string region, std::string type, std::string details,
                 double cost) {
  return {std::move(id), std::move(provider), std::move(region), std::move(type), std::move(details), cost, "DELETE"};
}

// The OpenStack compute API's snapshot check reads the servers too (what images they name).
void serve_no_servers(FakeApi& api) { api.reply("/servers/detail?limit=200", R"({"servers":[]})"); }

// A shelved server is kept to be unshelved: a signal it is wanted, not proof it is waste.
WastedResource review(WastedResource f) {
  f.action_type = "REVIEW";
  return f;
}

struct CheckCase {
  const char* key;
  TemplateCredentials credentials;
  std::string target;
  std::string body;
  Findings expected;
};

void expect_check(Check check, const std::vector<CheckCase>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.body);
    FakeApi api;
    auto scanner = api.scanner(c.key, c.credentials);
    serve_no_servers(api);
    api.reply(c.target, c.body);
    EXPECT_EQ((scanner.*check)().found, c.expected);
  }
}

const TemplateCredentials kToken{.token = "tok"};
const TemplateCredentials kUpcloud{.username = "user", .password = "pass"};
const TemplateCredentials kProject{.token = "tok", .project_id = "p1"};
const TemplateCredentials kGcore{.token = "tok", .project_id = "1", .region_id = "76"};

TEST(TemplateChecks, StoppedInstances) {
  expect_check(
      &TemplateScanner::judge_instances,
      {
          {"civo",
           kToken,
           "/instances?per_page=200",
           R"([{"id":"i-1","hostname":"web","size":"g3.small","status":"SHUTOFF"},{"id":"i-2","status":"ACTIVE"},
               {"id":"i-3","status":"running"},{"id":"i-4"},{"id":"i-5","status":3},{"status":"stopped"},
               {"id":"i-6","status":"ACTIVE","power_state":"off"},{"id":"i-7","status":"Offline","region":"LON1"}])",
           {F("i-1", "Civo", "global", "Instance", "Stopped Civo instance: web (g3.small)", 9.0),
            F("i-7", "Civo", "LON1", "Instance", "Stopped Civo instance: i-7 (unknown)", 9.0)}},
          {"gcore",
           kGcore,
           "/instances/1/76?limit=200",
           R"({"count":3,"results":[
               {"id":"s-1","name":"web","status":"SHUTOFF","vm_state":"stopped","flavor":{"flavor_id":"g1-standard-1-2","flavor_name":"g1-standard-1-2"},"region":"Luxembourg","region_id":76,"project_id":1},
               {"id":"s-2","name":"api","status":"ACTIVE","vm_state":"active","flavor":{"flavor_id":"g1","flavor_name":"g1"},"region":"Luxembourg","region_id":76,"project_id":1},
               {"server_id":"s-3","state":"stopped","plan":"p2","location":"ams"}]})",
           {F("s-1", "Gcore", "Luxembourg", "Instance", "Stopped Gcore instance: web (unknown)", 10.0),
            F("s-3", "Gcore", "ams", "Instance", "Stopped Gcore instance: s-3 (p2)", 10.0)}},
          {"upcloud",
           kUpcloud,
           "/server",
           R"({"servers":{"server":[{"uuid":"u-1","state":"maintenance"},{"uuid":"u-2","state":"stopped","title":"db","zone":"fi-hel1"},
                                    {"uuid":"u-3","state":"halted","plan":"1xCPU"},{"uuid":"u-4","state":"","status":"Powered Off"}]}})",
           {F("u-2", "UpCloud", "fi-hel1", "Instance", "Stopped UpCloud instance: db (unknown)", 10.0),
            F("u-3", "UpCloud", "global", "Instance", "Stopped UpCloud instance: u-3 (1xCPU)", 10.0),
            F("u-4", "UpCloud", "global", "Instance", "Stopped UpCloud instance: u-4 (unknown)", 10.0)}},
          // Public Cloud instance states: CREATING, DESTROYED, DESTROYING, FAILED, RUNNING,
          // STARTING, STOPPED, STOPPING, UNKNOWN.
          {"leaseweb",
           kToken,
           "/instances?limit=50",
           R"({"_metadata":{"limit":50,"offset":0,"totalCount":3},"instances":[
               {"id":"ace712e9-a166-47f1-9065-4af0f7e7fce1","reference":"web","state":"STOPPED","region":"eu-west-3","type":{"name":"lsw.m3.large"},
                "contract":{"billingFrequency":1,"term":0,"type":"HOURLY","state":"ACTIVE"}},
               {"id":"s-2","state":"STOPPING","region":"eu-west-3"},{"id":"s-3","state":"RUNNING","region":"eu-west-3"}]})",
           {F("ace712e9-a166-47f1-9065-4af0f7e7fce1", "Leaseweb", "eu-west-3", "Instance",
              "Stopped Leaseweb instance: web (unknown)", 11.0)}},
          // Contabo instance statuses: provisioning, uninstalled, running, stopped, error,
          // installing, unknown, installed, manual_provisioning, rescue, pending_payment, ...
          {"contabo",
           kToken,
           "/compute/instances?size=100",
           R"({"_pagination":{"size":100,"totalElements":3,"totalPages":1,"page":1},"data":[
               {"tenantId":"DE","customerId":"54321","instanceId":100,"name":"vmi100","displayName":"vps","region":"EU","productId":"V45","status":"stopped"},
               {"tenantId":"DE","customerId":"54321","instanceId":101,"name":"vmi101","displayName":"","region":"EU","productId":"V45","status":"running"},
               {"tenantId":"DE","customerId":"54321","instanceId":102,"name":"vmi102","displayName":"","region":"EU","productId":"V45","status":"provisioning"}],
               "_links":{"first":"/v1/compute/instances?page=1","self":"/v1/compute/instances?page=1","last":"/v1/compute/instances?page=1"}})",
           {F("100", "Contabo", "EU", "Instance", "Stopped Contabo instance: vps (V45)", 10.0)}},
          {"equinix",
           kProject,
           "/projects/p1/devices?per_page=200",
           // Device states: queued, provisioning, deprovisioning, reinstalling, active, inactive,
           // failed, powering_off, powering_on, migrating, post_provisioning.
           R"({"devices":[{"id":"d-1","state":"inactive","locked":false,"billing_cycle":"hourly","plan":{"slug":"c3.small"},"metro":{"code":"am"}},
               {"id":"d-2","state":"queued"},{"id":"d-3","state":"powering_off"},{"id":"d-4","state":"active"},
               {"id":"d-5","state":"provisioning"},{"id":"d-6"},{"id":"d-7","state":"failed","locked":false,"billing_cycle":"hourly"},
               {"id":"d-8","state":"deprovisioning"},{"id":"d-9","state":"reinstalling"}],
               "meta":{"first":{"href":"/metal/v1/projects/p1/devices?page=1"},"current_page":1,"last_page":1,"total":9}})",
           {F("d-1", "Equinix Metal", "am", "Device", "Inactive device: d-1 (c3.small)", 45.0),
            F("d-7", "Equinix Metal", "global", "Device", "Inactive device: d-7 (unknown)", 45.0)}},
          {"openstack",
           kToken,
           "/servers/detail?limit=200",
           R"({"servers":[{"id":"o-1","status":"SUSPENDED","locked":false,"flavor":{"id":"m1"},"OS-EXT-AZ:availability_zone":"nova"},
               {"id":"o-2","status":"SHELVED_OFFLOADED","metadata":{"name":"meta"}},
               {"id":"o-3","status":"ACTIVE","OS-EXT-STS:vm_state":"stopped"}]})",
           {F("o-1", "OpenStack", "nova", "Instance", "Stopped OpenStack instance: o-1 (m1)", 18.0),
            review(F("o-2", "OpenStack", "global", "Instance", "Stopped OpenStack instance: meta (unknown)", 18.0))}},
          {"rackspace",
           kToken,
           "/servers/detail?limit=200",
           R"({"servers":[{"id":"r-1","OS-EXT-STS:vm_state":"stopped","locked":false},{"id":42,"status":"PAUSED-STOPPED","locked":false}]})",
           {F("r-1", "Rackspace", "global", "Instance", "Stopped Rackspace instance: r-1 (unknown)", 18.0),
            F("42", "Rackspace", "global", "Instance", "Stopped Rackspace instance: 42 (unknown)", 18.0)}},
      });
}

TEST(TemplateChecks, UnattachedVolumes) {
  expect_check(&TemplateScanner::judge_volumes,
               {
                   {"civo",
                    kToken,
                    "/volumes?per_page=200",
                    R"({"volumes":[{"id":"v-1","name":"data","size_gb":"12.6"},{"id":"v-2","attachments":[]},
               {"id":"v-3","attachments":["x"]},{"id":"v-4","attachments":{}},{"id":"v-5","instance_id":""},
               {"id":"v-6","instance_id":"i"},{"id":"v-7","instance_id":5},{"name":"no-id"},
               {"id":"v-8","size_gb":0,"size":40},{"id":"v-9","size":"inf"},{"volume_id":"v-10","size":"150","zone":"z"}]})",
                    {F("v-1", "Civo", "global", "Volume", "Unattached Civo volume: data (13 GB)", 12.6 * 0.08),
                     F("v-2", "Civo", "global", "Volume", "Unattached Civo volume: v-2 (20 GB)", 20 * 0.08),
                     F("v-4", "Civo", "global", "Volume", "Unattached Civo volume: v-4 (20 GB)", 20 * 0.08),
                     F("v-5", "Civo", "global", "Volume", "Unattached Civo volume: v-5 (20 GB)", 20 * 0.08),
                     F("v-7", "Civo", "global", "Volume", "Unattached Civo volume: v-7 (20 GB)", 20 * 0.08),
                     F("v-8", "Civo", "global", "Volume", "Unattached Civo volume: v-8 (20 GB)", 20 * 0.08),
                     F("v-9", "Civo", "global", "Volume", "Unattached Civo volume: v-9 (20 GB)", 20 * 0.08),
                     F("v-10", "Civo", "z", "Volume", "Unattached Civo volume: v-10 (150 GB)", 150 * 0.08)}},
                   {"gcore",
                    kGcore,
                    "/volumes/1/76?limit=200",
                    R"({"count":3,"results":[
               {"id":"v-1","name":"data","size":100,"status":"available","bootable":false,"attachments":[],"region":"Luxembourg"},
               {"id":"v-2","name":"boot","size":50,"status":"in-use","bootable":true,"region":"Luxembourg",
                "attachments":[{"attachment_id":"a-1","volume_id":"v-2","server_id":"s-1","device":"/dev/vda"}]},
               {"id":"v-3","size":0,"status":"available","bootable":false,"region":"Luxembourg"}]})",
                    {F("v-1", "Gcore", "Luxembourg", "Volume", "Unattached Gcore volume: data (100 GB)", 100 * 0.08),
                     F("v-3", "Gcore", "Luxembourg", "Volume", "Unattached Gcore volume: v-3 (20 GB)", 20 * 0.08)}},
               });
}

TEST(TemplateChecks, UnassignedAddresses) {
  expect_check(
      &TemplateScanner::judge_ips,
      {
          // A floating IP bound to a port (status ACTIVE) is in use; DOWN ones are free.
          {"gcore",
           kGcore,
           "/floatingips/1/76?limit=200",
           R"({"count":2,"results":[
               {"id":"f-1","floating_ip_address":"203.0.113.9","port_id":null,"fixed_ip_address":null,"status":"DOWN",
                "region":"Luxembourg","region_id":76,"project_id":1},
               {"id":"f-2","floating_ip_address":"203.0.113.10","port_id":"p-1","fixed_ip_address":"10.0.0.5",
                "status":"ACTIVE","region":"Luxembourg","region_id":76,"project_id":1}]})",
           {F("203.0.113.9", "Gcore", "Luxembourg", "Public IP", "Unassigned Gcore public IP", 1.5)}},
          {"upcloud",
           kUpcloud,
           "/ip_address",
           R"({"ip_addresses":{"ip_address":[{"address":"a1","access":"utility"},{"address":"a2","access":"PUBLIC","zone":"de"},
               {"address":"a3"},{"address":"a4","server":"s"}]}})",
           {F("a2", "UpCloud", "de", "Public IP", "Unassigned UpCloud public IP", 1.5),
            F("a3", "UpCloud", "global", "Public IP", "Unassigned UpCloud public IP", 1.5)}},
          // Additional IPs (GET /v1/vips) name the resource that uses them.
          {"contabo",
           kToken,
           "/vips?size=100",
           R"j({"_pagination":{"size":100,"totalElements":2,"totalPages":1,"page":1},"data":[
               {"tenantId":"DE","customerId":"1234","vipId":"a846c6cc-731c-45dc-b653-bc8232e88d9c","dataCenter":"European Union (Germany) 3",
                "region":"European Union (Germany)","resourceId":"101234","resourceType":"instances","resourceName":"vmi101234",
                "resourceDisplayName":"web","ipVersion":"v4","type":"additional","v4":{"ip":"195.123.123.1","netmaskCidr":32}},
               {"tenantId":"DE","customerId":"1234","vipId":"b846c6cc-731c-45dc-b653-bc8232e88d9c","dataCenter":"European Union (Germany) 3",
                "region":"European Union (Germany)","resourceId":"","resourceType":"null","resourceName":"","resourceDisplayName":"",
                "ipVersion":"v4","type":"additional","v4":{"ip":"195.123.123.2","netmaskCidr":32}}],
               "_links":{"first":"/v1/vips?page=1","self":"/v1/vips?page=1","last":"/v1/vips?page=1"}})j",
           {F("195.123.123.2", "Contabo", "European Union (Germany)", "Public IP", "Unassigned Contabo public IP",
              1.5)}},
          {"equinix",
           kProject,
           "/projects/p1/ips?per_page=1000",
           R"({"ip_addresses":[{"id":"r-1","address":"a1","state":"created","assignments":[{"href":"/metal/v1/ips/x"}]},
               {"id":"r-2","address":"a2","cidr":29,"state":"created","assignments":[],"facility":{"code":"ams1"}},
               {"id":"r-3","cidr":29,"state":"created"}],"meta":{"current_page":1,"last_page":1,"total":3}})",
           {F("a2", "Equinix Metal", "ams1", "Reserved IP", "Unassigned reserved IP block", 2.0),
            F("r-3", "Equinix Metal", "global", "Reserved IP", "Unassigned reserved IP block", 2.0)}},
          {"openstack",
           kToken,
           "/os-floating-ips",
           R"({"floating_ips":[{"ip":"a1","port_id":null,"pool":"public"},{"ip":"a2","instance":null},
               {"floating_ip_address":"a3","fixed_ip_address":"192.0.2.3"}]})",
           {F("a1", "OpenStack", "public", "Public IP", "Unassigned OpenStack floating IP", 2.5)}},
          {"rackspace",
           kToken,
           "/os-floating-ips",
           R"({"floating_ips":[{"ip":"a1","instance_id":null},{"ip":"a2","fixed_ip":"f"}]})",
           {F("a1", "Rackspace", "global", "Public IP", "Unassigned Rackspace floating IP", 2.5)}},
      });
}

// UpCloud (API 1.3): GET /storage/normal lists the private disks only (the whole /storage list
// also holds public templates and CD-ROMs) and no entry names its servers; the details of each,
// GET /storage/{uuid}, do under "servers": {"server": [...]}. A detail that cannot be read fails
// the check rather than offer a disk that may be in use. Storage states: online, maintenance,
// cloning, backuping, syncing, error: a disk that is not online is on its way and is not asked for.
TEST(TemplateChecks, UpcloudDisksAreJudgedByTheirDetails) {
  const std::string disk = R"("access":"private","encrypted":"no","license":0,"part_of_plan":"no","state":"online",
                               "tier":"maxiops","type":"normal")";
  FakeApi api;
  auto scanner = api.scanner("upcloud", kUpcloud);
  api.reply("/storage/normal", R"({"storages":{"storage":[{)" + disk +
                                   R"(,"size":50,"title":"data","uuid":"01a","zone":"fi-hel1"},
                                         {)" +
                                   disk + R"(,"size":25,"title":"boot","uuid":"01b","zone":"de-fra1"},
                                         {"access":"private","type":"backup","uuid":"01c","size":10,"title":"b"},
                                         {"access":"private","state":"cloning","type":"normal","uuid":"01d","size":10},
                                         {"access":"private","state":"backuping","type":"normal","uuid":"01e","size":10},
                                         {"access":"private","state":"maintenance","type":"normal","uuid":"01f","size":10}]}})");
  api.reply("/storage/01a", R"({"storage":{)" + disk +
                                R"(,"size":50,"title":"data","uuid":"01a","zone":"fi-hel1","backups":{"backup":[]},
                                  "servers":{"server":[]}}})");
  api.reply("/storage/01b", R"({"storage":{)" + disk +
                                R"(,"size":25,"title":"boot","uuid":"01b","zone":"de-fra1","backups":{"backup":[]},
                                  "servers":{"server":["0077fa3d-32db-4b09-9f5f-30d9e9afb565"]}}})");
  EXPECT_EQ(scanner.judge_volumes().found,
            (Findings{F("01a", "UpCloud", "fi-hel1", "Volume", "Unattached UpCloud volume: data (50 GB)", 50 * 0.08)}));
  EXPECT_EQ(api.requests(), (std::vector<std::string>{"/storage/normal", "/storage/01a", "/storage/01b"}));

  api.reply("/storage/01b",
            R"({"error":{"error_code":"STORAGE_FORBIDDEN","error_message":"You do not have access to this storage."}})",
            403);
  EXPECT_TRUE(failure_of([&] { scanner.judge_volumes(); }).starts_with("UpCloud API /storage/01b failed (403): {"));
}

// Civo's reserved IPs (GET /v2/ips, civogo's PaginatedIPs): an assigned address names its
// instance or load balancer in an "assigned_to" object; an unassigned one has an empty or no
// such object. The listing pages by "page" up to "pages".
TEST(TemplateChecks, CivoReservedIpsAreInUseWhenAssignedToAResource) {
  FakeApi api;
  auto scanner = api.scanner("civo", kToken);
  api.reply("/ips?per_page=200",
            R"({"page":1,"per_page":2,"pages":2,"items":[
                {"id":"a1","name":"web-ip","ip":"198.51.100.7","assigned_to":{"id":"i-1","type":"instance","name":"web"}},
                {"id":"a2","name":"spare","ip":"198.51.100.8","assigned_to":{"id":"","type":"","name":""}}]})");
  api.reply("/ips?per_page=200&page=2",
            R"({"page":2,"per_page":2,"pages":2,"items":[
                {"id":"a3","name":"lb-ip","ip":"198.51.100.9","assigned_to":{"id":"lb-1","type":"loadbalancer","name":"lb"}},
                {"id":"a4","ip":"198.51.100.10"}]})");
  EXPECT_EQ(scanner.judge_ips().found,
            (Findings{F("198.51.100.8", "Civo", "global", "Public IP", "Unassigned Civo reserved/public IP", 1.5),
                      F("198.51.100.10", "Civo", "global", "Public IP", "Unassigned Civo reserved/public IP", 1.5)}));
  EXPECT_EQ(api.requests(), (std::vector<std::string>{"/ips?per_page=200", "/ips?per_page=200&page=2"}));
}

TEST(TemplateChecks, OldSnapshots) {
  const std::string old = days_before_now(30, 1), boundary = days_before_now(30), young = days_before_now(29);
  const std::string d31 = days_before_now(31), d40 = days_before_now(40);
  expect_check(
      &TemplateScanner::judge_snapshots,
      {
          // Volume snapshots (civogo's VolumeSnapshot), a bare array.
          {"civo",
           kToken,
           "/snapshots?resource_type=volume",
           R"([{"name":"s-1","snapshot_id":"s-1","volume_id":"v","restore_size":-4,"state":"Ready","creation_time":")" +
               old + R"("},{"name":"","snapshot_id":"s-2","volume_id":"v","state":"Ready","creation_time":")" +
               boundary +
               R"("},{"snapshot_id":"s-3","state":"Ready"},
               {"name":"nightly","snapshot_id":"s-4","volume_id":"v","restore_size":8,"state":"Ready","creation_time":"2020-01-01T00:00:00Z"},
               {"snapshot_id":"s-5","creation_time":"yesterday","created_at":")" +
               d40 + R"("}])",
           {F("s-1", "Civo", "global", "Snapshot", "Old Civo snapshot: s-1 (20 GB)", 20 * 0.02),
            F("s-4", "Civo", "global", "Snapshot", "Old Civo snapshot: nightly (8 GB)", 8 * 0.02)}},
          {"gcore",
           kGcore,
           "/snapshots/1/76?limit=200",
           R"({"count":1,"results":[{"id":"b-1","name":"nightly","status":"available","size":10,"volume_id":"v-1",
               "created_at":"2020-01-01T00:00:00+00:00","creator_task_id":"t-0","project_id":1,"region":"Luxembourg","region_id":76}]})",
           {F("b-1", "Gcore", "Luxembourg", "Snapshot", "Old Gcore snapshot: nightly (10 GB)", 10 * 0.02)}},
          {"upcloud",
           kUpcloud,
           "/storage",
           R"({"storages":{"storage":[{"uuid":"u-1","type":"normal","state":"online","created":")" + d31 + R"("},
               {"uuid":"u-2","type":"normal","state":"online","backup_of":null,"created":")" +
               d31 + R"("},
               {"uuid":"u-3","type":"backup","state":"online","created":")" +
               young + R"("},{"uuid":"u-4","type":"Snapshot","state":"online","create_time":")" + d31 +
               R"(","size":30,"title":"snap"}]}})",
           {F("u-2", "UpCloud", "global", "Snapshot", "Old UpCloud snapshot: u-2 (20 GB)", 20 * 0.02),
            F("u-4", "UpCloud", "global", "Snapshot", "Old UpCloud snapshot: snap (30 GB)", 30 * 0.02)}},
          // The image service's own listing (the compute API's does not say whether an image
          // is protected): properties such as image_type are members of the image.
          {"openstack",
           kToken,
           "/images?limit=200",
           R"({"images":[{"id":"o-1","status":"active","protected":false,"visibility":"private","created_at":")" + d40 +
               R"(","size":5368709120},{"id":"o-2","status":"active","protected":false,"visibility":"private","created_at":")" +
               d40 + R"("},{"id":"o-3","status":"active","protected":false,"visibility":"private","created_at":")" +
               d40 +
               R"(","size":0.4},{"id":"o-4","status":"active","protected":false,"visibility":"private","image_type":"image","created_at":")" +
               d40 +
               R"("},{"id":"o-5","status":"active","protected":false,"visibility":"private","image_type":"backup","size":42949672960,"created_at":")" +
               d40 + R"("}],"first":"/v2/images","schema":"/v2/schemas/images"})",
           {F("o-1", "OpenStack", "global", "Snapshot", "Old OpenStack snapshot: o-1 (5.0 GB)", 5 * 0.03),
            F("o-2", "OpenStack", "global", "Snapshot", "Old OpenStack snapshot: o-2 (10.0 GB)", 10 * 0.03),
            F("o-3", "OpenStack", "global", "Snapshot", "Old OpenStack snapshot: o-3 (1.0 GB)", 1 * 0.03),
            F("o-5", "OpenStack", "global", "Snapshot", "Old OpenStack snapshot: o-5 (40.0 GB)", 40 * 0.03)}},
          {"rackspace",
           kToken,
           "/images?limit=200",
           R"([{"id":"r-1","status":"active","protected":false,"visibility":"private","image_type":"base","created_at":")" +
               d40 +
               R"("},{"id":"r-2","status":"active","protected":false,"visibility":"private","size":2147483648,"created_at":")" +
               d40 + R"("}])",
           {F("r-2", "Rackspace", "global", "Snapshot", "Old Rackspace snapshot: r-2 (2.0 GB)", 2 * 0.03)}},
      });
}

// A snapshot that gives no creation time, or one that reads as none, may be of any age.
TEST(TemplateChecks, ASnapshotThatCannotBeDatedIsUnjudged) {
  const struct {
    const char* key;
    TemplateCredentials credentials;
    const char* target;
    const char* body;
    std::vector<std::string> lines;
  } cases[] = {
      {"civo",
       kToken,
       "/snapshots?resource_type=volume",
       R"([{"snapshot_id":"s-1","state":"Ready"},{"snapshot_id":"s-2","state":"Ready","creation_time":"yesterday"}])",
       {"s-1 creation_time: not given", "s-2 creation_time: not a date and time"}},
      {"gcore",
       kGcore,
       "/snapshots/1/76?limit=200",
       R"({"count":2,"results":[{"id":"n-1","status":"available"},
           {"id":"n-2","status":"available","created_at":"soon"}]})",
       {"n-1 created_at: not given", "n-2 created_at: not a date and time"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    FakeApi api;
    auto scanner = api.scanner(c.key, c.credentials);
    api.reply(c.target, c.body);
    auto result = scanner.judge_snapshots();
    EXPECT_TRUE(result.found.empty());
    EXPECT_EQ(testing::unjudged_lines(result.unjudged), c.lines);
  }
}

// Each DELETE rule, fed one resource per member and state its cloud's description gives to show
// use or a passing moment, beside the resources nothing uses: only those are found, and one that
// gives no state the rule needs is unjudged.
TEST(TemplateChecks, EveryDeleteRuleLeavesWhatIsInUseOrOnItsWayAlone) {
  using Judge = CheckResult (TemplateScanner::*)() const;
  struct Case {
    const char* name;
    const char* key;
    TemplateCredentials credentials;
    Judge judge;
    std::string target;
    std::string body;
    std::vector<std::string> found;
    std::string unjudged;
  };
  const std::string old = days_before_now(40), young = days_before_now(10);
  const std::vector<Case> cases = {
      {"civo instances",
       "civo",
       kToken,
       &TemplateScanner::judge_instances,
       "/instances?per_page=200",
       R"({"page":1,"per_page":200,"pages":1,"items":[{"id":"i-1","hostname":"a","status":"SHUTOFF"},
           {"id":"i-2","status":"ACTIVE"},{"id":"i-3","status":"BUILDING"},{"id":"i-4","status":"REBOOTING"},
           {"id":"i-5","hostname":"nostatus"}]})",
       {"i-1"},
       "1 resource(s) could not be checked: i-5 status: not given"},
      // An attached volume names its instance; a Kubernetes cluster's volume names its cluster.
      {"civo volumes",
       "civo",
       kToken,
       &TemplateScanner::judge_volumes,
       "/volumes?per_page=200",
       R"([{"id":"v-1","name":"free","instance_id":"","cluster_id":"","size_gb":10,"status":"available"},
           {"id":"v-2","name":"disk","instance_id":"i-1","size_gb":10,"status":"attached","mountpoint":"/dev/sdb"},
           {"id":"v-3","name":"pvc-1","instance_id":"","cluster_id":"69a23478-a89e-41d2-97b1-6f4c341cee70","size_gb":25}])",
       {"v-1"},
       ""},
      {"civo ips",
       "civo",
       kToken,
       &TemplateScanner::judge_ips,
       "/ips?per_page=200",
       R"({"page":1,"per_page":200,"pages":1,"items":[
           {"id":"a1","ip":"198.51.100.1","assigned_to":{"id":"i-1","type":"instance","name":"web"}},
           {"id":"a2","ip":"198.51.100.2","assigned_to":{"id":"lb-1","type":"loadbalancer","name":"lb"}},
           {"id":"a3","ip":"198.51.100.3","assigned_to":{"id":"","type":"","name":""}}]})",
       {"198.51.100.3"},
       ""},
      {"civo snapshots",
       "civo",
       kToken,
       &TemplateScanner::judge_snapshots,
       "/snapshots?resource_type=volume",
       R"([{"snapshot_id":"s-1","name":"old","state":"Ready","creation_time":")" + old +
           R"("},{"snapshot_id":"s-2","name":"new","state":"Ready","creation_time":")" + young + R"("}])",
       {"s-1"},
       ""},
      // A server in a transition names its task state; one locked by a task names the task.
      {"gcore instances",
       "gcore",
       kGcore,
       &TemplateScanner::judge_instances,
       "/instances/1/76?limit=200",
       R"({"count":5,"results":[{"id":"s-1","name":"a","status":"SHUTOFF","vm_state":"stopped","task_state":null},
           {"id":"s-2","status":"SHUTOFF","vm_state":"stopped","task_state":"powering-on"},
           {"id":"s-3","status":"SHUTOFF","vm_state":"stopped","task_id":"t-1"},
           {"id":"s-4","status":"ACTIVE","vm_state":"active"},{"id":"s-5","status":"BUILD","vm_state":"building"}]})",
       {"s-1"},
       ""},
      {"gcore volumes",
       "gcore",
       kGcore,
       &TemplateScanner::judge_volumes,
       "/volumes/1/76?limit=200",
       R"({"count":11,"results":[{"id":"v-1","status":"available","attachments":[]},
           {"id":"v-2","status":"in-use","attachments":[{"attachment_id":"a","volume_id":"v-2","server_id":"s-1"}]},
           {"id":"v-3","status":"available","attachments":[{"attachment_id":"a","volume_id":"v-3","server_id":"s-1"}]},
           {"id":"v-4","status":"attaching"},{"id":"v-5","status":"creating"},{"id":"v-6","status":"reserved"},
           {"id":"v-7","status":"restoring-backup"},{"id":"v-8","status":"extending"},{"id":"v-9","status":"detaching"},
           {"id":"v-10","status":"available","task_id":"t-9"},{"id":"v-11","name":"nostatus"}]})",
       {"v-1"},
       "1 resource(s) could not be checked: v-11 status: not given"},
      // DOWN: unassigned; ACTIVE: on a port; the status may be left out, and the port decides.
      {"gcore floating ips",
       "gcore",
       kGcore,
       &TemplateScanner::judge_ips,
       "/floatingips/1/76?limit=200",
       R"({"count":5,"results":[{"id":"f-1","floating_ip_address":"203.0.113.1","port_id":null,"status":"DOWN"},
           {"id":"f-2","floating_ip_address":"203.0.113.2","port_id":"p-1","fixed_ip_address":"10.0.0.2","status":"ACTIVE"},
           {"id":"f-3","floating_ip_address":"203.0.113.3","port_id":null,"status":"ERROR"},
           {"id":"f-4","floating_ip_address":"203.0.113.4","port_id":null,"status":"DOWN","task_id":"t-2"},
           {"id":"f-5","floating_ip_address":"203.0.113.5","port_id":null}]})",
       {"203.0.113.1", "203.0.113.5"},
       ""},
      {"gcore snapshots",
       "gcore",
       kGcore,
       &TemplateScanner::judge_snapshots,
       "/snapshots/1/76?limit=200",
       R"({"count":7,"results":[{"id":"n-1","status":"available","created_at":")" + old +
           R"("},{"id":"n-2","status":"creating","created_at":")" + old +
           R"("},{"id":"n-3","status":"backing-up","created_at":")" + old +
           R"("},{"id":"n-4","status":"restoring","created_at":")" + old +
           R"("},{"id":"n-5","status":"available","task_id":"t-3","created_at":")" + old +
           R"("},{"id":"n-6","status":"available","created_at":")" + young + R"("},{"id":"n-7","created_at":")" + old +
           R"("}]})",
       {"n-1"},
       "1 resource(s) could not be checked: n-7 status: not given"},
      {"openstack servers",
       "openstack",
       kToken,
       &TemplateScanner::judge_instances,
       "/servers/detail?limit=200",
       R"({"servers":[{"id":"o-1","status":"SHUTOFF","OS-EXT-STS:vm_state":"stopped","OS-EXT-STS:task_state":null,"locked":false},
           {"id":"o-2","status":"SHUTOFF","OS-EXT-STS:vm_state":"stopped","OS-EXT-STS:task_state":"powering-on"},
           {"id":"o-3","status":"ACTIVE","OS-EXT-STS:task_state":"powering-off"},{"id":"o-4","status":"RESIZE"},
           {"id":"o-5","name":"nostatus"}]})",
       {"o-1"},
       "1 resource(s) could not be checked: o-5 status: not given"},
      {"openstack floating ips",
       "openstack",
       kToken,
       &TemplateScanner::judge_ips,
       "/os-floating-ips",
       R"({"floating_ips":[{"id":"1","ip":"a1","fixed_ip":null,"instance_id":null,"pool":"public"},
           {"id":"2","ip":"a2","fixed_ip":"10.0.0.3","instance_id":"o-1","pool":"public"}]})",
       {"a1"},
       ""},
      // Image statuses: queued, saving, active, killed, deleted, pending_delete, deactivated,
      // uploading, importing.
      {"openstack snapshots",
       "openstack",
       kToken,
       &TemplateScanner::judge_snapshots,
       "/images?limit=200",
       R"({"images":[{"id":"g-1","status":"active","protected":false,"visibility":"private","created_at":")" + old +
           R"(","image_type":"snapshot"},
           {"id":"g-2","status":"saving","protected":false,"visibility":"private","created_at":")" +
           old + R"("},{"id":"g-3","status":"killed","protected":false,"visibility":"private","created_at":")" + old +
           R"("},{"id":"g-4","status":"active","protected":false,"visibility":"private","created_at":")" + young +
           R"("},{"id":"g-5","protected":false,"visibility":"private","created_at":")" + old + R"("}]})",
       {"g-1"},
       "1 resource(s) could not be checked: g-5 status: not given"},
      // A reservation assigned to a device lists its assignments; a device's management block, a
      // Metal Gateway's block and a VRF's block belong to them; one requested or being removed is
      // in another state than created.
      {"equinix ip reservations",
       "equinix",
       kProject,
       &TemplateScanner::judge_ips,
       "/projects/p1/ips?per_page=1000",
       R"({"ip_addresses":[
           {"id":"r-1","address":"147.75.1.1","cidr":31,"type":"public_ipv4","state":"created","management":false,"assignments":[]},
           {"id":"r-2","address":"147.75.1.2","cidr":31,"type":"public_ipv4","state":"created","assignments":[{"href":"/metal/v1/ips/a"}]},
           {"id":"r-3","address":"147.75.1.3","cidr":31,"type":"public_ipv4","state":"created","management":true,"assignments":[]},
           {"id":"r-4","address":"147.75.1.4","cidr":29,"type":"public_ipv4","state":"created","metal_gateway":{"id":"g","href":"/metal/v1/metal-gateways/g"}},
           {"id":"r-5","address":"10.0.0.0","cidr":24,"type":"vrf","state":"created","vrf":{"id":"v","href":"/metal/v1/vrfs/v"}},
           {"id":"r-6","address":"147.75.1.6","cidr":31,"type":"public_ipv4","state":"pending","assignments":[]},
           {"id":"r-7","address":"147.75.1.7","cidr":31,"type":"public_ipv4","assignments":[]}],
           "meta":{"current_page":1,"last_page":1,"total":7}})",
       {"147.75.1.1"},
       "1 resource(s) could not be checked: 147.75.1.7 state: not given"},
      // Server states: started, stopped, maintenance, error.
      {"upcloud servers",
       "upcloud",
       kUpcloud,
       &TemplateScanner::judge_instances,
       "/server",
       R"({"servers":{"server":[{"uuid":"u-1","state":"stopped"},{"uuid":"u-2","state":"started"},
           {"uuid":"u-3","state":"maintenance"},{"uuid":"u-4","state":"error"}]}})",
       {"u-1"},
       ""},
      {"upcloud addresses",
       "upcloud",
       kUpcloud,
       &TemplateScanner::judge_ips,
       "/ip_address",
       R"({"ip_addresses":{"ip_address":[{"address":"a1","access":"public","family":"IPv4","server":"s-1"},
           {"address":"a2","access":"utility","family":"IPv4"},{"address":"a3","access":"public","family":"IPv4"}]}})",
       {"a3"},
       ""},
      // Instance states: CREATING, DESTROYED, DESTROYING, FAILED, RUNNING, STARTING, STOPPED,
      // STOPPING, UNKNOWN.
      {"leaseweb instances",
       "leaseweb",
       kToken,
       &TemplateScanner::judge_instances,
       "/instances?limit=50",
       R"({"_metadata":{"limit":50,"offset":0,"totalCount":5},"instances":[
           {"id":"l-1","state":"STOPPED","autoScalingGroup":null,"contract":{"term":0,"type":"HOURLY","state":"ACTIVE"}},
           {"id":"l-2","state":"STOPPING"},{"id":"l-3","state":"STARTING"},{"id":"l-4","state":"CREATING"},
           {"id":"l-5","state":"STOPPED","contract":{"term":0,"type":"HOURLY"},"autoScalingGroup":{"id":"90b9f2cc-c655-40ea-b01a-58c00e175c96",
            "type":"MANUAL","state":"ACTIVE","desiredAmount":1,"region":"eu-west-3","reference":"web"}}]})",
       {"l-1"},
       ""},
      // Backups: online, or being made (backuping), copied (cloning, syncing), repaired (maintenance).
      {"upcloud backups",
       "upcloud",
       kUpcloud,
       &TemplateScanner::judge_snapshots,
       "/storage",
       R"({"storages":{"storage":[{"uuid":"b-1","type":"backup","state":"online","origin":"01a","created":")" + old +
           R"("},{"uuid":"b-2","type":"backup","state":"backuping","origin":"01a","created":")" + old +
           R"("},{"uuid":"b-3","type":"backup","state":"syncing","origin":"01a","created":")" + old +
           R"("},{"uuid":"b-4","type":"backup","origin":"01a","created":")" + old + R"("}]}})",
       {"b-1"},
       "1 resource(s) could not be checked: b-4 state: not given"},
      {"contabo instances",
       "contabo",
       kToken,
       &TemplateScanner::judge_instances,
       "/compute/instances?size=100",
       R"({"_pagination":{"size":100,"totalElements":4,"totalPages":1,"page":1},"data":[
           {"instanceId":1,"status":"stopped"},{"instanceId":2,"status":"installing"},
           {"instanceId":3,"status":"rescue"},{"instanceId":4,"status":"pending_payment"}]})",
       {"1"},
       ""},
      {"contabo additional ips",
       "contabo",
       kToken,
       &TemplateScanner::judge_ips,
       "/vips?size=100",
       R"({"_pagination":{"size":100,"totalElements":2,"totalPages":1,"page":1},"data":[
           {"vipId":"x1","resourceId":"101","resourceType":"instances","ipVersion":"v4","type":"additional","v4":{"ip":"195.0.0.1"}},
           {"vipId":"x2","resourceId":"","ipVersion":"v4","type":"additional","v4":{"ip":"195.0.0.2"}}]})",
       {"195.0.0.2"},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApi api;
    auto scanner = api.scanner(c.key, c.credentials);
    serve_no_servers(api);
    api.reply(c.target, c.body);
    const CheckResult result = (scanner.*c.judge)();
    std::vector<std::string> found;
    for (const auto& f : result.found) {
      found.push_back(f.id);
      EXPECT_EQ(f.action_type, "DELETE");
    }
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(result.unjudged.empty() ? "" : unjudged_text(result.unjudged), c.unjudged);
  }
}

// The compute API answers an unattached volume with attachments [{}], names its zone
// availabilityZone, and pages its volumes by offset without naming a total: the listing reads on
// to an empty page.
TEST(TemplateChecks, OpenstackVolumesAreAttachedOnlyWhenAnAttachmentNamesAServer) {
  auto volume = [](const char* id, const char* status, const char* attachments) {
    return std::string(R"({"id":")") + id + R"(","displayName":"d-)" + id + R"(","status":")" + status +
           R"(","size":8,"availabilityZone":"nova","createdAt":"2024-01-01T00:00:00.000000","attachments":)" +
           attachments + R"(,"metadata":{},"snapshotId":null,"volumeType":"lvmdriver-1"})";
  };
  FakeApi api;
  auto scanner = api.scanner("openstack", kToken);
  serve_no_servers(api);
  api.reply("/os-snapshots/detail?limit=200", R"({"snapshots":[]})");
  api.reply("/os-volumes/detail?limit=200",
            R"({"volumes":[)" + volume("v-1", "available", "[{}]") + "," +
                volume("v-2", "in-use", R"([{"id":"v-2","volumeId":"v-2","serverId":"s-1","device":"/dev/vdb"}])") +
                "," + volume("v-3", "available", R"([{"id":"v-3","volumeId":"v-3","serverId":"s-1"}])") + "]}");
  api.reply("/os-volumes/detail?limit=200&offset=3",
            R"({"volumes":[)" + volume("v-4", "attaching", "[{}]") + "," + volume("v-5", "reserved", "[{}]") + "," +
                volume("v-6", "creating", "[{}]") + "," + volume("v-7", "detaching", "[{}]") + "," +
                volume("v-8", "available", "[{}]") + R"(,{"id":"v-9","size":1,"attachments":[{}]}]})");
  api.reply("/os-volumes/detail?limit=200&offset=9", R"({"volumes":[]})");
  auto result = scanner.judge_volumes();
  EXPECT_EQ(result.found,
            (Findings{F("v-1", "OpenStack", "nova", "Volume", "Unattached OpenStack volume: d-v-1 (8 GB)", 8 * 0.08),
                      F("v-8", "OpenStack", "nova", "Volume", "Unattached OpenStack volume: d-v-8 (8 GB)", 8 * 0.08)}));
  EXPECT_EQ(unjudged_text(result.unjudged), "1 resource(s) could not be checked: v-9 status: not given");
  EXPECT_EQ(api.requests(),
            (std::vector<std::string>{"/servers/detail?limit=200", "/os-snapshots/detail?limit=200",
                                      "/os-volumes/detail?limit=200", "/os-volumes/detail?limit=200&offset=3",
                                      "/os-volumes/detail?limit=200&offset=9"}));
}

// Equinix Metal's API has no volumes or snapshots, Contabo's no volume collection and no
// account-wide snapshots, and Leaseweb's Public Cloud API no volumes and IPs and snapshots per
// instance only: those checks fail with their reason and send nothing.
TEST(TemplateChecks, ChecksTheApiDoesNotServeFailAsNotOffered) {
  struct Case {
    const char* key;
    TemplateCredentials credentials;
    CheckResult (TemplateScanner::*judge)() const;
    const char* error;
  } cases[] = {
      {"equinix", kProject, &TemplateScanner::judge_volumes, "Equinix Metal volumes: not offered by this API"},
      {"equinix", kProject, &TemplateScanner::judge_snapshots, "Equinix Metal snapshots: not offered by this API"},
      {"contabo", kToken, &TemplateScanner::judge_volumes, "Contabo volumes: not offered by this API"},
      {"contabo", kToken, &TemplateScanner::judge_snapshots, "Contabo snapshots: not offered by this API"},
      {"leaseweb", kToken, &TemplateScanner::judge_volumes, "Leaseweb volumes: not offered by this API"},
      {"leaseweb", kToken, &TemplateScanner::judge_ips, "Leaseweb public addresses: not offered by this API"},
      {"leaseweb", kToken, &TemplateScanner::judge_snapshots, "Leaseweb snapshots: not offered by this API"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    FakeApi api;
    auto scanner = api.scanner(c.key, c.credentials);
    EXPECT_EQ(failure_of([&] { (scanner.*c.judge)(); }), c.error);
    EXPECT_TRUE(api.requests().empty());
  }
}

// Every project's listing must be read: one that is refused fails the check, since what that
// project holds is unknown.
TEST(TemplateChecks, EquinixRunsProjectByProjectAndAProjectThatFailsFailsTheCheck) {
  FakeApi api;
  auto scanner = api.scanner("equinix", good_credentials("equinix"));
  api.reply(
      "/projects?per_page=200",
      R"({"projects":[{"id":"p/1","name":"one"},{"id":"p2","name":"two"}],"meta":{"current_page":1,"last_page":1,"total":2}})");
  api.reply("/projects/p%2F1/devices?per_page=200",
            R"({"devices":[{"id":"d-0","state":"active"}],"meta":{"current_page":1,"last_page":1,"total":1}})");
  api.reply("/projects/p2/devices?per_page=200",
            R"({"devices":[{"id":"d-1","state":"failed","locked":false,"billing_cycle":"hourly"}],)"
            R"("meta":{"current_page":1,"last_page":1,"total":1}})");
  auto findings = scanner.judge_instances().found;
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "d-1");
  EXPECT_EQ(api.requests(), (std::vector<std::string>{"/projects?per_page=200", "/projects/p%2F1/devices?per_page=200",
                                                      "/projects/p2/devices?per_page=200"}));
  api.reply("/projects/p%2F1/devices?per_page=200", R"({"errors":["You are not authorized to view this project"]})",
            403);
  api.reply("/projects/p%2F1/devices", R"({"errors":["You are not authorized to view this project"]})", 403);
  EXPECT_EQ(
      failure_of([&] { scanner.judge_instances(); }),
      R"(Equinix Metal API /projects/p%2F1/devices?per_page=200 failed (403): {"errors":["You are not authorized to view this project"]})");
}

// The image service pages by marker and names the next page in a "next" member, not in a
// "*_links" list as the compute API does.
TEST(TemplateChecks, OpenstackImageServiceListingFollowsItsNextPage) {
  const std::string old = days_before_now(40);
  auto image = [&](const char* id) {
    return std::string(R"({"id":")") + id + R"(","status":"active","protected":false,"visibility":"private",)" +
           R"("created_at":")" + old + R"("})";
  };
  FakeApi api;
  auto scanner = api.scanner("openstack", kToken);
  serve_no_servers(api);
  api.reply("/images?limit=200",
            R"({"images":[)" + image("g-1") +
                R"(],"first":"/v2/images","next":"/v2/images?marker=g-1","schema":"/v2/schemas/images"})");
  api.reply("/images?limit=200&marker=g-1",
            R"({"images":[)" + image("g-2") + R"(],"first":"/v2/images","schema":"/v2/schemas/images"})");
  auto found = scanner.judge_snapshots().found;
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].id, "g-2");
}

TEST(TemplateChecks, ScanRunsTheFourChecksInOrderAndDropsFailures) {
  FakeApi api;
  auto scanner = api.scanner("openstack", good_credentials("openstack"));
  serve_no_servers(api);
  api.reply("/os-floating-ips", R"({"floating_ips":[{"ip":"a1"}]})");
  api.reply(
      "/images?limit=200",
      R"({"images":[{"id":"i-1","status":"active","protected":false,"visibility":"private","created_at":"2020-01-01T00:00:00Z"}]})");
  auto findings = scanner.scan();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].resource_type, "Public IP");
  EXPECT_EQ(findings[1].resource_type, "Snapshot");
}

}  // namespace
}  // namespace veydrin::rest_template
