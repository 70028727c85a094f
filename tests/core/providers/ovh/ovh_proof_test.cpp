// Each rule of the OVHcloud checks that can advise DELETE, against its proof table. The fake
// answers as tests/core/providers/ovh/ovh_fake.h says.
#include "core/providers/ovh/ovh_scanner.h"
#include "tests/core/providers/ovh/ovh_fake.h"
#include "tests/core/providers/shared/unjudged_lines.h"
#include "tests/support/proof_table.h"

namespace veydrin::ovh::proof_test {
namespace {

using fake::created;
using fake::scanner_at;
using fake::serve;
using testing::FakeHttpServer;

const std::string kOld = created(60 * 86'400);

// A cloud.instance.Instance; `more` overrides or adds members.
std::string instance(const std::string& id, const char* status, const std::string& more = "") {
  return R"({"id":")" + id + R"(","name":")" + id + R"(","status":")" + status +
         R"(","flavorId":"b2-7","imageId":"img-debian","region":"GRA11","created":"2024-01-01T00:00:00Z",)"
         R"("ipAddresses":[],"planCode":"b2-7.consumption","sshKeyId":null)" +
         (more.empty() ? R"(,"operationIds":[],"monthlyBilling":null,"currentMonthOutgoingTraffic":0)" : more) + "}";
}

TEST(OvhProof, InstancesActivePendingMonthlyBusyOrKubernetesNodesKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/ovh/proof/ovh_instance_idle.proof.md");
  FakeHttpServer fake;
  const std::string hourly = R"(,"operationIds":[],"monthlyBilling":null,)";
  serve(
      fake,
      {{"/cloud/project/p1/kube", R"(["k1"])"},
       {"/cloud/project/p1/kube/k1/node",
        R"([{"id":"n1","name":"pool-node-1","instanceId":"i-node","nodePoolId":"np1","projectId":"p1",)"
        R"("status":"READY","flavor":"b2-7","isUpToDate":true,"version":"1.30",)"
        R"("createdAt":"2024-01-01T00:00:00Z","deployedAt":"2024-01-01T00:00:00Z","updatedAt":"2024-01-01T00:00:00Z"}])"},
       {"/cloud/project/p1/instance",
        "[" + instance("i-stopped", "STOPPED") + "," + instance("i-active", "ACTIVE") + "," +
            instance("i-pending", "SHUTOFF", R"(,"operationIds":["op-1"],"monthlyBilling":null)") + "," +
            instance("i-monthly", "SHELVED",
                     R"(,"operationIds":[],"monthlyBilling":{"since":"2024-02-01T00:00:00Z","status":"ok"})") +
            "," + instance("i-traffic", "STOPPED", hourly + R"("currentMonthOutgoingTraffic":7340032)") + "," +
            instance("i-node", "SHUTOFF") + "]"}});
  auto result = scanner_at(fake, "p1").judge_instances();
  proof.judge(result, {"i-stopped", "i-active", "i-pending", "i-monthly", "i-traffic", "i-node"});
  EXPECT_TRUE(result.unjudged.empty());
}

TEST(OvhProof, VolumesAttachedAttachingOrSnapshottedKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/ovh/proof/ovh_volume_orphan.proof.md");
  auto volume = [](const char* id, const char* status, const char* attached) {
    return std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","description":"","size":100,"status":")" +
           status + R"(","attachedTo":)" + attached +
           R"(,"bootable":false,"creationDate":"2024-01-01T00:00:00Z","region":"GRA11","type":"classic","planCode":null})";
  };
  FakeHttpServer fake;
  serve(fake, {{"/cloud/project/p1/volume/snapshot",
                R"([{"id":"vs1","name":"before-upgrade","description":"","size":100,"status":"available",)"
                R"("volumeId":"v-source","region":"GRA11","creationDate":"2024-01-02T00:00:00Z","planCode":null}])"},
               {"/cloud/project/p1/volume",
                "[" + volume("v-free", "available", "[]") + "," + volume("v-attached", "in-use", R"(["i-1"])") + "," +
                    volume("v-attaching", "attaching", "[]") + "," + volume("v-source", "available", "[]") + "]"}});
  auto result = scanner_at(fake, "p1").judge_volumes();
  proof.judge(result, {"v-free", "v-attached", "v-attaching", "v-source"});
  EXPECT_TRUE(result.unjudged.empty());
}

TEST(OvhProof, FailoverIpsRoutedOrMovingKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/ovh/proof/ovh_ip_unused.proof.md");
  auto failover = [](const char* ip, const char* status, const char* routed) {
    return std::string(R"({"block":")") + ip + R"(/32","continentCode":"EU","geoloc":"FR","id":"f-)" + ip +
           R"(","ip":")" + ip + R"(","progress":0,"routedTo":)" + routed + R"(,"status":")" + status +
           R"(","subType":"cloud"})";
  };
  FakeHttpServer fake;
  serve(fake, {{"/cloud/project/p1/ip/failover", "[" + failover("203.0.113.1", "ok", "null") + "," +
                                                     failover("203.0.113.2", "ok", R"("i-1")") + "," +
                                                     failover("203.0.113.3", "operationPending", "null") + "]"}});
  auto result = scanner_at(fake, "p1").judge_ips();
  proof.judge(result, {"203.0.113.1", "203.0.113.2", "203.0.113.3"});
  EXPECT_TRUE(result.unjudged.empty());
}

