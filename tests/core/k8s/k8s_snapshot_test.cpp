// Cluster listings as `kubectl get -o json` prints them, in the shapes of the Kubernetes API
// reference (core/v1 Pod, Node, PersistentVolume, PersistentVolumeClaim, Service; apps/v1).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/json/codec.h"
#include "core/k8s/quantity.h"
#include "core/k8s/snapshots.h"
#include "core/k8s/waste_analysis.h"
#include "tests/support/fake_tools.h"
#include "tests/support/proof_table.h"

namespace vk = veydrin::k8s;
using veydrin::CheckResult;
using veydrin::WastedResource;

// 2024-01-01T00:00:00Z: the volumes' phases are dated against it.
constexpr std::int64_t kNow = 1'704'067'200;

namespace {

std::string recorded(const std::string& name) {
  std::ifstream in(veydrin::testing::FakeTools::recorded_fixtures() / name);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

TEST(K8sQuantity, CpuAndMemoryTexts) {
  const struct {
    const char* text;
    std::int64_t cpu;
    std::int64_t memory;
  } cases[] = {
      {"2", 2000, 0},
      {" 100m ", 100, 0},
      {"1500000n", 2, 0},
      {"100u", 0, 0},
      {"-5m", 0, 0},
      {"-1", -1000, 0},
      {"1.5m", 0, 0},
      {"abc", 0, 0},
      {"", 0, 0},
      {"1Gi", 1000000, 1024},
      {"1G", 1000000, 954},
      {"1000Ki", 1000000, 1},
      {"1536Ki", 1536000, 2},
      {"134217728", 134217728000, 128},
      {"Gi", 0, 0},
      {"1k", 1000000, 0},
      // Kubernetes' own decimal and binary units: a terabyte volume is never read as 0.
      {"1T", 1000000, 953674},
      {"2Pi", 0, 2147483648},
      {"1E", 0, 953674316406},
      {"1Ei", 0, 1099511627776},
      // The API server's canonical form of a fractional byte count: 0.1Gi is 107374182400m.
      {"107374182400m", 0, 102},
      {"1073741824000000u", 0, 1024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(vk::parse_memory_to_mib(c.text), c.memory);
  }
  for (const auto& c : {cases[0], cases[1], cases[2], cases[3], cases[4], cases[5], cases[6], cases[7], cases[8]}) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(vk::parse_cpu_to_millicores(c.text), c.cpu);
  }
  EXPECT_EQ(vk::parse_cpu_to_millicores("1e30"), INT64_MAX);
  EXPECT_EQ(vk::parse_storage_to_gib("10Gi"), 10);
  EXPECT_EQ(vk::parse_storage_to_gib("1536Mi"), 2);
  EXPECT_EQ(vk::parse_storage_to_gib("500Mi"), 0);
  EXPECT_EQ(vk::parse_storage_to_gib("1T"), 931);
  EXPECT_EQ(vk::read_storage_gib("1073741824000m"), 1);
  // The read_ forms tell a figure that cannot be read from a 0.
  EXPECT_EQ(vk::read_cpu_millicores("abc"), std::nullopt);
  EXPECT_EQ(vk::read_cpu_millicores(""), std::nullopt);
  EXPECT_EQ(vk::read_cpu_millicores("1.5m"), std::nullopt);
  EXPECT_EQ(vk::read_cpu_millicores("-5m"), 0);
  EXPECT_EQ(vk::read_cpu_millicores("250m"), 250);
  EXPECT_EQ(vk::read_memory_mib("Gi"), std::nullopt);
  EXPECT_EQ(vk::read_memory_mib("0"), 0);
  EXPECT_EQ(vk::read_storage_gib("lots"), std::nullopt);
  EXPECT_EQ(vk::read_storage_gib("10Gi"), 10);
}

TEST(K8sSnapshot, RecordedClusterParses) {
  const auto pods = vk::parse_kubectl_pods_json(recorded("pods.json"));
  ASSERT_EQ(pods.size(), 5u);
  EXPECT_EQ(pods[0], (vk::K8sPodSnapshot{"shop", "web-1", "node-a", "Running", 1000, 1152}));
  EXPECT_EQ(pods[2], (vk::K8sPodSnapshot{"jobs", "batch-0", std::nullopt, "Pending", 2000, 0}));

  const auto nodes = vk::parse_kubectl_nodes_json(recorded("nodes.json"), pods);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0],
            (vk::K8sNodeSnapshot{"node-a", "aws:///eu-west-1a/i-0abc", "m5.2xlarge", 8000, 32768, 2000, 1664}));
  EXPECT_EQ(nodes[1].instance_type, "p3.8xlarge");     // the beta label when the other is missing
  EXPECT_EQ(nodes[1].requested_cpu_millicores, 4000);  // the succeeded pod does not count

