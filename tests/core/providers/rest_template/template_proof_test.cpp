// The template clouds' rules held against their proof tables. The fake answers as each cloud's
// API reference gives its listings; the OpenStack compute API (v2.1, as Rackspace serves it)
// names a snapshot's server in `server.id` and `metadata.instance_uuid`, and a server's image in
// `image.id`.
#include "tests/core/providers/rest_template/template_fixture.h"
#include "tests/support/proof_table.h"

namespace veydrin::rest_template {
namespace {

const TemplateCredentials kProofToken{.token = "tok"};

TEST(TemplateProof, OpenstackImagesOfExistingServersKeepDeleteAway) {
  const std::string old = days_before_now(40), young = days_before_now(3);
  auto image = [&](std::string_view id, std::string_view extra, const std::string& created,
                   std::string_view status = "ACTIVE") {
    return R"({"id":")" + std::string(id) + R"(","name":"n","status":")" + std::string(status) +
           R"(","progress":100,"minDisk":20,)"
           R"("minRam":512,"links":[],"OS-EXT-IMG-SIZE:size":615424000,"created":")" +
           created + R"(","updated":")" + created + R"(")" + std::string(extra) + "}";
  };
  for (const char* key : {"openstack", "rackspace"}) {
    SCOPED_TRACE(key);
    testing::ProofRun proof("tests/core/providers/rest_template/proof/openstack_snapshot_old.proof.md");
    FakeApi api;
    api.reply("/servers/detail?limit=200",
              R"({"servers":[{"id":"srv-shelved","status":"SHELVED_OFFLOADED","image":""},
                             {"id":"srv-run","status":"ACTIVE","image":{"id":"g-built","links":[]}}]})");
    const std::string snapshot = R"("metadata":{"image_type":"snapshot"})";
    api.reply("/images/detail?limit=200&type=snapshot",
              R"({"images":[)" +
                  image("g-unused", "," + snapshot + R"(,"server":{"id":"srv-deleted","links":[]})", old) + "," +
                  image("g-saving", "," + snapshot, old, "SAVING") + "," + image("g-young", "," + snapshot, young) +
                  "," + image("g-base", R"(,"metadata":{"image_type":"base"})", old) + "," +
                  image("g-uuid", R"(,"metadata":{"image_type":"snapshot","instance_uuid":"srv-run"})", old) + "," +
                  image("g-shelved", "," + snapshot + R"(,"server":{"id":"srv-shelved","links":[]})", old) + "," +
                  image("g-built", "," + snapshot, old) + "]}");
    auto result = api.scanner(key, kProofToken).judge_snapshots();
    proof.judge(result, {"g-unused", "g-saving", "g-young", "g-base", "g-uuid", "g-shelved", "g-built"});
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
  for (const char* key : {"openstack", "rackspace"}) {
    SCOPED_TRACE(key);
    testing::ProofRun proof("tests/core/providers/rest_template/proof/openstack_instance_idle.proof.md");
    FakeApi api;
    api.reply("/servers/detail?limit=200",
              R"({"servers":[)" + server("o-unused", "SHUTOFF") + "," + server("o-shelved", "SHELVED_OFFLOADED") + "," +
                  server("o-busy", "SHUTOFF", R"(,"OS-EXT-STS:task_state":"powering-on")") + "," +
                  server("o-locked", "SHUTOFF", R"(,"locked":true)") + "]}");
    auto result = api.scanner(key, kProofToken).judge_instances();
    proof.judge(result, {"o-unused", "o-shelved", "o-busy", "o-locked"});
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
  for (const char* key : {"openstack", "rackspace"}) {
    SCOPED_TRACE(key);
    testing::ProofRun proof("tests/core/providers/rest_template/proof/openstack_volume_orphan.proof.md");
    FakeApi api;
    api.reply("/os-volumes/detail?limit=200",
              R"({"volumes":[)" + volume("v-unused", "available", "[{}]") + "," +
                  volume("v-creating", "creating", "[{}]") + "," +
                  volume("v-attached", "available",
                         R"([{"id":"a","volumeId":"v-attached","serverId":"s-1","device":"/dev/vdb"}])") +
                  "]}");
    api.reply("/os-volumes/detail?limit=200&offset=3", R"({"volumes":[]})");
    auto result = api.scanner(key, kProofToken).judge_volumes();
    proof.judge(result, {"v-unused", "v-creating", "v-attached"});
  }
}

TEST(TemplateProof, OpenstackFloatingIpsOnAServerKeepDeleteAway) {
  for (const char* key : {"openstack", "rackspace"}) {
    SCOPED_TRACE(key);
    testing::ProofRun proof("tests/core/providers/rest_template/proof/openstack_ip_unused.proof.md");
    FakeApi api;
    api.reply("/os-floating-ips", R"({"floating_ips":[
        {"id":"1","ip":"198.51.100.1","fixed_ip":null,"instance_id":null,"pool":"public"},
        {"id":"2","ip":"198.51.100.2","fixed_ip":"10.0.0.3","instance_id":null,"pool":"public"},
        {"id":"3","ip":"198.51.100.3","fixed_ip":null,"instance_id":"s-1","pool":"public"}]})");
    proof.judge(api.scanner(key, kProofToken).judge_ips(), {"198.51.100.1", "198.51.100.2", "198.51.100.3"});
  }
}

}  // namespace
}  // namespace veydrin::rest_template
