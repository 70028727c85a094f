// The four checks of every member as tables over scripted listings, with the fixed clock. The
// listings follow each provider's published description: Civo's API v2 (civogo's models), UpCloud
// API 1.3, Gcore's cloud OpenAPI, Contabo's OpenAPI, Leaseweb's Public Cloud v1 OpenAPI, Equinix
// Metal's API v1 and the OpenStack compute API.
#include <gtest/gtest.h>

#include "core/providers/equinix/equinix_projects.h"
#include "tests/core/providers/rest_template/template_fixture.h"

namespace veydrin::rest_template {
namespace {

using Findings = std::vector<WastedResource>;
using Check = Findings (TemplateScanner::*)() const;

WastedResource F(std::string id, std::string provider, std::string region, std::string type, std::string details,
                 double cost) {
  return {std::move(id), std::move(provider), std::move(region), std::move(type), std::move(details), cost, "DELETE"};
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
    api.reply(c.target, c.body);
    EXPECT_EQ((scanner.*check)(), c.expected);
  }
}

const TemplateCredentials kToken{.token = "tok"};
const TemplateCredentials kUpcloud{.username = "user", .password = "pass"};
const TemplateCredentials kProject{.token = "tok", .project_id = "p1"};
const TemplateCredentials kGcore{.token = "tok", .project_id = "1", .region_id = "76"};

TEST(TemplateChecks, StoppedInstances) {
  expect_check(
      &TemplateScanner::scan_instances,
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
               {"id":"ace712e9-a166-47f1-9065-4af0f7e7fce1","reference":"web","state":"STOPPED","region":"eu-west-3","type":{"name":"lsw.m3.large"}},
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
           R"({"devices":[{"id":"d-1","state":"inactive","plan":{"slug":"c3.small"},"metro":{"code":"am"}},
               {"id":"d-2","state":"queued"},{"id":"d-3","state":"powering_off"},{"id":"d-4","state":"active"},
               {"id":"d-5","state":"provisioning"},{"id":"d-6"},{"id":"d-7","state":"failed"},
               {"id":"d-8","state":"deprovisioning"},{"id":"d-9","state":"reinstalling"}]})",
           {F("d-1", "Equinix Metal", "am", "Device", "Inactive device: d-1 (c3.small)", 45.0),
            F("d-7", "Equinix Metal", "global", "Device", "Inactive device: d-7 (unknown)", 45.0)}},
          {"openstack",
           kToken,
           "/servers/detail?limit=200",
           R"({"servers":[{"id":"o-1","status":"SUSPENDED","flavor":{"id":"m1"},"OS-EXT-AZ:availability_zone":"nova"},
               {"id":"o-2","status":"SHELVED_OFFLOADED","metadata":{"name":"meta"}},
               {"id":"o-3","status":"ACTIVE","OS-EXT-STS:vm_state":"stopped"}]})",
           {F("o-1", "OpenStack", "nova", "Instance", "Stopped OpenStack instance: o-1 (m1)", 18.0),
            F("o-2", "OpenStack", "global", "Instance", "Stopped OpenStack instance: meta (unknown)", 18.0)}},
          {"rackspace",
           kToken,
           "/servers/detail?limit=200",
           R"({"servers":[{"id":"r-1","OS-EXT-STS:vm_state":"stopped"},{"id":42,"status":"PAUSED-STOPPED"}]})",
           {F("r-1", "Rackspace", "global", "Instance", "Stopped Rackspace instance: r-1 (unknown)", 18.0),
            F("42", "Rackspace", "global", "Instance", "Stopped Rackspace instance: 42 (unknown)", 18.0)}},
      });
}