  const auto volumes = vk::parse_kubectl_persistent_volumes_json(recorded("pv.json"));
  vk::K8sPersistentVolumeSnapshot old{"pv-old", 50, "Released", std::nullopt, std::nullopt, "gp3", "vol-0abc"};
  old.reclaim_policy = "Retain";
  EXPECT_EQ(volumes[0], old);
  EXPECT_EQ(volumes[1].capacity_gib, 931);
  const auto workloads = vk::parse_kubectl_workloads_json(recorded("workloads.json"));
  EXPECT_EQ(workloads[0], (vk::K8sWorkloadSnapshot{"shop", "api", "Deployment", 4, 2, 500, 512, "team-a"}));
  EXPECT_EQ(workloads[1], (vk::K8sWorkloadSnapshot{"kube-system", "logs", "DaemonSet", 1, 0, 0, 0, std::nullopt}));
  const auto services = vk::parse_kubectl_services_json(recorded("services.json"));
  EXPECT_EQ(services[0], (vk::K8sServiceSnapshot{"shop", "edge", "LoadBalancer", 2, 0, "web-team"}));
  const auto claims = vk::parse_kubectl_pvcs_json(recorded("pvc.json"));
  EXPECT_EQ(claims[0], (vk::K8sPersistentVolumeClaimSnapshot{"shop", "data", "Bound", "pv-data", 2, "gp3"}));

  EXPECT_EQ(veydrin::json::to_json(pods[2]),
            R"({"namespace":"jobs","name":"batch-0","node_name":null,"phase":"Pending",)"
            R"("requested_cpu_millicores":2000,"requested_memory_mib":0})");
}

TEST(K8sSnapshot, OddDocumentsTakeDefaultsOrFail) {
  EXPECT_EQ(vk::parse_kubectl_pods_json(R"({"items":[1]})"),
            (std::vector<vk::K8sPodSnapshot>{{"default", "unknown", std::nullopt, "Unknown", 0, 0}}));
  EXPECT_TRUE(vk::parse_kubectl_pvcs_json(R"({"items":[]})").empty());
  const struct {
    const char* text;
    const char* error;
  } failures[] = {
      {"{}", "kubectl services json missing items array"},
      {R"({"items":{}})", "kubectl services json missing items array"},
      {"[]", "kubectl services json missing items array"},
      {"not json", "invalid kubectl services json: expected ident at line 1 column 2"},
  };
  for (const auto& f : failures) {
    try {
      vk::parse_kubectl_services_json(f.text);
      ADD_FAILURE() << f.text;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), f.error);
    }
  }
  const auto workloads = vk::parse_kubectl_workloads_json(
      R"({"items":[{"spec":{"replicas":3.0},"metadata":{"labels":{"owner":5,"team":"a"}}},{"spec":{"replicas":-2}}]})");
  EXPECT_EQ(workloads[0].replicas, 1);
  EXPECT_EQ(workloads[0].owner_hint, "a");
  EXPECT_EQ(workloads[1].replicas, -2);
  const auto services = vk::parse_kubectl_services_json(
      R"({"items":[{"spec":{"selector":["a"]},"status":{"loadBalancer":{"ingress":[{},{}]}}}]})");
  EXPECT_EQ(services[0].selector_count, 0u);
  EXPECT_EQ(services[0].load_balancer_ingress_count, 2u);
  EXPECT_EQ(services[0].service_type, "ClusterIP");
}

