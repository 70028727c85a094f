// Each rule of the DigitalOcean checks that can advise DELETE, against its proof table. The fake
// answers as the DigitalOcean API v2 OpenAPI description gives the resources.
#include "core/providers/digitalocean/digitalocean_scanner.h"
#include "tests/core/providers/shared/proof_fixture.h"

namespace veydrin::digitalocean {
namespace {

using testing::days_ago;

std::string droplet(int id, const char* status, const char* more = "") {
  return R"({"id":)" + std::to_string(id) + R"(,"name":"d","memory":1024,"vcpus":1,"disk":25,"status":")" + status +
         R"(","size_slug":"s-1vcpu-1gb","region":{"slug":"nyc1","name":"New York 1"},"volume_ids":[],)"
         R"("image":{"id":1001,"name":"ubuntu"},"tags":[])" +
         more + "}";
}

TEST(DigitalOceanProof, EveryMemberThatShowsUseKeepsDeleteAway) {
  testing::prove_with<DigitalOceanScanner>(
      "tests/core/providers/digitalocean/proof/dig_droplet_idle.proof.md",
      {{"/v2/droplets", R"({"droplets":[)" + droplet(101, "off", R"(,"locked":false)") + "," +
                            droplet(102, "off", R"(,"locked":true)") + "," +
                            droplet(103, "active", R"(,"locked":false)") + "," +
                            R"({"id":104,"name":"node","status":"off","locked":false,"size_slug":"s",)"
                            R"("region":{"slug":"nyc1"},"tags":["k8s","k8s:bd5f5959","k8s:worker"]}]})"}},
      {"101", "102", "103", "104"}, [](const DigitalOceanScanner& s) { return s.scan_droplets(); });
  testing::prove_with<DigitalOceanScanner>(
      "tests/core/providers/digitalocean/proof/dig_vol_unused.proof.md",
      {{"/v2/volumes",
        R"({"volumes":[{"id":"v1","name":"a","region":{"slug":"fra1"},"droplet_ids":[],"size_gigabytes":10,"created_at":"2020-01-01T00:00:00Z","filesystem_type":"ext4","tags":[]},
                         {"id":"v2","name":"b","region":{"slug":"fra1"},"droplet_ids":[7],"size_gigabytes":10,"created_at":"2020-01-01T00:00:00Z","filesystem_type":"ext4","tags":[]}]})"}},
      {"v1", "v2"}, [](const DigitalOceanScanner& s) { return s.scan_volumes(); });
  testing::prove_with<DigitalOceanScanner>(
      "tests/core/providers/digitalocean/proof/dig_ip_unused.proof.md",
      {{"/v2/floating_ips",
        R"({"floating_ips":[{"ip":"203.0.113.1","region":{"slug":"ams3"},"droplet":null,"locked":false,"project_id":"p"},
                              {"ip":"203.0.113.2","region":{"slug":"ams3"},"droplet":)" +
            droplet(7, "active") + R"(,"locked":false,"project_id":"p"},
                              {"ip":"203.0.113.3","region":{"slug":"ams3"},"droplet":null,"locked":true,"project_id":"p"}]})"}},
      {"203.0.113.1", "203.0.113.2", "203.0.113.3"}, [](const DigitalOceanScanner& s) { return s.scan_ips(); });
  auto balancer = [](const char* id, const char* status, const char* type, const char* droplets, const char* tag,
                     const char* targets = "[]") {
    return std::string(R"({"id":")") + id + R"(","name":"lb","ip":"104.131.186.241","status":")" + status +
           R"(","type":")" + type + R"(","region":{"slug":"sfo2"},"droplet_ids":)" + droplets + R"(,"tag":")" + tag +
           R"(","forwarding_rules":[],"target_load_balancer_ids":)" + targets + "}";
  };
  testing::prove_with<DigitalOceanScanner>(
      "tests/core/providers/digitalocean/proof/dig_lb_idle.proof.md",
      {{"/v2/load_balancers", R"({"load_balancers":[)" + balancer("lb1", "active", "REGIONAL", "[]", "") + "," +
                                  balancer("lb2", "new", "REGIONAL", "[]", "") + "," +
                                  balancer("lb3", "active", "GLOBAL", "[]", "", R"(["lb6"])") + "," +
                                  balancer("lb4", "active", "REGIONAL", "[7]", "") + "," +
                                  balancer("lb5", "active", "REGIONAL", "[]", "web") + "," +
                                  balancer("lb6", "active", "REGIONAL_NETWORK", "[]", "") + "]}"}},
      {"lb1", "lb2", "lb3", "lb4", "lb5", "lb6"}, [](const DigitalOceanScanner& s) { return s.scan_load_balancers(); });
  auto snapshot = [](const char* id, const std::string& created) {
    return std::string(R"({"id":")") + id +
           R"(","name":"n","regions":["nyc3"],"size_gigabytes":1.5,"min_disk_size":25,)"
           R"("created_at":")" +
           created + R"(","resource_id":"200776916","resource_type":"droplet","tags":null})";
  };
  const std::string old = days_ago(60);
  testing::prove_with<DigitalOceanScanner>(
      "tests/core/providers/digitalocean/proof/dig_snap_old.proof.md",
      {{"/v2/droplets",
        R"({"droplets":[)" + droplet(9, "active").replace(droplet(9, "active").find("1001"), 4, "7") + "]}"},
       {"/v2/snapshots", R"({"snapshots":[)" + snapshot("s1", old) + "," + snapshot("s2", days_ago(3)) + "," +
                             snapshot("7", old) + "]}"}},
      {"s1", "s2", "7"}, [](const DigitalOceanScanner& s) { return s.scan_snapshots(); });
}

}  // namespace
}  // namespace veydrin::digitalocean