TEST(TemplateChecks, UnattachedVolumes) {
  expect_check(
      &TemplateScanner::scan_volumes,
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
               {"id":"v-3","size":0,"size_gb":100,"resource_id":""}]})",
           {F("v-1", "Gcore", "Luxembourg", "Volume", "Unattached Gcore volume: data (100 GB)", 100 * 0.08),
            F("v-3", "Gcore", "global", "Volume", "Unattached Gcore volume: v-3 (20 GB)", 20 * 0.08)}},
          {"leaseweb",
           kToken,
           "/volumes?limit=200",
           R"({"volumes":[{"id":"v-1","size":53687091200},{"id":"v-2","sizeGb":1073741824},{"id":"v-3","attached":"  YES "},
               {"id":"v-4","attached":"no","sizeGb":50,"datacenter":"AMS-01"},{"id":"v-5","attachedTo":"srv"},{"id":"v-6","sizeGb":0}]})",
           {F("v-1", "Leaseweb", "global", "Volume", "Unattached Leaseweb volume: v-1 (50 GB)", 50 * 0.07),
            F("v-2", "Leaseweb", "global", "Volume", "Unattached Leaseweb volume: v-2 (1 GB)", 1 * 0.07),
            F("v-4", "Leaseweb", "AMS-01", "Volume", "Unattached Leaseweb volume: v-4 (50 GB)", 50 * 0.07),
            F("v-6", "Leaseweb", "global", "Volume", "Unattached Leaseweb volume: v-6 (20 GB)", 20 * 0.07)}},
          {"contabo",
           kToken,
           "/compute/volumes?size=100",
           R"({"volumes":[{"id":"v-1","size_gb":"30"}]})",
           {F("v-1", "Contabo", "global", "Volume", "Unattached Contabo volume: v-1 (30 GB)", 30 * 0.08)}},
          {"equinix",
           kProject,
           "/projects/p1/storage?per_page=200",
           R"({"volumes":[{"id":"v-1"},{"id":"v-2","size":0,"metro":"da"},{"id":"v-3","device":{"id":"d"}},{"id":"v-4","device_id":7}]})",
           {F("v-1", "Equinix Metal", "global", "Volume", "Unattached volume: v-1 (100 GB)", 100 * 0.1),
            F("v-2", "Equinix Metal", "da", "Volume", "Unattached volume: v-2 (0 GB)", 0.0)}},
          {"openstack",
           kToken,
           "/os-volumes/detail?limit=200",
           R"({"volumes":[{"id":"v-1","status":"in-use","attachments":[]},{"id":"v-2","status":"Available","availability_zone":"nova"},
               {"id":"v-3","status":"available","attachments":[{"server_id":"s"}]},{"id":"v-4"},{"id":"v-5","volume":{"status":"detached","size":8}}]})",
           {F("v-2", "OpenStack", "nova", "Volume", "Unattached OpenStack volume: v-2 (50 GB)", 50 * 0.08),
            F("v-5", "OpenStack", "global", "Volume", "Unattached OpenStack volume: v-5 (8 GB)", 8 * 0.08)}},
          {"rackspace",
           kToken,
           "/os-volumes/detail?limit=200",
           R"([{"id":"v-1","status":"available","size":-3}])",
           {F("v-1", "Rackspace", "global", "Volume", "Unattached Rackspace volume: v-1 (50 GB)", 50 * 0.08)}},
      });
}

TEST(TemplateChecks, UnassignedAddresses) {
  expect_check(
      &TemplateScanner::scan_ips,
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
          {"leaseweb",
           kToken,
           "/ipAddresses?limit=200",
           R"({"ipAddresses":[{"address":"a1","inUse":false,"assigned":true},{"address":"a2","assigned":true},
               {"address":"a3","resourceId":"srv"},{"id":"ip-9"},{"address":"a5","inUse":"yes"}]})",
           {F("a1", "Leaseweb", "global", "Public IP", "Unassigned Leaseweb public IP", 1.8),
            F("ip-9", "Leaseweb", "global", "Public IP", "Unassigned Leaseweb public IP", 1.8)}},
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
           "/projects/p1/reserved-ips?per_page=200",
           R"({"ip_addresses":[],"reserved_ips":[{"id":"r-1","address":"a1","assignments":[{"href":"x"}]},
               {"id":"r-2","address":"a2","cidr":29,"assignments":[],"facility":{"code":"ams1"}},{"id":"r-3","cidr":29}]})",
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
// the check rather than offer a disk that may be in use.
TEST(TemplateChecks, UpcloudDisksAreJudgedByTheirDetails) {
  const std::string disk = R"("access":"private","encrypted":"no","license":0,"part_of_plan":"no","state":"online",
                               "tier":"maxiops","type":"normal")";
  FakeApi api;
  auto scanner = api.scanner("upcloud", kUpcloud);
  api.reply("/storage/normal", R"({"storages":{"storage":[{)" + disk +
                                   R"(,"size":50,"title":"data","uuid":"01a","zone":"fi-hel1"},
                                         {)" +
                                   disk + R"(,"size":25,"title":"boot","uuid":"01b","zone":"de-fra1"},
                                         {"access":"private","type":"backup","uuid":"01c","size":10,"title":"b"}]}})");
  api.reply("/storage/01a", R"({"storage":{)" + disk +
                                R"(,"size":50,"title":"data","uuid":"01a","zone":"fi-hel1","backups":{"backup":[]},
                                  "servers":{"server":[]}}})");
  api.reply("/storage/01b", R"({"storage":{)" + disk +
                                R"(,"size":25,"title":"boot","uuid":"01b","zone":"de-fra1","backups":{"backup":[]},
                                  "servers":{"server":["0077fa3d-32db-4b09-9f5f-30d9e9afb565"]}}})");
  EXPECT_EQ(scanner.scan_volumes(),
            (Findings{F("01a", "UpCloud", "fi-hel1", "Volume", "Unattached UpCloud volume: data (50 GB)", 50 * 0.08)}));
  EXPECT_EQ(api.requests(), (std::vector<std::string>{"/storage/normal", "/storage/01a", "/storage/01b"}));

  api.reply("/storage/01b",
            R"({"error":{"error_code":"STORAGE_FORBIDDEN","error_message":"You do not have access to this storage."}})",
            403);
  EXPECT_TRUE(failure_of([&] { scanner.scan_volumes(); }).starts_with("UpCloud API /storage/01b failed (403): {"));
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
  EXPECT_EQ(scanner.scan_ips(),
            (Findings{F("198.51.100.8", "Civo", "global", "Public IP", "Unassigned Civo reserved/public IP", 1.5),
                      F("198.51.100.10", "Civo", "global", "Public IP", "Unassigned Civo reserved/public IP", 1.5)}));
  EXPECT_EQ(api.requests(), (std::vector<std::string>{"/ips?per_page=200", "/ips?per_page=200&page=2"}));
}

