#pragma once
// One resource per member that shows use, protects or passes, beside one unused resource, as the
// Linode API v4 lists them and v4beta adds their `locks` (techdocs.akamai.com/linode-api): the
// Linode and the Akamai proofs feed the same answers.
#include <string>
#include <vector>

#include "tests/core/providers/shared/rest_fixture.h"
#include "tests/support/proof_table.h"

namespace veydrin::testing::linode_proof {

inline std::string page(const std::vector<std::string>& items) {
  std::string out = R"({"data":[)";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out + R"(],"page":1,"pages":1,"results":)" + std::to_string(items.size()) + "}";
}

// The v4 listing at `path` and the v4beta one beside it: each item with its `locks` ("" is none).
inline void serve_locked(FakeHttpServer& server, const std::string& path, const std::vector<std::string>& items,
                         const std::vector<std::string>& locks) {
  std::vector<std::string> beta;
  for (std::size_t i = 0; i < items.size(); ++i)
    beta.push_back(items[i].substr(0, items[i].size() - 1) + R"(,"locks":[)" + locks[i] + "]}");
  serve(server, "/v4/" + path, page(items));
  serve(server, "/v4beta/" + path, page(beta));
}

inline std::string instance(int id, const char* status, const char* lke_cluster = "null") {
  return R"({"id":)" + std::to_string(id) + R"(,"label":"i)" + std::to_string(id) + R"(","status":")" + status +
         R"(","region":"us-east","type":"g6-standard-2","image":"linode/debian12","group":"","tags":[],)"
         R"("specs":{"disk":81920,"memory":2048,"vcpus":2,"transfer":4000,"gpus":0},"lke_cluster_id":)" +
         lke_cluster + "}";
}

inline std::vector<std::string> serve_instances(FakeHttpServer& server) {
  serve_locked(server, "linode/instances",
               {instance(1, "offline"), instance(2, "running"), instance(3, "offline", "4321"), instance(4, "offline")},
               {"", "", "", R"("cannot_delete")"});
  return {"1", "2", "3", "4"};
}

inline std::vector<std::string> serve_volumes(FakeHttpServer& server) {
  auto volume = [](int id, const char* status, const char* linode_id) {
    return R"({"id":)" + std::to_string(id) + R"(,"label":"v","status":")" + status +
           R"(","region":"eu-west","size":20,"linode_id":)" + linode_id +
           R"(,"linode_label":null,"filesystem_path":"/dev/disk/by-id/scsi-0Linode_Volume_v","tags":[],)"
           R"("hardware_type":"nvme","encryption":"enabled"})";
  };
  serve_locked(server, "volumes",
               {volume(11, "active", "null"), volume(12, "creating", "null"), volume(13, "active", "3"),
                volume(14, "active", "null")},
               {"", "", "", R"("cannot_delete_with_subresources")"});
  return {"11", "12", "13", "14"};
}

inline std::vector<std::string> serve_ips(FakeHttpServer& server) {
  auto address = [](const char* ip, const std::string& holders) {
    return R"({"address":")" + std::string(ip) +
           R"(","gateway":null,"subnet_mask":"255.255.255.0","prefix":24,"type":"ipv4","public":true,)"
           R"("rdns":null,"region":"ap-south","reserved":true,)" +
           holders + "}";
  };
  const std::string none = R"("linode_id":null,"interface_id":null,"assigned_entity":null,"vpc_nat_1_1":null)";
  serve(server, "/v4/networking/ips",
        page({address("192.0.2.1", none),
              address("192.0.2.2", R"("linode_id":3,"interface_id":null,"assigned_entity":null,"vpc_nat_1_1":null)"),
              address("192.0.2.3", R"("linode_id":null,"interface_id":12,"assigned_entity":null,"vpc_nat_1_1":null)"),
              address("192.0.2.4",
                      R"("linode_id":null,"interface_id":null,"vpc_nat_1_1":null,)"
                      R"("assigned_entity":{"id":77,"type":"nodebalancer","label":"lb","url":"/v4/nodebalancers/77"})"),
              address("192.0.2.5", R"("linode_id":null,"interface_id":null,"assigned_entity":null,)"
                                   R"("vpc_nat_1_1":{"address":"10.0.0.5","subnet_id":8,"vpc_id":9})")}));
  return {"192.0.2.1", "192.0.2.2", "192.0.2.3", "192.0.2.4", "192.0.2.5"};
}

