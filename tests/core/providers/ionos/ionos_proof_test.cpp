// Each rule of the IONOS checks that can advise DELETE, against its proof table. The fake answers
// as tests/core/providers/ionos/ionos_fake.h says.
#include "core/providers/ionos/ionos_scanner.h"
#include "tests/core/providers/ionos/ionos_fake.h"
#include "tests/core/providers/shared/unjudged_lines.h"
#include "tests/support/proof_table.h"

namespace veydrin::ionos::proof_test {
namespace {

using fake::datacenter;
using fake::resource;
using fake::serve_items;
using testing::api_options;
using testing::days_ago;
using testing::FakeHttpServer;

std::string server(const std::string& id, const char* vm_state, const char* state = "AVAILABLE",
                   const std::string& more = "") {
  return resource("server", id,
                  R"("name":")" + id + R"(","cores":2,"ram":4096,"availabilityZone":"AUTO","vmState":")" + vm_state +
                      R"(","type":"ENTERPRISE","cpuFamily":"INTEL_SKYLAKE")" + more,
                  state);
}

std::string volume(const std::string& id, const std::string& more = "", const char* state = "AVAILABLE") {
  return resource("volume", id,
                  R"("name":")" + id +
                      R"(","type":"HDD","size":50,"availabilityZone":"AUTO","bus":"VIRTIO",)"
                      R"("licenceType":"LINUX","exposeSerial":false,"bootOrder":"AUTO")" +
                      more,
                  state);
}

// A server of `datacenter` that lists none of its volumes.
void serve_server_volumes(FakeHttpServer& fake, const std::string& datacenter, const std::string& server_id,
                          const std::vector<std::string>& volumes = {}) {
  serve_items(fake, "/datacenters/" + datacenter + "/servers/" + server_id + "/volumes", volumes);
}

TEST(IonosProof, StoppedServersRunningBusyOrGuardedKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/ionos/proof/ionos_instance_idle.proof.md");
  FakeHttpServer fake;
  serve_items(fake, "/datacenters", {datacenter("dc-1"), datacenter("dc-2", true)});
  serve_items(fake, "/datacenters/dc-1/servers",
              {server("s-stopped", "SHUTOFF"), server("s-busy", "SHUTOFF", "BUSY"), server("s-running", "RUNNING")});
  serve_items(fake, "/datacenters/dc-2/servers", {server("s-guarded", "SHUTOFF")});
  auto result = IonosScanner("tok", "", api_options(fake)).judge_servers();
  proof.judge(result, {"s-stopped", "s-busy", "s-running", "s-guarded"});
  EXPECT_TRUE(result.unjudged.empty());
}

TEST(IonosProof, VolumesMountedListedBootedBusyOrGuardedKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/ionos/proof/ionos_volume_orphan.proof.md");
  FakeHttpServer fake;
  serve_items(fake, "/datacenters", {datacenter("dc-1"), datacenter("dc-2", true)});
  serve_items(fake, "/datacenters/dc-1/servers",
              {server("srv-1", "RUNNING", "AVAILABLE", R"(,"bootVolume":{"id":"v-booted","type":"volume"})")});
  serve_server_volumes(fake, "dc-1", "srv-1", {volume("v-listed")});
  serve_items(fake, "/datacenters/dc-1/volumes",
              {volume("v-free"), volume("v-busy", "", "BUSY"), volume("v-device", R"(,"deviceNumber":1)"),
               volume("v-pci", R"(,"pciSlot":6)"), volume("v-boot", R"(,"bootServer":"srv-9")"), volume("v-booted"),
               volume("v-listed")});
  serve_items(fake, "/datacenters/dc-2/servers", {});
  serve_items(fake, "/datacenters/dc-2/volumes", {volume("v-guarded")});
  auto result = IonosScanner("tok", "", api_options(fake)).judge_volumes();
  proof.judge(result, {"v-free", "v-busy", "v-device", "v-pci", "v-boot", "v-booted", "v-listed", "v-guarded"});
  EXPECT_TRUE(result.unjudged.empty());
}

TEST(IonosProof, SnapshotsNewBusyGuardedOrAVolumesSourceKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/ionos/proof/ionos_snapshot_old.proof.md");
  auto snapshot = [](const char* id, const std::string& created, const char* state = "AVAILABLE",
                     bool guarded = false) {
    return resource(
        "snapshot", id,
        std::string(R"("name":")") + id +
            R"(","description":"","location":"de/fra","size":7,"licenceType":"LINUX","secAuthProtection":)" +
            (guarded ? "true" : "false"),
        state, created);
  };
  const std::string old = days_ago(60);
  FakeHttpServer fake;
  serve_items(fake, "/datacenters", {datacenter("dc-1")});
  serve_items(fake, "/datacenters/dc-1/volumes", {volume("v-made", R"(,"image":"n-source")")});
  serve_items(fake, "/snapshots",
              {snapshot("n-old", old), snapshot("n-busy", old, "BUSY"), snapshot("n-new", days_ago(3)),
               snapshot("n-guarded", old, "AVAILABLE", true), snapshot("n-source", old)});
  auto result = IonosScanner("tok", "", api_options(fake)).judge_snapshots();
  proof.judge(result, {"n-old", "n-busy", "n-new", "n-guarded", "n-source"});
  EXPECT_TRUE(result.unjudged.empty());
}