TEST(TemplateChecks, OldSnapshots) {
  const std::string old = days_before_now(30, 1), boundary = days_before_now(30), young = days_before_now(29);
  const std::string d31 = days_before_now(31), d40 = days_before_now(40);
  expect_check(
      &TemplateScanner::scan_snapshots,
      {
          {"civo",
           kToken,
           "/snapshots?per_page=200",
           R"({"snapshots":[{"id":"s-1","created_at":")" + old + R"(","size_gb":-4},{"id":"s-2","created_at":")" +
               boundary +
               R"("},{"id":"s-3"},{"id":"s-4","name":"nightly","created":"2020-01-01T00:00:00+00:00","size":"8"},
               {"id":"s-5","created_at":"yesterday","created":")" +
               d40 + R"("}]})",
           {F("s-1", "Civo", "global", "Snapshot", "Old Civo snapshot: s-1 (20 GB)", 20 * 0.02),
            F("s-4", "Civo", "global", "Snapshot", "Old Civo snapshot: nightly (8 GB)", 8 * 0.02)}},
          {"gcore",
           kGcore,
           "/snapshots/1/76?limit=200",
           R"({"results":[{"backup_id":"b-1","created":"2020-01-01T00:00:00+00:00"}]})",
           {F("b-1", "Gcore", "global", "Snapshot", "Old Gcore snapshot: b-1 (20 GB)", 20 * 0.02)}},
          {"upcloud",
           kUpcloud,
           "/storage",
           R"({"storages":{"storage":[{"uuid":"u-1","type":"normal","created":")" + d31 + R"("},
               {"uuid":"u-2","type":"normal","backup_of":null,"created":")" +
               d31 + R"("},
               {"uuid":"u-3","type":"backup","created":")" +
               young + R"("},{"uuid":"u-4","type":"Snapshot","create_time":")" + d31 +
               R"(","size":30,"title":"snap"}]}})",
           {F("u-2", "UpCloud", "global", "Snapshot", "Old UpCloud snapshot: u-2 (20 GB)", 20 * 0.02),
            F("u-4", "UpCloud", "global", "Snapshot", "Old UpCloud snapshot: snap (30 GB)", 30 * 0.02)}},
          {"leaseweb",
           kToken,
           "/snapshots?limit=200",
           R"({"snapshots":[{"id":"l-1","sizeGb":0,"createdAt":")" + d31 + R"("},{"id":"l-2","createdAt":"31 days ago"},
               {"id":"l-3","createdAt":")" +
               young + R"("},{"id":"l-4","size":2147483648,"date":")" + d31 + R"("}]})",
           {F("l-1", "Leaseweb", "global", "Snapshot", "Old Leaseweb snapshot: l-1 (20 GB)", 20 * 0.02),
            F("l-4", "Leaseweb", "global", "Snapshot", "Old Leaseweb snapshot: l-4 (2 GB)", 2 * 0.02)}},
          {"contabo",
           kToken,
           "/compute/snapshots?size=100",
           R"({"snapshots":[{"id":"c-1","created_at":")" + d31 + R"("}]})",
           {F("c-1", "Contabo", "global", "Snapshot", "Old Contabo snapshot: c-1 (20 GB)", 20 * 0.02)}},
          {"equinix",
           kProject,
           "/projects/p1/volume-snapshots?per_page=200",
           R"({"snapshots":[{"id":"e-1","created_at":")" + d31 + R"(","size":0},{"id":"e-2","created_at":")" + d31 +
               R"("},{"id":"e-3","name":"","description":"before upgrade","size":"12.4","created_at":")" + d31 +
               R"("},{"id":"e-4","created_at":")" + young + R"("}]})",
           {F("e-1", "Equinix Metal", "global", "Snapshot", "Old snapshot: e-1 (0 GB)", 0.0),
            F("e-2", "Equinix Metal", "global", "Snapshot", "Old snapshot: e-2 (50 GB)", 50 * 0.03),
            F("e-3", "Equinix Metal", "global", "Snapshot", "Old snapshot: before upgrade (12 GB)", 12.4 * 0.03)}},
          {"openstack",
           kToken,
           "/images/detail?limit=200&type=snapshot",
           R"({"images":[{"id":"o-1","created":")" + d40 +
               R"(","OS-EXT-IMG-SIZE:size":5368709120},{"id":"o-2","created":")" + d40 +
               R"("},{"id":"o-3","created":")" + d40 + R"(","size":0.4},{"id":"o-4","type":"image","created":")" + d40 +
               R"("},{"id":"o-5","metadata":{"image_type":"backup"},"minDisk":40,"created_at":")" + d40 + R"("}]})",
           {F("o-1", "OpenStack", "global", "Snapshot", "Old OpenStack snapshot: o-1 (5.0 GB)", 5 * 0.03),
            F("o-2", "OpenStack", "global", "Snapshot", "Old OpenStack snapshot: o-2 (10.0 GB)", 10 * 0.03),
            F("o-3", "OpenStack", "global", "Snapshot", "Old OpenStack snapshot: o-3 (1.0 GB)", 1 * 0.03),
            F("o-5", "OpenStack", "global", "Snapshot", "Old OpenStack snapshot: o-5 (40.0 GB)", 40 * 0.03)}},
          {"rackspace",
           kToken,
           "/images/detail?limit=200&type=snapshot",
           R"([{"id":"r-1","type":"base","created":")" + d40 + R"("},{"id":"r-2","size":2147483648,"created":")" + d40 +
               R"("}])",
           {F("r-2", "Rackspace", "global", "Snapshot", "Old Rackspace snapshot: r-2 (2.0 GB)", 2 * 0.03)}},
      });
}