inline std::vector<std::string> serve_nodebalancers(FakeHttpServer& server) {
  auto balancer = [](int id, const char* lke_cluster) {
    return R"({"id":)" + std::to_string(id) +
           R"(,"label":"nb","region":"r","hostname":"nb.linode.com","ipv4":"203.0.113.9","client_conn_throttle":0,)"
           R"("tags":[],"type":"common","transfer":{"in":0,"out":0,"total":0},"lke_cluster":)" +
           lke_cluster + "}";
  };
  serve_locked(
      server, "nodebalancers",
      {balancer(21, "null"), balancer(22, R"({"id":1,"label":"k","type":"lkecluster","url":"/v4/lke/clusters/1"})"),
       balancer(23, "null"), balancer(24, "null"), balancer(25, "null")},
      {"", "", R"("cannot_delete")", "", ""});
  auto configs = [&](int id, int up, int down) {
    serve(server, "/v4/nodebalancers/" + std::to_string(id) + "/configs",
          page({R"({"id":4,"port":80,"protocol":"http","nodes_status":{"up":)" + std::to_string(up) + R"(,"down":)" +
                std::to_string(down) + "}}"}));
  };
  configs(21, 0, 0);
  configs(22, 0, 0);
  configs(23, 0, 0);
  configs(24, 2, 0);
  configs(25, 0, 1);
  return {"21", "22", "23", "24", "25"};
}

inline std::vector<std::string> serve_images(FakeHttpServer& server) {
  const std::string old = days_ago(60);
  auto image = [](const char* id, const std::string& created, const char* status) {
    return R"({"id":")" + std::string(id) +
           R"(","label":"img","description":"","type":"manual","vendor":null,"created_by":"alice","size":2048,)"
           R"("total_size":2048,"created":")" +
           created + R"(","is_public":false,"status":")" + status +
           R"(","deprecated":false,"expiry":null,"capabilities":[],"tags":[]})";
  };
  serve(server, "/v4/images",
        page({image("private/31", old, "available"), image("private/32", days_ago(3), "available"),
              image("private/33", old, "creating"), image("private/34", old, "available")}));
  serve(server, "/v4/linode/instances",
        page({R"({"id":9,"label":"web","status":"running","region":"us-east","image":"private/34",)"
              R"("specs":{"disk":81920,"memory":2048}})"}));
  return {"private/31", "private/32", "private/33", "private/34"};
}

// The proof tables of the five rules that can advise DELETE, in the checks' order.
struct Tables {
  const char* instances;
  const char* volumes;
  const char* ips;
  const char* nodebalancers;
  const char* snapshots;
};

// Each rule's table test: the fixture above for its check, run by `Scanner` (Linode's or Akamai's).
template <class Scanner>
void prove_every_rule(const Tables& tables) {
  auto prove = [](const char* table, auto serve, auto check) {
    ProofRun proof(table);
    FakeHttpServer server;
    auto fed = serve(server);
    proof.judge((Scanner("tok", api_options(server)).*check)(), fed);
  };
  prove(tables.instances, serve_instances, &Scanner::scan_instances);
  prove(tables.volumes, serve_volumes, &Scanner::scan_volumes);
  prove(tables.ips, serve_ips, &Scanner::scan_ips);
  prove(tables.nodebalancers, serve_nodebalancers, &Scanner::scan_nodebalancers);
  prove(tables.snapshots, serve_images, &Scanner::scan_snapshots);
}

}  // namespace veydrin::testing::linode_proof