TEST(K8sAnalysis, RulesAtTheirThresholds) {
  using Node = vk::K8sNodeSnapshot;
  const struct {
    Node node;
    double cost;  // 0: no finding
  } nodes[] = {
      {{"n", {}, {}, 8000, 32768, 2000, 0}, 36.0},          {{"n", {}, {}, 8000, 32768, 2900, 0}, 0},
      {{"n", {}, {}, 8000, 32768, 2800, 0}, 36.0},  // exactly 0.35
      {{"n", {}, "m5.2xlarge", 2000, 8192, 500, 0}, 117.0}, {{"n", {}, "m5.large", 2000, 8192, 500, 0}, 0},
      {{"n", {}, "n2-standard-8", 0, 8192, 0, 0}, 117.0},   {{"n", {}, "M5.4XLARGE", 2000, 1024, 0, 0}, 234.0},
  };
  for (const auto& c : nodes) {
    const auto found = vk::analyze_k8s_nodes("prod", {c.node});
    SCOPED_TRACE(c.node.requested_cpu_millicores);
    if (c.cost == 0) {
      EXPECT_TRUE(found.empty());
    } else {
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].estimated_monthly_cost, c.cost);
    }
  }
  EXPECT_EQ(vk::analyze_k8s_nodes("prod", {nodes[0].node})[0],
            (WastedResource{"prod/n", "kubernetes", "cluster", "K8s Node Rightsizing",
                            "K8s node 'n' in cluster 'prod' has 25% requested CPU on a large allocatable baseline.",
                            36.0, "RIGHTSIZE"}));

  using Pv = vk::K8sPersistentVolumeSnapshot;
  const auto pvs = vk::analyze_k8s_persistent_volumes(
      "c",
      {Pv{"a", 50, "Released"}, Pv{"b", 5, "failed"}, Pv{"z", 0, "Released"}, Pv{"d", 9, "Available", {}, "claim"},
       Pv{"e", 9, "Available"}, Pv{"f", 9, "Bound"}},
      kNow);
  ASSERT_EQ(pvs.size(), 3u);
  EXPECT_EQ(pvs[0].estimated_monthly_cost, 4.0);
  EXPECT_EQ(pvs[1].estimated_monthly_cost, 1.0);
  EXPECT_EQ(pvs[0].details,
            "PersistentVolume 'a' is 'Released' with 50 GiB capacity. Validate retention, then delete or recycle "
            "backing storage.");
  EXPECT_EQ(pvs[2].id, "c/pv/e");

  using W = vk::K8sWorkloadSnapshot;
  const auto drift = vk::analyze_k8s_workloads(
      "c", {W{"shop", "api", "Deployment", 4, 2, 500, 512}, W{"shop", "b", "Deployment", 4, 2, 200, 256},
            W{"shop", "c", "Deployment", 4, 2, 250, 0, "team-a"}, W{"shop", "d", "Deployment", 1, 0, 9000, 9000},
            W{"shop", "e", "Deployment", 5, 5, 9000, 9000}});
  ASSERT_EQ(drift.size(), 2u);
  EXPECT_EQ(drift[0].estimated_monthly_cost, 24.0);
  EXPECT_EQ(drift[1].estimated_monthly_cost, 9.0);
  EXPECT_EQ(drift[0].id, "c/workload/shop/Deployment/api");
  EXPECT_TRUE(drift[0].details.starts_with("Deployment 'api' in namespace 'shop' declares 4 replicas but only 2"))
      << drift[0].details;
  EXPECT_TRUE(drift[1].details.starts_with("Deployment 'c' in namespace 'shop' owned by 'team-a' declares"))
      << drift[1].details;

  using S = vk::K8sServiceSnapshot;
  const auto lbs =
      vk::analyze_k8s_services("c", {S{"shop", "lb", "LoadBalancer", 2, 0}, S{"shop", "np", "NodePort", 0, 0},
                                     S{"shop", "ok", "loadbalancer", 1, 1}});
  ASSERT_EQ(lbs.size(), 1u);
  EXPECT_EQ(lbs[0].region, "shop");
  EXPECT_EQ(lbs[0].estimated_monthly_cost, 18.0);

  // One of each kind comes out node, volume, workload, service.
  const auto all = vk::analyze_k8s_snapshot("c", {nodes[0].node}, {Pv{"a", 50, "Released"}},
                                            {W{"shop", "api", "Deployment", 4, 2, 500, 512}},
                                            {S{"shop", "lb", "LoadBalancer", 2, 0}}, kNow);
  std::vector<std::string> types;
  for (const auto& f : all) types.push_back(f.resource_type);
  EXPECT_EQ(types, (std::vector<std::string>{"K8s Node Rightsizing", "K8s Orphan PV", "K8s Workload Replica Drift",
                                             "K8s LoadBalancer Review"}));

  // A figure that cannot be read is unknown, never idle: the large node whose running pod asks
  // for an unreadable CPU amount would read 0% requested, and the released volume of unreadable
  // capacity 0 GiB. They are unjudged, as is the node that reports no allocatable yet.
  const auto odd_pods = vk::parse_kubectl_pods_json(
      R"({"items":[{"metadata":{"name":"p"},"status":{"phase":"Running"},
          "spec":{"nodeName":"big","containers":[{"resources":{"requests":{"cpu":"lots"}}}]}}]})");
  const auto odd_nodes = vk::parse_kubectl_nodes_json(
      R"({"items":[{"metadata":{"name":"big"},"status":{"allocatable":{"cpu":"16","memory":"64Gi"},
                                                        "conditions":[{"type":"Ready","status":"True"}]}},
                   {"metadata":{"name":"new"},"status":{"conditions":[{"type":"Ready","status":"True"}]}}]})",
      odd_pods);
  const auto odd_volumes = vk::parse_kubectl_persistent_volumes_json(
      R"({"items":[{"metadata":{"name":"gone"},"spec":{"capacity":{"storage":"much"}},"status":{"phase":"Released"}},
                   {"metadata":{"name":"kept"},"status":{"phase":"Bound"}}]})");
  const auto judged = vk::judge_k8s_snapshot("c", odd_nodes, odd_volumes, {}, {}, kNow);
  EXPECT_TRUE(judged.found.empty());
  EXPECT_EQ(veydrin::unjudged_text(judged.unjudged),
            "3 resource(s) could not be checked: node 'big' requests: a pod's request is not a readable "
            "quantity; node 'new' allocatable: not given or not a readable quantity; pv 'gone' capacity: not a "
            "readable quantity");
}