// Every project's listing must be read: one that is refused fails the check, since what that
// project holds is unknown.
TEST(TemplateChecks, EquinixRunsProjectByProjectAndAProjectThatFailsFailsTheCheck) {
  FakeApi api;
  auto scanner = api.scanner("equinix", good_credentials("equinix"));
  api.reply("/projects?per_page=200", R"({"projects":[{"id":"p/1"},{"id":"p2"}],"meta":{"last_page":1}})");
  api.reply("/projects/p%2F1/devices?per_page=200", R"({"devices":[{"id":"d-0","state":"active"}]})");
  api.reply("/projects/p2/devices?per_page=200", R"({"devices":[{"id":"d-1","state":"failed"}]})");
  auto findings = scanner.scan_instances();
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "d-1");
  EXPECT_EQ(api.requests(), (std::vector<std::string>{"/projects?per_page=200", "/projects/p%2F1/devices?per_page=200",
                                                      "/projects/p2/devices?per_page=200"}));
  api.reply("/projects/p%2F1/devices?per_page=200", R"({"errors":["You are not authorized to view this project"]})",
            403);
  api.reply("/projects/p%2F1/devices", R"({"errors":["You are not authorized to view this project"]})", 403);
  EXPECT_EQ(
      failure_of([&] { scanner.scan_instances(); }),
      R"(Equinix Metal API /projects/p%2F1/devices failed (403): {"errors":["You are not authorized to view this project"]})");
}

TEST(TemplateChecks, ScanRunsTheFourChecksInOrderAndDropsFailures) {
  FakeApi api;
  auto scanner = api.scanner("openstack", good_credentials("openstack"));
  api.reply("/os-floating-ips", R"({"floating_ips":[{"ip":"a1"}]})");
  api.reply("/images?limit=200", R"({"images":[{"id":"i-1","created":"2020-01-01T00:00:00Z"}]})");
  auto findings = scanner.scan();
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].resource_type, "Public IP");
  EXPECT_EQ(findings[1].resource_type, "Snapshot");
}

}  // namespace
}  // namespace veydrin::rest_template
