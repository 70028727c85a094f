// Each rule of the Scaleway checks that can advise DELETE, against its proof table. The fake
// answers as scaleway-sdk-go gives the Instance and Block Storage APIs' resources.
#include <map>

#include "core/providers/scaleway/scaleway_scanner.h"
#include "tests/core/providers/shared/rest_fixture.h"
#include "tests/support/proof_table.h"

namespace veydrin::scaleway {
namespace {

using testing::days_ago;
using testing::FakeHttpServer;
using testing::json_answer;

constexpr const char* kZone = "fr-par-1";

std::string listing(const char* key, const std::vector<std::string>& items) {
  std::string out = std::string(R"({")") + key + R"(":[)";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + R"(],"total_count":)" + std::to_string(items.size()) + "}";
}

// Every listing of the zone answers `answers` where given and an empty list elsewhere.
CheckResult run(const std::map<std::string, std::string>& answers, CheckResult (ScalewayScanner::*check)() const) {
  FakeHttpServer server;
  for (const char* api : {"instance", "block"})
    for (const char* resource : {"servers", "volumes", "ips", "snapshots", "images"}) {
      std::string path = std::string("/") + api + "/v1/zones/" + kZone + "/" + resource;
      auto at = answers.find(path);
      server.on("GET", path, json_answer(at != answers.end() ? at->second : listing(resource, {})));
    }
  ScalewayScanner scanner("tok", kZone, testing::api_options(server));
  return (scanner.*check)();
}

const std::string kServerRef = R"({"id":"s9","name":"web"})";

TEST(ScalewayProof, EveryMemberThatShowsUseOrProtectsKeepsDeleteAway) {
  {
    testing::ProofRun proof("tests/core/providers/scaleway/proof/scw_server_idle.proof.md");
    auto server = [](const char* id, const char* state, const char* is_protected) {
      return std::string(R"({"id":")") + id + R"(","name":"n","commercial_type":"DEV1-S","state":")" + state +
             R"(","protected":)" + is_protected + R"(,"tags":[],"volumes":{},"zone":"fr-par-1"})";
    };
    proof.judge(run({{"/instance/v1/zones/fr-par-1/servers",
                      listing("servers", {server("s1", "stopped", "false"), server("s2", "stopped", "true"),
                                          server("s3", "running", "false")})}},
                    &ScalewayScanner::judge_servers),
                {"s1", "s2", "s3"});
  }
  {
    testing::ProofRun proof("tests/core/providers/scaleway/proof/scw_volume_orphan.proof.md");
    auto volume = [](const char* id, const char* state, const std::string& server) {
      return std::string(R"({"id":")") + id + R"(","name":"n","size":1073741824,"volume_type":"l_ssd","server":)" +
             server + R"(,"state":")" + state + R"(","tags":[],"zone":"fr-par-1"})";
    };
    auto block = [](const char* id, const char* status, const char* references) {
      return std::string(R"({"id":")") + id + R"(","name":"n","type":"sbs_5k","size":1073741824,"references":)" +
             references + R"(,"status":")" + status + R"(","tags":[],"zone":"fr-par-1","last_detached_at":null})";
    };
    proof.judge(
        run({{"/instance/v1/zones/fr-par-1/volumes",
              listing("volumes", {volume("v1", "available", "null"), volume("v2", "available", kServerRef),
                                  volume("v3", "resizing", "null")})},
             {"/block/v1/zones/fr-par-1/volumes",
              listing(
                  "volumes",
                  {block(
                       "b2", "in_use",
                       R"([{"id":"r","product_resource_type":"instance_server","product_resource_id":"s9","type":"exclusive","status":"attached"}])"),
                   block("b3", "creating", "[]")})}},
            &ScalewayScanner::judge_volumes),
        {"v1", "v2", "v3", "b2", "b3"});
  }
  {
    testing::ProofRun proof("tests/core/providers/scaleway/proof/scw_ip_unused.proof.md");
    auto ip = [](const char* last, const char* state, const std::string& server) {
      return std::string(R"({"id":"ip)") + last + R"(","address":"203.0.113.)" + last + R"(","server":)" + server +
             R"(,"state":")" + state + R"(","type":"routed_ipv4","tags":[],"zone":"fr-par-1"})";
    };
    proof.judge(run({{"/instance/v1/zones/fr-par-1/ips",
                      listing("ips", {ip("1", "detached", "null"), ip("2", "attached", kServerRef),
                                      ip("3", "pending", "null")})}},
                    &ScalewayScanner::judge_ips),
                {"203.0.113.1", "203.0.113.2", "203.0.113.3"});
  }
  {
    testing::ProofRun proof("tests/core/providers/scaleway/proof/scw_snapshot_old.proof.md");
    const std::string old = days_ago(60);
    auto snapshot = [](const char* id, const char* state, const std::string& created) {
      return std::string(R"({"id":")") + id + R"(","name":"n","volume_type":"l_ssd","size":1073741824,"state":")" +
             state + R"(","creation_date":")" + created + R"(","zone":"fr-par-1"})";
    };
    auto block = [&](const char* id, const char* status, const char* references, const char* shared) {
      return std::string(R"({"id":")") + id + R"(","name":"n","size":1073741824,"references":)" + references +
             R"(,"status":")" + status + R"(","created_at":")" + old + R"(","class":"sbs","public":)" + shared +
             R"(,"zone":"fr-par-1"})";
    };
    proof.judge(
        run({{"/instance/v1/zones/fr-par-1/images",
              listing("images", {R"({"id":"img","name":"golden","public":false,"state":"available",
                                  "root_volume":{"id":"n4","name":"n4","volume_type":"l_ssd"},
                                  "extra_volumes":{"1":{"id":"n5","name":"n5","volume_type":"l_ssd"}}})"})},
             {"/instance/v1/zones/fr-par-1/snapshots",
              listing("snapshots", {snapshot("n1", "available", old), snapshot("n2", "snapshotting", old),
                                    snapshot("n3", "available", days_ago(3)), snapshot("n4", "available", old),
                                    snapshot("n5", "available", old)})},
             {"/block/v1/zones/fr-par-1/snapshots",
              listing(
                  "snapshots",
                  {block(
                       "bs2", "available",
                       R"([{"id":"r","product_resource_type":"instance_image","product_resource_id":"img2","type":"link","status":"attached"}])",
                       "false"),
                   block("bs3", "creating", "[]", "false"), block("bs4", "available", "[]", "true")})}},
            &ScalewayScanner::judge_snapshots),
        {"n1", "n2", "n3", "n4", "n5", "bs2", "bs3", "bs4"});
  }
}

}  // namespace
}  // namespace veydrin::scaleway