// Gateways, load balancers and Kubernetes node pools take reserved addresses that ipConsumers
// does not name; a node pool that autoscales holds one spare beyond its nodes.
TEST(IonosProof, BlocksConsumedOrHeldByGatewaysBalancersOrNodePoolsKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/ionos/proof/ionos_ipblock_unused.proof.md");
  auto holder = [](const char* type, const char* member, const char* ip) {
    return resource(type, std::string(type) + "-1",
                    std::string(R"("name":"h",")") + member + R"(":[")" + ip + R"("],"listenerLan":1,"targetLan":2)");
  };
  auto block = [](const char* id, const char* ip, const char* consumers = "[]", const char* state = "AVAILABLE") {
    return resource("ipblock", id,
                    std::string(R"("ips":[")") + ip + R"("],"location":"de/fra","size":1,"name":")" + id +
                        R"(","ipConsumers":)" + consumers,
                    state);
  };
  FakeHttpServer fake;
  serve_items(fake, "/datacenters", {datacenter("dc-1")});
  serve_items(fake, "/datacenters/dc-1/natgateways", {holder("natgateway", "publicIps", "203.0.113.2")});
  serve_items(fake, "/datacenters/dc-1/networkloadbalancers", {holder("networkloadbalancer", "ips", "203.0.113.3")});
  serve_items(fake, "/datacenters/dc-1/applicationloadbalancers",
              {holder("applicationloadbalancer", "ips", "203.0.113.4")});
  serve_items(fake, "/k8s",
              {R"({"id":"k1","type":"k8s","href":"https://api.ionos.com/cloudapi/v6/k8s/k1",)"
               R"("metadata":{"state":"ACTIVE"},"properties":{"name":"c","k8sVersion":"1.30.2"}})"});
  serve_items(fake, "/k8s/k1/nodepools",
              {R"({"id":"np1","type":"nodepool","metadata":{"state":"ACTIVE"},"properties":{"name":"p",)"
               R"("datacenterId":"dc-1","nodeCount":1,"publicIps":["203.0.113.5","203.0.113.15"]}})"});
  serve_items(
      fake, "/ipblocks",
      {block("b-free", "203.0.113.1"), block("b-busy", "203.0.113.6", "[]", "BUSY"),
       block("b-nic", "203.0.113.7",
             R"([{"ip":"203.0.113.7","mac":"02:01:ab:cd:ef:01","nicId":"n1","serverId":"s1","serverName":"web",)"
             R"("datacenterId":"dc-1","datacenterName":"one"}])"),
       block("b-nat", "203.0.113.2"), block("b-nlb", "203.0.113.3"), block("b-alb", "203.0.113.4"),
       block("b-pool", "203.0.113.15")});
  auto result = IonosScanner("tok", "", api_options(fake)).judge_ipblocks();
  proof.judge(result, {"b-free", "b-busy", "b-nic", "b-nat", "b-nlb", "b-alb", "b-pool"});
  EXPECT_TRUE(result.unjudged.empty());
}

// What the judgement needs and the answer leaves out, or a listing of what may use a resource
// that is refused, leaves the resource unjudged, never unused.
TEST(IonosProof, AMemberNotGivenOrAHolderListingRefusedIsUnjudged) {
  FakeHttpServer fake;
  serve_items(fake, "/datacenters", {resource("datacenter", "dc-1", R"("name":"one","location":"de/fra")")});
  serve_items(fake, "/datacenters/dc-1/servers",
              {server("s-1", "SHUTOFF"), R"({"id":"s-2","type":"server","properties":{"vmState":"SHUTOFF"}})"});
  serve_items(fake, "/datacenters/dc-1/volumes",
              {volume("v-1"), volume("v-2", R"(,"image":"n-2")"),
               R"({"id":"v-3","type":"volume","properties":{"name":"v-3","size":5}})"});
  for (const char* id : {"s-1", "s-2"}) serve_server_volumes(fake, "dc-1", id);
  serve_items(fake, "/snapshots",
              {resource("snapshot", "n-1", R"("name":"n-1","size":7)", "AVAILABLE", days_ago(60)),
               R"({"id":"n-2","type":"snapshot","metadata":{"state":"AVAILABLE"},"properties":{"size":7}})"});
  for (const char* listing : {"/natgateways", "/networkloadbalancers", "/applicationloadbalancers"})
    serve_items(fake, std::string("/datacenters/dc-1") + listing, {});
  fake.on("GET", "/k8s", testing::json_answer(fake::refusal(403, "317", "Access denied"), 403));
  serve_items(fake, "/ipblocks",
              {resource("ipblock", "b-1", R"("ips":["203.0.113.1"],"location":"de/fra","size":1,"ipConsumers":[])")});
  IonosScanner scanner("tok", "", api_options(fake));
  auto servers = scanner.judge_servers();
  EXPECT_TRUE(servers.found.empty());
  EXPECT_EQ(testing::unjudged_lines(servers.unjudged),
            (std::vector<std::string>{"s-1 datacenter secAuthProtection: not given", "s-2 metadata.state: not given"}));
  auto volumes = scanner.judge_volumes();
  EXPECT_TRUE(volumes.found.empty());
  EXPECT_EQ(testing::unjudged_lines(volumes.unjudged),
            (std::vector<std::string>{"v-1 datacenter secAuthProtection: not given",
                                      "v-2 datacenter secAuthProtection: not given", "v-3 metadata.state: not given"}));
  auto snapshots = scanner.judge_snapshots();
  EXPECT_TRUE(snapshots.found.empty());
  EXPECT_EQ(testing::unjudged_lines(snapshots.unjudged),
            (std::vector<std::string>{"n-1 secAuthProtection: not given", "n-2 metadata.createdDate: not given"}));
  auto blocks = scanner.judge_ipblocks();
  EXPECT_TRUE(blocks.found.empty());
  EXPECT_EQ(testing::unjudged_lines(blocks.unjudged),
            (std::vector<std::string>{"b-1 gateways, load balancers and node pools: IONOS API /k8s?depth=1 failed "
                                      "(403): " +
                                      fake::refusal(403, "317", "Access denied")}));
}

}  // namespace
}  // namespace veydrin::ionos::proof_test
