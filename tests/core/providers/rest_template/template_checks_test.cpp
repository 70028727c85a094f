// The four checks of every member as tables over scripted listings, with the fixed clock.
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
           kToken,
           "/instances?limit=200",
           R"({"results":[{"id":"s-1","status":"SHUTOFF","flavor":{"name":"g1"}},
                          {"server_id":"s-2","state":"stopped","flavor":{"name":"g1"},"plan":"p2","location":"ams"}]})",
           {F("s-1", "Gcore", "global", "Instance", "Stopped Gcore instance: s-1 (unknown)", 10.0),
            F("s-2", "Gcore", "ams", "Instance", "Stopped Gcore instance: s-2 (p2)", 10.0)}},
          {"upcloud",
           kUpcloud,
           "/server",
           R"({"servers":{"server":[{"uuid":"u-1","state":"maintenance"},{"uuid":"u-2","state":"stopped","title":"db","zone":"fi-hel1"},
                                    {"uuid":"u-3","state":"halted","plan":"1xCPU"},{"uuid":"u-4","state":"","status":"Powered Off"}]}})",
           {F("u-2", "UpCloud", "fi-hel1", "Instance", "Stopped UpCloud instance: db (unknown)", 10.0),
            F("u-3", "UpCloud", "global", "Instance", "Stopped UpCloud instance: u-3 (1xCPU)", 10.0),
            F("u-4", "UpCloud", "global", "Instance", "Stopped UpCloud instance: u-4 (unknown)", 10.0)}},
          {"leaseweb",
           kToken,
           "/virtualServers?limit=200",
           R"({"virtualServers":[{"id":"s-1","status":"Inactive"},{"id":"s-2","status":"POWERED_OFF"},
               {"id":"s-3","status":"inactive-pending"},{"id":"s-4","status":"running"},{"instanceId":"s-5","state":"","status":"off"}]})",
           {F("s-1", "Leaseweb", "global", "Instance", "Stopped Leaseweb instance: s-1 (unknown)", 11.0),
            F("s-2", "Leaseweb", "global", "Instance", "Stopped Leaseweb instance: s-2 (unknown)", 11.0),
            F("s-5", "Leaseweb", "global", "Instance", "Stopped Leaseweb instance: s-5 (unknown)", 11.0)}},
          {"contabo",
           kToken,
           "/compute/instances?limit=200",
           R"({"instances":[{"id":"c-1","status":"stopped","display_name":"vps","region":"EU"}]})",
           {F("c-1", "Contabo", "EU", "Instance", "Stopped Contabo instance: vps (unknown)", 10.0)}},
          {"equinix",
           kProject,
           "/projects/p1/devices?per_page=200",
           R"({"devices":[{"id":"d-1","state":"inactive","plan":{"slug":"c3.small"},"metro":{"code":"am"}},
               {"id":"d-2","state":"queued"},{"id":"d-3","state":"powering_off"},{"id":"d-4","state":"active"},
               {"id":"d-5","state":"running"},{"id":"d-6"},{"id":"d-7","state":"running-inactive"}]})",
           {F("d-1", "Equinix Metal", "am", "Device", "Inactive device: d-1 (c3.small)", 45.0),
            F("d-2", "Equinix Metal", "global", "Device", "Inactive device: d-2 (unknown)", 45.0),
            F("d-3", "Equinix Metal", "global", "Device", "Inactive device: d-3 (unknown)", 45.0)}},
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
           kToken,
           "/volumes?limit=200",
           R"({"count":1,"results":[{"id":"v-1","size":0,"size_gb":100,"resource_id":""}]})",
           {F("v-1", "Gcore", "global", "Volume", "Unattached Gcore volume: v-1 (20 GB)", 20 * 0.08)}},
          {"upcloud",
           kUpcloud,
           "/storage",
           R"({"storages":{"storage":[{"uuid":"s-1","type":"backup"},{"uuid":"s-2","type":"normal","server":"x"},
               {"uuid":"s-3","type":"normal","size":50,"attachments":["ignored"],"server":""},{"uuid":"s-4","type":"Snapshot"},
               {"uuid":"s-5","title":"disk"}]}})",
           {F("s-3", "UpCloud", "global", "Volume", "Unattached UpCloud volume: s-3 (50 GB)", 50 * 0.08),
            F("s-5", "UpCloud", "global", "Volume", "Unattached UpCloud volume: disk (20 GB)", 20 * 0.08)}},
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
           "/compute/volumes?limit=200",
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
          {"civo",
           kToken,
           "/reserved_ips?per_page=200",
           R"({"ips":[{"ip":"198.51.100.7","server_id":""},{"ip":"198.51.100.8","attached_to":"vm-1"},{"address":"","id":"ip-9"}]})",
           {F("198.51.100.7", "Civo", "global", "Public IP", "Unassigned Civo reserved/public IP", 1.5),
            F("ip-9", "Civo", "global", "Public IP", "Unassigned Civo reserved/public IP", 1.5)}},
          {"gcore",
           kToken,
           "/floatingips?limit=200",
           R"({"results":[{"address":"","ip":"203.0.113.9","resource_id":""}]})",
           {F("203.0.113.9", "Gcore", "global", "Public IP", "Unassigned Gcore public IP", 1.5)}},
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
          {"contabo",
           kToken,
           "/network/ips?limit=200",
           R"({"ips":[{"ip":"a1","instance_id":""},{"ip":"a2","instance_id":"x"}]})",
           {F("a1", "Contabo", "global", "Public IP", "Unassigned Contabo public IP", 1.5)}},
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
           kToken,
           "/snapshots?limit=200",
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
           "/compute/snapshots?limit=200",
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

TEST(TemplateChecks, EquinixRunsProjectByProjectAndFailsOnlyWhenNoneAnswers) {
  FakeApi api;
  auto scanner = api.scanner("equinix", good_credentials("equinix"));
  api.reply("/projects?per_page=200", R"({"projects":[{"id":"p/1"},{"id":"p2"}]})");
  api.reply("/projects/p2/devices?per_page=200", R"({"devices":[{"id":"d-1","state":"failed"}]})");
  auto findings = scanner.scan_instances();
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "d-1");
  EXPECT_EQ(api.requests(), (std::vector<std::string>{"/projects?per_page=200", "/projects/p%2F1/devices?per_page=200",
                                                      "/projects/p%2F1/devices", "/projects/p2/devices?per_page=200"}));
  EXPECT_EQ(failure_of([&] { scanner.scan_snapshots(); }),
            "Equinix Metal API /projects/p2/volume-snapshots failed (404): no such path");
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