namespace {

// One pod of a table: its phase, node and spec members (containers, initContainers, overhead).
std::string pod(const std::string& name, const std::string& phase, const std::string& spec) {
  return R"({"apiVersion":"v1","kind":"Pod","metadata":{"name":")" + name +
         R"(","namespace":"shop"},"spec":{"nodeName":"node-a",)" + spec + R"(},"status":{"phase":")" + phase + R"("}})";
}

std::string container(const std::string& name, const std::string& cpu, const std::string& memory,
                      const std::string& restart_policy = "") {
  return R"({"name":")" + name + R"(","image":")" + name + R"(:1",)" +
         (restart_policy.empty() ? "" : R"("restartPolicy":")" + restart_policy + R"(",)") +
         R"("resources":{"requests":{"cpu":")" + cpu + R"(","memory":")" + memory + R"("}}})";
}

constexpr const char* kReadyNode = R"({"items":[{"metadata":{"name":"node-a"},"status":{
    "allocatable":{"cpu":"16","memory":"64Gi"},"conditions":[{"type":"Ready","status":"True"}]}}]})";

}  // namespace

// The scheduler counts a pod against its node from binding until it ends, at its effective
// request: the larger of its app containers beside its sidecars (init containers whose
// restartPolicy is Always) and each regular init container beside the sidecars before it, plus
// spec.overhead (the Kubernetes reference, "Effective Pod requests and limits").
TEST(K8sSnapshot, NodesCountWhatEveryBoundPodHolds) {
  const auto app = container("app", "1", "1Gi");
  const struct {
    std::string pod;
    std::int64_t cpu, memory;  // what the node holds for it
  } cases[] = {
      {pod("running", "Running", R"("containers":[)" + app + "]"), 1000, 1024},
      {pod("bound-pending", "Pending", R"("containers":[)" + app + "]"), 1000, 1024},
      {pod("unknown", "Unknown", R"("containers":[)" + app + "]"), 1000, 1024},
      {pod("succeeded", "Succeeded", R"("containers":[)" + app + "]"), 0, 0},
      {pod("failed", "Failed", R"("containers":[)" + app + "]"), 0, 0},
      {pod("sidecar", "Running",
           R"("initContainers":[)" + container("proxy", "500m", "256Mi", "Always") + R"(],"containers":[)" + app + "]"),
       1500, 1280},
      {pod("big-init", "Running",
           R"("initContainers":[)" + container("migrate", "4", "512Mi") + R"(],"containers":[)" + app + "]"),
       4000, 1024},
      {pod("init-after-sidecar", "Running",
           R"("initContainers":[)" + container("proxy", "500m", "256Mi", "Always") + "," +
               container("migrate", "2", "2Gi") + R"(],"containers":[)" + app + "]"),
       2500, 2304},
      {pod("overhead", "Running", R"("containers":[)" + app + R"(],"overhead":{"cpu":"250m","memory":"120Mi"})"), 1250,
       1144},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pod);
    const auto pods = vk::parse_kubectl_pods_json(R"({"items":[)" + c.pod + "]}");
    const auto nodes = vk::parse_kubectl_nodes_json(kReadyNode, pods);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].requested_cpu_millicores, c.cpu);
    EXPECT_EQ(nodes[0].requested_memory_mib, c.memory);
  }
}