TEST(OvhProof, SnapshotsNewQueuedSharedOrBuiltFromKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/ovh/proof/ovh_snapshot_old.proof.md");
  auto image = [](const char* id, const std::string& when, const char* status = "active",
                  const char* visibility = "private") {
    return std::string(R"({"id":")") + id + R"(","name":")" + id + R"(","creationDate":")" + when +
           R"(","minDisk":25,"minRam":0,"region":"BHS5","size":1.5,"status":")" + status +
           R"(","type":"linux","user":"debian","visibility":")" + visibility +
           R"(","planCode":null,"flavorType":null,"tags":null})";
  };
  FakeHttpServer fake;
  serve(fake, {{"/cloud/project/p1/instance", "[" + instance("i-1", "ACTIVE", R"(,"imageId":"s-source")") + "]"},
               {"/cloud/project/p1/snapshot", "[" + image("s-old", kOld) + "," + image("s-new", created(3 * 86'400)) +
                                                  "," + image("s-queued", kOld, "queued") + "," +
                                                  image("s-shared", kOld, "active", "shared") + "," +
                                                  image("s-source", kOld) + "]"}});
  auto result = scanner_at(fake, "p1").judge_snapshots();
  proof.judge(result, {"s-old", "s-new", "s-queued", "s-shared", "s-source"});
  EXPECT_TRUE(result.unjudged.empty());
}

// A member the judgement needs that the answer leaves out, or a listing of what may use a
// resource that is refused, leaves the resource unjudged, never unused.
TEST(OvhProof, AMemberNotGivenOrAHolderListingRefusedIsUnjudged) {
  FakeHttpServer fake;
  serve(fake, {{"/cloud/project/p1/kube", "[]"},
               {"/cloud/project/p1/instance",
                "[" + instance("i-1", "STOPPED", R"(,"operationIds":[])") + "," + instance("i-2", "STOPPED") + "]"},
               {"/cloud/project/p1/volume",
                R"([{"id":"v-1","name":"v","size":10,"status":"available","region":"GRA11"},
                    {"id":"v-2","name":"v","size":10,"status":"available","attachedTo":"i-1","region":"GRA11"},
                    {"id":"v-3","name":"v","size":10,"status":"available","attachedTo":[],"region":"GRA11"}])"},
               {"/cloud/project/p1/ip/failover", R"([{"id":"f1","ip":"203.0.113.9","status":"ok","progress":0}])"},
               {"/cloud/project/p1/snapshot",
                R"([{"id":"s-1","name":"s","creationDate":")" + kOld + R"(","status":"active","size":2}])"}});
  auto scanner = scanner_at(fake, "p1");
  auto instances = scanner.judge_instances();
  EXPECT_EQ(instances.found.size(), 1u);  // i-2, judged on all it needs
  EXPECT_EQ(testing::unjudged_lines(instances.unjudged), std::vector<std::string>{"i-1 monthlyBilling: not given"});
  auto volumes = scanner.judge_volumes();  // the volume snapshot listing answers 404
  EXPECT_TRUE(volumes.found.empty());
  EXPECT_EQ(
      testing::unjudged_lines(volumes.unjudged),
      (std::vector<std::string>{
          "v-1 attachedTo: not given", "v-2 attachedTo: not given",
          R"(v-3 volume snapshots: OVH API GET /cloud/project/p1/volume/snapshot failed (404): {"message":"not found"})"}));
  EXPECT_EQ(testing::unjudged_lines(scanner.judge_ips().unjudged),
            std::vector<std::string>{"203.0.113.9 routedTo: not given"});
  EXPECT_EQ(testing::unjudged_lines(scanner.judge_snapshots().unjudged),
            std::vector<std::string>{"s-1 visibility: not given"});
  // A refused Kubernetes listing leaves unknown which stopped instances its node pools keep.
  const std::string refused =
      R"({"errorCode":"NOT_GRANTED_CALL","httpCode":"403 Forbidden","message":"This call has not been granted"})";
  testing::serve_ovh_api(fake, {}, [&](const testing::FakeRequest& r) {
    if (r.path == "/1.0/cloud/project/p1/kube") return testing::json_answer(refused, 403);
    return testing::json_answer("[" + instance("i-2", "STOPPED") + "]");
  });
  EXPECT_EQ(
      testing::unjudged_lines(scanner.judge_instances().unjudged),
      std::vector<std::string>{"i-2 Kubernetes nodes: OVH API GET /cloud/project/p1/kube failed (403): " + refused});
}

}  // namespace
}  // namespace veydrin::ovh::proof_test
