// Exoscale's four rules held against their proof tables. The fake answers as Exoscale's API v2
// OpenAPI description (egoscale v3's source.yaml, 2.0.0) gives its listings: optional members left
// out, an instance's Elastic IPs in its details only, an instance pool's members and addresses as
// references ({"id": ...}).
#include "core/providers/exoscale/exoscale_scanner.h"
#include "tests/core/providers/shared/rest_fixture.h"
#include "tests/core/providers/shared/unjudged_lines.h"
#include "tests/support/exoscale_v2_verifier.h"
#include "tests/support/proof_table.h"

namespace veydrin::exoscale {
namespace {

using testing::FakeHttpServer;

constexpr std::int64_t kProofNow = 1'709'251'200;  // 2024-03-01T00:00:00Z

// A fake of one zone whose answers, given by path, are served only to requests signed by "key"/"sec".
struct Zone {
  FakeHttpServer server;

  void serve(const std::string& path, std::string body) {
    server.on("GET", "/v2" + path, [body = std::move(body)](const testing::FakeRequest& r) {
      if (!testing::exoscale_v2_signed_by(r, "key", "sec", kProofNow)) return testing::exoscale_v2_refusal();
      return testing::json_answer(body);
    });
  }

  ExoscaleScanner scanner() const {
    auto options = testing::api_options(server);
    options.base_url += "/v2";
    ExoscaleScanner s("key", "sec", "api-ch-gva-2.exoscale.com", options);
    s.now_seconds = [] { return kProofNow; };
    return s;
  }
};

TEST(ExoscaleProof, InstancesRunningOrKeptByAPoolKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/exoscale/proof/exo_instance_idle.proof.md");
  Zone zone;
  auto instance = [](std::string_view id, std::string_view state, std::string_view extra = {}) {
    return R"({"id":")" + std::string(id) + R"(","name":"n","state":")" + std::string(state) +
           R"(","instance-type":{"id":"t","family":"standard","size":"small"},"template":{"id":"tpl"},)"
           R"("created-at":"2024-01-01T00:00:00Z","public-ip":"194.182.160.9","labels":{})" +
           std::string(extra) + "}";
  };
  zone.serve("/instance", R"({"instances":[)" + instance("m-unused", "stopped") + "," +
                              instance("m-stopping", "stopping") + "," +
                              instance("m-managed", "stopped", R"(,"manager":{"id":"p-1","type":"instance-pool"})") +
                              "," + instance("m-node", "stopped", R"(,"manager":{"id":"np-1","type":"sks-nodepool"})") +
                              "," + instance("m-pooled", "stopped") + "]}");
  zone.serve("/instance-pool", R"({"instance-pools":[{"id":"p-1","name":"web","size":1,"state":"running",
      "instances":[{"id":"m-managed"},{"id":"m-pooled"}]}]})");
  auto result = zone.scanner().judge_instances();
  proof.judge(result, {"m-unused", "m-stopping", "m-managed", "m-pooled"});
  ASSERT_EQ(result.found.size(), 1u);  // the SKS node is kept by its node pool too
  EXPECT_TRUE(result.unjudged.empty());
}

TEST(ExoscaleProof, VolumesAttachedOrOnTheirWayKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/exoscale/proof/exo_volume_orphan.proof.md");
  Zone zone;
  auto volume = [](std::string_view id, std::string_view state, std::string_view extra = {}) {
    return R"({"id":")" + std::string(id) + R"(","name":"d","state":")" + std::string(state) +
           R"(","size":20,"blocksize":4096,"encrypted":false,"created-at":"2024-01-01T00:00:00Z",)"
           R"("block-storage-snapshots":[],"labels":{})" +
           std::string(extra) + "}";
  };
  zone.serve("/block-storage", R"({"block-storage-volumes":[)" + volume("v-unused", "detached") + "," +
                                   volume("v-attached", "attached", R"(,"instance":{"id":"m-1"})") + "," +
                                   volume("v-attaching", "attaching") + "]}");
  proof.judge(zone.scanner().judge_volumes(), {"v-unused", "v-attached", "v-attaching"});
}

TEST(ExoscaleProof, ElasticIpsOfAnInstanceOrAPoolKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/exoscale/proof/exo_ip_unused.proof.md");
  Zone zone;
  zone.serve("/instance", R"({"instances":[{"id":"m-1","name":"web","state":"running"}]})");
  zone.serve("/instance/m-1", R"({"id":"m-1","name":"web","state":"running","elastic-ips":[{"id":"e-2"}]})");
  zone.serve("/instance-pool", R"({"instance-pools":[{"id":"p-1","name":"workers","size":0,"state":"running",
      "elastic-ips":[{"id":"e-3"}],"instances":[]}]})");
  auto address = [](int n) {
    return R"({"id":"e-)" + std::to_string(n) + R"(","ip":"194.182.160.)" + std::to_string(n) +
           R"(","addressfamily":"inet4","cidr":"194.182.160.)" + std::to_string(n) + R"(/32","labels":{}})";
  };
  zone.serve("/elastic-ip", R"({"elastic-ips":[)" + address(1) + "," + address(2) + "," + address(3) + "]}");
  auto result = zone.scanner().judge_public_ips();
  proof.judge(result, {"194.182.160.1", "194.182.160.2", "194.182.160.3"});
  EXPECT_TRUE(result.unjudged.empty());
}

TEST(ExoscaleProof, SnapshotsYoungOrBeingTakenKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/exoscale/proof/exo_snapshot_old.proof.md");
  Zone zone;
  auto snapshot = [](std::string_view id, std::string_view state, std::string_view created) {
    return R"({"id":")" + std::string(id) + R"(","name":"n","state":")" + std::string(state) + R"(","created-at":")" +
           std::string(created) + R"(","size":10,"instance":{"id":"m-1"},"application-consistent":false})";
  };
  zone.serve("/snapshot", R"({"snapshots":[)" + snapshot("s-unused", "ready", "2024-01-01T00:00:00Z") + "," +
                              snapshot("s-young", "ready", "2024-02-25T00:00:00Z") + "," +
                              snapshot("s-snapshotting", "snapshotting", "2024-01-01T00:00:00Z") + "]}");
  proof.judge(zone.scanner().judge_snapshots(), {"s-unused", "s-young", "s-snapshotting"});
}

// What the description gives as an instance reference, or a creation date, and a reply does not:
// no proof the resource is free or old.
TEST(ExoscaleProof, AnAttachmentOrDateNotAsDescribedIsUnjudged) {
  Zone zone;
  zone.serve("/block-storage", R"({"block-storage-volumes":[
      {"id":"v-1","state":"detached","size":10,"instance":{}},
      {"id":"v-2","state":"detached","size":10,"instance":"m-1"}]})");
  zone.serve("/snapshot", R"({"snapshots":[{"id":"s-1","state":"ready","size":10},
      {"id":"s-2","state":"ready","size":10,"created-at":"last week"}]})");
  auto scanner = zone.scanner();
  auto volumes = scanner.judge_volumes();
  EXPECT_TRUE(volumes.found.empty());
  EXPECT_EQ(testing::unjudged_lines(volumes.unjudged),
            (std::vector<std::string>{"v-1 instance: names no instance id", "v-2 instance: names no instance id"}));
  auto snapshots = scanner.judge_snapshots();
  EXPECT_TRUE(snapshots.found.empty());
  EXPECT_EQ(testing::unjudged_lines(snapshots.unjudged),
            (std::vector<std::string>{"s-1 created-at: not given", "s-2 created-at: not a date and time"}));
}

}  // namespace
}  // namespace veydrin::exoscale