// A node that is cordoned (spec.unschedulable) is draining, and one whose Ready condition is
// False or Unknown, or not yet reported, is not working: neither is judged.
TEST(K8sAnalysis, OnlyNodesInServiceAreJudged) {
  auto node = [](const std::string& name, const std::string& spec, const std::string& conditions) {
    return R"({"metadata":{"name":")" + name +
           R"(","labels":{"node.kubernetes.io/instance-type":"m5.4xlarge"}},"spec":{)" + spec +
           R"(},"status":{"allocatable":{"cpu":"16","memory":"64Gi"},"conditions":[)" + conditions + "]}}";
  };
  const std::string ready = R"({"type":"MemoryPressure","status":"False"},{"type":"Ready","status":"True"})";
  const auto nodes = vk::parse_kubectl_nodes_json(
      R"({"items":[)" + node("unused", "", ready) + "," + node("cordoned", R"("unschedulable":true)", ready) + "," +
          node("not-ready", "", R"({"type":"Ready","status":"False","reason":"KubeletNotReady"})") + "," +
          node("unreachable", R"("taints":[{"key":"node.kubernetes.io/unreachable","effect":"NoSchedule"}])",
               R"({"type":"Ready","status":"Unknown","reason":"NodeStatusUnknown"})") +
          "," + node("registering", "", "") + "]}",
      {});
  std::vector<std::string> ids;
  for (const auto& f : vk::judge_k8s_snapshot("c", nodes, {}, {}, {}, kNow).found) ids.push_back(f.id);
  EXPECT_EQ(ids, std::vector<std::string>{"c/unused"});
}

