// The fake answers as the Hetzner Cloud API v1 does per hcloud-go's schema package: every member
// of a resource is sent (`server` null or an id, `protection.delete` a bool, traffic counters).
#include "core/providers/hetzner/hetzner_scanner.h"
#include "tests/core/providers/shared/rest_fixture.h"
#include "tests/core/providers/shared/unjudged_lines.h"
#include "tests/support/proof_table.h"

namespace veydrin::hetzner {
namespace {

using testing::api_options;
using testing::days_ago;
using testing::FakeHttpServer;
using testing::serve;

// A stopped server with every member the judgement reads; `extra` overrides them.
std::string server(int id, std::string_view extra = {}) {
  return R"({"id":)" + std::to_string(id) + R"(,"name":"s)" + std::to_string(id) +
         R"(","status":"off","locked":false,"protection":{"delete":false,"rebuild":false},"load_balancers":[],)"
         R"("outgoing_traffic":0,"ingoing_traffic":0,"included_traffic":21990232555520,"volumes":[],)"
         R"("location":{"name":"fsn1"},"server_type":{"name":"cx22"})" +
         std::string(extra) + "}";
}

TEST(HetznerProof, ServersThatShowUseOrAreProtectedKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/hetzner/proof/hetzner_server_idle.proof.md");
  FakeHttpServer fake;
  serve(fake, "/v1/servers",
        R"({"servers":[)" + server(101) + "," + server(102, R"(,"status":"running")") + "," +
            server(103, R"(,"outgoing_traffic":1024)") + "," + server(104, R"(,"ingoing_traffic":7)") + "," +
            server(105, R"(,"locked":true)") + "," + server(106, R"(,"protection":{"delete":true,"rebuild":false})") +
            "," + server(107, R"(,"load_balancers":[4711])") + "]}");
  auto result = HetznerScanner("tok", api_options(fake)).judge_servers();
  proof.judge(result, {"101", "102", "103", "104", "105", "106", "107"});
  EXPECT_TRUE(result.unjudged.empty());
}

TEST(HetznerProof, VolumesAttachedOrProtectedKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/hetzner/proof/hetzner_volume_orphan.proof.md");
  FakeHttpServer fake;
  auto volume = [](int id, std::string_view extra) {
    return R"({"id":)" + std::to_string(id) +
           R"(,"name":"v","size":10,"location":{"name":"nbg1"},)"
           R"("linux_device":"/dev/disk/by-id/scsi-0HC_Volume_1","format":null,"labels":{},)" +
           std::string(extra) + "}";
  };
  serve(fake, "/v1/volumes",
        R"({"volumes":[)" + volume(201, R"("server":null,"status":"available","protection":{"delete":false})") + "," +
            volume(202, R"("server":8,"status":"available","protection":{"delete":false})") + "," +
            volume(203, R"("server":null,"status":"creating","protection":{"delete":false})") + "," +
            volume(204, R"("server":null,"status":"available","protection":{"delete":true})") + "]}");
  auto result = HetznerScanner("tok", api_options(fake)).judge_volumes();
  proof.judge(result, {"201", "202", "203", "204"});
}

TEST(HetznerProof, FloatingIpsAssignedOrProtectedKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/hetzner/proof/hetzner_ip_unused.proof.md");
  FakeHttpServer fake;
  serve(fake, "/v1/floating_ips",
        R"({"floating_ips":[
            {"id":1,"ip":"203.0.113.1","type":"ipv4","server":null,"blocked":false,"protection":{"delete":false}},
            {"id":2,"ip":"203.0.113.2","type":"ipv4","server":42,"blocked":false,"protection":{"delete":false}},
            {"id":3,"ip":"203.0.113.3","type":"ipv4","server":null,"blocked":false,"protection":{"delete":true}}]})");
  auto result = HetznerScanner("tok", api_options(fake)).judge_floating_ips();
  proof.judge(result, {"203.0.113.1", "203.0.113.2", "203.0.113.3"});
}

TEST(HetznerProof, SnapshotsNewProtectedOrBuiltFromKeepDeleteAway) {
  testing::ProofRun proof("tests/core/providers/hetzner/proof/hetzner_snapshot_old.proof.md");
  FakeHttpServer fake;
  serve(fake, "/v1/servers", R"({"servers":[{"id":9,"status":"running","image":{"id":305,"type":"snapshot"}}]})");
  auto image = [](int id, std::string_view extra) {
    return R"({"id":)" + std::to_string(id) + R"(,"type":"snapshot","image_size":1.5,"description":"d",)" +
           std::string(extra) + "}";
  };
  std::string old = R"("created":")" + days_ago(60) + R"(")";
  serve(fake, "/v1/images",
        R"({"images":[)" + image(301, old + R"(,"status":"available","protection":{"delete":false})") + "," +
            image(302, old + R"(,"status":"creating","protection":{"delete":false})") + "," +
            image(303, R"("created":")" + days_ago(3) + R"(","status":"available","protection":{"delete":false})") +
            "," + image(304, old + R"(,"status":"available","protection":{"delete":true})") + "," +
            image(305, old + R"(,"status":"available","protection":{"delete":false})") + "]}");
  auto result = HetznerScanner("tok", api_options(fake)).judge_snapshots();
  proof.judge(result, {"301", "302", "303", "304", "305"});
}

// `server` is always sent, null or an integer, and `protection.delete` a bool: anything else
// is no proof that nothing holds the resource.
TEST(HetznerProof, AnAttachmentOrProtectionNotAsDescribedIsUnjudged) {
  FakeHttpServer fake;
  serve(fake, "/v1/volumes",
        R"({"volumes":[{"id":1,"status":"available","protection":{"delete":false}},
                       {"id":2,"server":"5","status":"available","protection":{"delete":false}},
                       {"id":3,"server":null,"status":"available"}]})");
  serve(fake, "/v1/floating_ips",
        R"({"floating_ips":[{"ip":"203.0.113.6","server":2.5,"protection":{"delete":false}},
                            {"ip":"203.0.113.7","protection":{"delete":false}},
                            {"ip":"203.0.113.8","server":null,"protection":{"delete":"no"}}]})");
  HetznerScanner scanner("tok", api_options(fake));
  auto volumes = scanner.judge_volumes();
  EXPECT_TRUE(volumes.found.empty());
  EXPECT_EQ(testing::unjudged_lines(volumes.unjudged),
            (std::vector<std::string>{"1 server: neither null nor a server id",
                                      "2 server: neither null nor a server id", "3 protection.delete: not given"}));
  auto addresses = scanner.judge_floating_ips();
  EXPECT_TRUE(addresses.found.empty());
  EXPECT_EQ(testing::unjudged_lines(addresses.unjudged),
            (std::vector<std::string>{"203.0.113.6 server: neither null nor a server id",
                                      "203.0.113.7 server: neither null nor a server id",
                                      "203.0.113.8 protection.delete: not given"}));
}

}  // namespace
}  // namespace veydrin::hetzner
