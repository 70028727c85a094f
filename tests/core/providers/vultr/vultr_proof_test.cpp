// Each rule of the Vultr checks that can advise DELETE, against its proof table. The fake answers
// as the Vultr API v2 OpenAPI (govultr's models) gives the resources, optional members left out.
#include "core/providers/vultr/vultr_scanner.h"
#include "tests/core/providers/shared/proof_fixture.h"

namespace veydrin::vultr {
namespace {

using testing::days_ago;

std::string instance(const char* id, const char* status, const char* power, const char* server_status,
                     const char* snapshot = "") {
  return R"({"id":")" + std::string(id) + R"(","label":"w","status":")" + status + R"(","power_status":")" + power +
         R"(","server_status":")" + server_status + R"(","region":"ewr","plan":"vc2-1c-1gb","snapshot_id":")" +
         snapshot + R"(","tags":[]})";
}

TEST(VultrProof, EveryMemberThatShowsUseKeepsDeleteAway) {
  testing::prove_with<VultrScanner>(
      "tests/core/providers/vultr/proof/vultr_vps_idle.proof.md",
      {{"/v2/instances",
        R"({"instances":[)" + instance("i1", "active", "stopped", "ok") + "," +
            instance("i2", "pending", "stopped", "none") + "," + instance("i3", "active", "running", "ok") + "," +
            instance("i4", "active", "stopped", "locked") + R"(],"meta":{"total":4,"links":{"next":"","prev":""}}})"}},
      {"i1", "i2", "i3", "i4"}, [](const VultrScanner& s) { return s.scan_instances(); });
  auto block = [](const char* id, const char* status, const char* attached) {
    return R"({"id":")" + std::string(id) + R"(","label":"b","size_gb":40,"status":")" + status +
           R"(","region":"ewr","attached_to_instance":")" + attached + R"(","mount_id":"","block_type":"high_perf"})";
  };
  testing::prove_with<VultrScanner>(
      "tests/core/providers/vultr/proof/vultr_blk_unused.proof.md",
      {{"/v2/blocks", R"({"blocks":[)" + block("b1", "active", "") + "," + block("b2", "pending", "") + "," +
                          block("b3", "active", "i9") + "]}"}},
      {"b1", "b2", "b3"}, [](const VultrScanner& s) { return s.scan_blocks(); });
  auto snapshot = [](const char* id, const std::string& created, const char* status) {
    return R"({"id":")" + std::string(id) + R"(","date_created":")" + created +
           R"(","description":"d","size":1000,"compressed_size":500,"status":")" + status +
           R"(","os_id":387,"app_id":0})";
  };
  const std::string old = days_ago(60);
  testing::prove_with<VultrScanner>(
      "tests/core/providers/vultr/proof/vultr_snap_old.proof.md",
      {{"/v2/instances", R"({"instances":[)" + instance("i9", "active", "running", "ok", "s4") + "]}"},
       {"/v2/snapshots", R"({"snapshots":[)" + snapshot("s1", old, "complete") + "," +
                             snapshot("s2", days_ago(3), "complete") + "," + snapshot("s3", old, "pending") + "," +
                             snapshot("s4", old, "complete") + "]}"}},
      {"s1", "s2", "s3", "s4"}, [](const VultrScanner& s) { return s.scan_snapshots(); });
  testing::prove_with<VultrScanner>(
      "tests/core/providers/vultr/proof/vultr_ip_unused.proof.md",
      {{"/v2/reserved-ips",
        R"({"reserved_ips":[{"id":"r1","region":"ewr","ip_type":"v4","subnet":"192.0.2.1","subnet_size":32,"label":"a","instance_id":""},
                              {"id":"r2","region":"ewr","ip_type":"v4","subnet":"192.0.2.2","subnet_size":32,"label":"b","instance_id":"i9"}]})"}},
      {"r1", "r2"}, [](const VultrScanner& s) { return s.scan_reserved_ips(); });
  auto balancer = [](const char* id, const char* status, const char* instances) {
    return R"({"id":")" + std::string(id) + R"(","region":"ewr","label":"lb","status":")" + status +
           R"(","ipv4":"192.0.2.9","instances":[)" + instances + R"(],"nodes":1})";
  };
  testing::prove_with<VultrScanner>(
      "tests/core/providers/vultr/proof/vultr_lb_idle.proof.md",
      {{"/v2/load-balancers", R"({"load_balancers":[)" + balancer("l1", "active", "") + "," +
                                  balancer("l2", "pending", "") + "," + balancer("l3", "active", R"("i9")") + "]}"}},
      {"l1", "l2", "l3"}, [](const VultrScanner& s) { return s.scan_load_balancers(); });
}

}  // namespace
}  // namespace veydrin::vultr