// The one DELETE rule of the cluster analysis, fed one volume per member and phase of the
// PersistentVolume reference that shows it in use or between states (proof/k8s_orphan_pv.proof.md).
// A Released volume kept by Retain still holds its claimant's data for manual reclamation: REVIEW.
// DELETE takes a volume nothing can claim any more: Failed, or Available, unreserved, since before
// the look-back (status.lastPhaseTransitionTime); a cluster that dates no phase gets REVIEW.
TEST(K8sAnalysis, OrphanVolumeRuleAdvisesDeletingOnlyAVolumeNothingCanClaim) {
  veydrin::testing::ProofRun proof("tests/core/k8s/proof/k8s_orphan_pv.proof.md");
  auto volume = [](const std::string& name, const std::string& metadata, const std::string& spec,
                   const std::string& status) {
    return R"({"apiVersion":"v1","kind":"PersistentVolume","metadata":{"name":")" + name + R"(")" + metadata +
           R"(},"spec":{"capacity":{"storage":"20Gi"},"accessModes":["ReadWriteOnce"],"storageClassName":"gp3",)" +
           spec + R"(},"status":{)" + status + "}}";
  };
  auto phase = [](const std::string& phase, const std::string& since = "2023-11-01T00:00:00Z") {
    return R"("phase":")" + phase + R"(","lastPhaseTransitionTime":")" + since + R"(")";
  };
  const std::string claim = R"("claimRef":{"kind":"PersistentVolumeClaim","namespace":"shop","name":"data"},)";
  const std::string retain = R"("persistentVolumeReclaimPolicy":"Retain")";
  const auto volumes = vk::parse_kubectl_persistent_volumes_json(
      R"({"items":[)" + volume("unused", "", retain, phase("Available")) + "," +
      volume("failed", "", claim + retain, phase("Failed")) + "," +
      volume("retained", "", claim + retain, phase("Released")) + "," +
      volume("bound", "", claim + R"("persistentVolumeReclaimPolicy":"Delete")", phase("Bound")) + "," +
      volume("pending", "", retain, phase("Pending")) + "," +
      volume("pre-bound", "", claim + retain, phase("Available")) + "," +
      volume("reclaiming", "", claim + R"("persistentVolumeReclaimPolicy":"Delete")", phase("Released")) + "," +
      volume("recycling", "", claim + R"("persistentVolumeReclaimPolicy":"Recycle")", phase("Released")) + "," +
      volume("deleting", R"(,"deletionTimestamp":"2024-01-01T00:00:00Z","finalizers":["kubernetes.io/pv-protection"])",
             retain, phase("Released")) +
      "," + volume("new", "", retain, phase("Available", "2023-12-30T00:00:00Z")) + "," +
      volume("undated", "", retain, R"("phase":"Available")") + "," +
      // Named from outside: by a claim waiting for it, by the claim its claimRef names, by a
      // VolumeAttachment that attaches it to a node.
      volume("claimed", "", retain, phase("Available")) + "," +
      volume("claim-kept", "", R"("claimRef":{"namespace":"shop","name":"kept"},)" + retain, phase("Failed")) + "," +
      volume("attached", "", retain, phase("Available")) + "]}");
  const auto claims = vk::parse_kubectl_pvcs_json(R"({"items":[
    {"apiVersion":"v1","kind":"PersistentVolumeClaim","metadata":{"name":"wants","namespace":"jobs"},
     "spec":{"volumeName":"claimed","resources":{"requests":{"storage":"20Gi"}}},"status":{"phase":"Pending"}},
    {"apiVersion":"v1","kind":"PersistentVolumeClaim","metadata":{"name":"kept","namespace":"shop"},
     "spec":{"resources":{"requests":{"storage":"20Gi"}}},"status":{"phase":"Pending"}}]})");
  const auto attachments = vk::parse_kubectl_volume_attachments_json(R"({"items":[
    {"apiVersion":"storage.k8s.io/v1","kind":"VolumeAttachment","metadata":{"name":"csi-0a1b"},
     "spec":{"attacher":"ebs.csi.aws.com","nodeName":"node-a","source":{"persistentVolumeName":"attached"}},
     "status":{"attached":true}},
    {"apiVersion":"storage.k8s.io/v1","kind":"VolumeAttachment","metadata":{"name":"csi-inline"},
     "spec":{"attacher":"ebs.csi.aws.com","nodeName":"node-a","source":{"inlineVolumeSpec":{}}},
     "status":{"attached":true}}]})");
  const CheckResult judged =
      vk::analyze_k8s_persistent_volumes("c", volumes, kNow, vk::volume_users(volumes, claims, attachments));
  proof.judge(judged, {"c/pv/unused", "c/pv/retained", "c/pv/bound", "c/pv/pending", "c/pv/pre-bound",
                       "c/pv/reclaiming", "c/pv/recycling", "c/pv/deleting", "c/pv/new", "c/pv/undated", "c/pv/claimed",
                       "c/pv/claim-kept", "c/pv/attached"});
  std::vector<std::string> advice;
  for (const auto& f : judged.found) advice.push_back(f.id + " " + f.action_type);
  EXPECT_EQ(advice, (std::vector<std::string>{"c/pv/unused DELETE", "c/pv/failed DELETE", "c/pv/retained REVIEW",
                                              "c/pv/undated REVIEW", "c/pv/claimed REVIEW", "c/pv/claim-kept REVIEW",
                                              "c/pv/attached REVIEW"}));
}

// What names the volumes is read only for a volume that would get DELETE; when it cannot be
// read, that volume is unjudged.
TEST(K8sAnalysis, UnreadableClaimsOrAttachmentsLeaveADeletableVolumeUnjudged) {
  using Pv = vk::K8sPersistentVolumeSnapshot;
  const std::vector<Pv> volumes{Pv{"gone", 10, "Failed"}, Pv{"kept", 10, "Released"}};
  int reads = 0;
  const auto failing = [&] {
    ++reads;
    return vk::K8sVolumeUsers{{}, "kubectl get volumeattachments failed: forbidden"};
  };
  const auto judged = vk::judge_k8s_snapshot("c", {}, volumes, {}, {}, kNow, failing);
  ASSERT_EQ(judged.found.size(), 1u);
  EXPECT_EQ(judged.found[0].id, "c/pv/kept");
  ASSERT_EQ(judged.unjudged.size(), 1u);
  EXPECT_EQ(judged.unjudged[0].request, "pv 'gone' claims and attachments");
  EXPECT_EQ(judged.unjudged[0].reason, "kubectl get volumeattachments failed: forbidden");
  EXPECT_EQ(reads, 1);
  vk::judge_k8s_snapshot("c", {}, {Pv{"kept", 10, "Released"}}, {}, {}, kNow, failing);
  EXPECT_EQ(reads, 1);
}
