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
                  image("g-saving", "," + snapshot, old, "SAVING") + "," +
                  image("g-young", "," + snapshot, young) + "," +
                  image("g-base", R"(,"metadata":{"image_type":"base"})", old) + "," +
                  image("g-uuid", R"(,"metadata":{"image_type":"snapshot","instance_uuid":"srv-run"})", old) + "," +
                  image("g-shelved", "," + snapshot + R"(,"server":{"id":"srv-shelved","links":[]})", old) + "," +
                  image("g-built", "," + snapshot, old) + "]}");
    auto result = api.scanner(key, kProofToken).judge_snapshots();
    proof.judge(result, {"g-unused", "g-saving", "g-young", "g-base", "g-uuid", "g-shelved", "g-built"});
    EXPECT_TRUE(result.unjudged.empty());
  }
}

}  // namespace
}  // namespace veydrin::rest_template
