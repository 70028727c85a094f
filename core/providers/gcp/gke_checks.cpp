// The GKE footprint checks: node pools judged by their configuration (review, cost floor,
// requests/limits drift proxy, ownership gap) and Kubernetes leftovers outside the clusters
// (unused persistent disks and reserved addresses with Kubernetes labels).
#include <algorithm>

#include "core/k8s/pool_fields.h"
#include "core/net/url.h"
#include "core/providers/gcp/gcp_aggregated.h"
#include "core/providers/gcp/gcp_check_table.h"
#include "core/providers/gcp/gcp_judgements.h"

namespace veydrin::gcp {
namespace {

using k8s::member;
using k8s::text_or;
using k8s::whole_number;

WastedResource finding(std::string id, std::string region, const char* type, std::string details, double cost,
                       const char* action = "RIGHTSIZE") {
  return {std::move(id), "GCP", std::move(region), type, std::move(details), cost, action};
}

const char* bool_text(bool value) { return value ? "true" : "false"; }

struct PoolRef {
  std::string cluster;
  std::string region;
  const json::Value& pool;
};

// The cluster's `location` when present (text, else "global"); only without it, its `zone`.
std::string cluster_region(const json::Value& cluster) {
  if (member(&cluster, "location")) return text_or(&cluster, "location", "global");
  return text_or(&cluster, "zone", "global");
}

// Clusters in answer order, then their pools in answer order. The zones the list names in
// `missingZones` did not answer: the clusters there are unknown, not absent, and come back
// unjudged.
template <class Visit>
std::vector<Unjudged> walk_pools(const GcpScanner& scanner, Visit&& visit) {
  std::string token = scanner.get_token();
  json::Value answer =
      json::parse(scanner.get(token, scanner.settings().container_base_url + "/v1/projects/" +
                                         net::percent_encode(scanner.key().project_id) + "/locations/-/clusters"));
  std::vector<Unjudged> missing;
  if (const json::Value* zones = member(&answer, "missingZones"); zones && zones->is_array())
    for (const auto& zone : *zones)
      if (zone.is_string())
        missing.push_back(
            {std::nullopt, "the zone did not answer the cluster list", zone.get<std::string>() + " clusters"});
  const json::Value* clusters = member(&answer, "clusters");
  if (!clusters || !clusters->is_array()) return missing;
  for (const auto& cluster : *clusters) {
    const json::Value* pools = member(&cluster, "nodePools");
    if (!pools || !pools->is_array()) continue;
    std::string name = text_or(&cluster, "name", "unknown-cluster");
    std::string region = cluster_region(cluster);
    for (const auto& pool : *pools) visit(PoolRef{name, region, pool});
  }
  return missing;
}

std::string machine_type(const json::Value& pool) { return text_or(member(&pool, "config"), "machineType", "unknown"); }
bool autoscaling_on(const json::Value& pool) { return k8s::is_true(member(&pool, "autoscaling"), "enabled"); }
std::int64_t min_nodes(const json::Value& pool) {
  return whole_number(member(&pool, "autoscaling"), "minNodeCount").value_or(0);
}

}  // namespace

double machine_monthly_cost(std::string_view type) {
  if (type.size() < 3) return 70.0;
  if (type.starts_with("e2-")) return 45.0;
  if (type.starts_with("n2-") || (type.size() >= 4 && type.starts_with("n2d-"))) return 95.0;
  if (type.starts_with("c2-") || type.starts_with("c3-")) return 130.0;
  return 70.0;
}

bool gke_machine_is_large(std::string_view type) {
  return type.size() >= 3 &&
         (type.starts_with("n2-") || type.starts_with("n2d-") || type.starts_with("c2-") || type.starts_with("c3-"));
}

CheckResult GcpScanner::scan_gke_node_pools() const {
  CheckResult out;
  out.unjudged = walk_pools(*this, [&](const PoolRef& ref) {
    const json::Value& pool = ref.pool;
    std::int64_t nodes = whole_number(&pool, "initialNodeCount").value_or(0);
    if (nodes < 1 || autoscaling_on(pool)) return;
    std::int64_t disk = whole_number(member(&pool, "config"), "diskSizeGb").value_or(0);
    std::string name = text_or(&pool, "name", "unknown-pool");
    std::string machine = machine_type(pool);
    out.found.push_back(finding(ref.cluster + "/" + name, ref.region, "K8s Node Pool (GKE)",
                                "GKE pool '" + name + "' in cluster '" + ref.cluster + "' has " +
                                    std::to_string(nodes) + " baseline node(s), machine '" + machine +
                                    "', autoscaling disabled. Review min-size and rightsize policy.",
                                static_cast<double>(nodes) * 18.0 + static_cast<double>(disk) * 0.05));
  });
  return out;
}

CheckResult GcpScanner::scan_gke_nodepool_floor_risk() const {
  CheckResult out;
  out.unjudged = walk_pools(*this, [&](const PoolRef& ref) {
    const json::Value& pool = ref.pool;
    std::int64_t nodes = whole_number(&pool, "initialNodeCount").value_or(0);
    std::int64_t min = min_nodes(pool);
    bool autoscaling = autoscaling_on(pool);
    if (autoscaling ? min < 2 : nodes < 3) return;
    std::int64_t floor = autoscaling ? min : nodes;
    std::string name = text_or(&pool, "name", "nodepool");
    out.found.push_back(finding(ref.cluster + "/" + name, ref.region, "K8s NodeFloor Risk (GKE)",
                                "GKE node pool '" + name + "' in '" + ref.cluster + "' has baseline floor " +
                                    std::to_string(nodes) + " (autoscaling=" + bool_text(autoscaling) +
                                    ", minNodeCount=" + std::to_string(min) + "). Review baseline cost floor.",
                                static_cast<double>(floor) * machine_monthly_cost(machine_type(pool)) * 0.25));
  });
  return out;
}

CheckResult GcpScanner::scan_gke_orphan_pv_disks() const {
  CheckResult out;
  GcpJudge judge{*this, out.unjudged};
  auto unreachable =
      for_each_aggregated(*this, "/aggregated/disks", "disks", [&](const std::string& scope, const json::Value& disk) {
        add_judged(out, judge_disk(judge, scope, disk, DiskRule::kubernetes_leftover));
      });
  out.unjudged.insert(out.unjudged.end(), unreachable.begin(), unreachable.end());
  return out;
}

CheckResult GcpScanner::scan_gke_missing_owner_labels() const {
  CheckResult out;
  out.unjudged = walk_pools(*this, [&](const PoolRef& ref) {
    const json::Value& pool = ref.pool;
    if (k8s::has_owner_like_key(member(member(&pool, "config"), "labels"))) return;
    std::int64_t nodes = std::max<std::int64_t>(whole_number(&pool, "initialNodeCount").value_or(1), 1);
    std::string name = text_or(&pool, "name", "nodepool");
    out.found.push_back(finding(ref.cluster + "/" + name, ref.region, "K8s Ownership Gap (GKE)",
                                "GKE node pool '" + name + "' in '" + ref.cluster +
                                    "' has no owner/team/cost label. Add labels to enable team chargeback.",
                                machine_monthly_cost(machine_type(pool)) * static_cast<double>(nodes) * 0.1));
  });
  return out;
}

CheckResult GcpScanner::scan_gke_orphan_ips() const {
  CheckResult out;
  GcpJudge judge{*this, out.unjudged};
  auto unreachable = for_each_aggregated(*this, "/aggregated/addresses", "addresses",
                                         [&](const std::string& scope, const json::Value& address) {
                                           add_judged(out, judge_address(judge, scope, address, true));
                                         });
  out.unjudged.insert(out.unjudged.end(), unreachable.begin(), unreachable.end());
  return out;
}

CheckResult GcpScanner::scan_gke_requests_limits_drift_proxy() const {
  CheckResult out;
  out.unjudged = walk_pools(*this, [&](const PoolRef& ref) {
    const json::Value& pool = ref.pool;
    std::int64_t nodes = whole_number(&pool, "initialNodeCount").value_or(1);
    std::int64_t min = min_nodes(pool);
    std::int64_t max =
        whole_number(member(&pool, "autoscaling"), "maxNodeCount").value_or(std::max<std::int64_t>(nodes, 1));
    std::int64_t floor = std::max<std::int64_t>(autoscaling_on(pool) ? min : nodes, 1);
    std::int64_t span = max - floor;
    std::string machine = machine_type(pool);
    if (!gke_machine_is_large(machine) || floor < 2 || span > 2) return;
    std::string name = text_or(&pool, "name", "nodepool");
    out.found.push_back(finding(ref.cluster + "/" + name, ref.region, "K8s Requests/Limits Drift Proxy (GKE)",
                                "Node pool '" + name + "' in '" + ref.cluster + "' keeps floor " +
                                    std::to_string(floor) + " on machine '" + machine + "' with narrow scale span " +
                                    std::to_string(std::max<std::int64_t>(span, 0)) +
                                    ". Review pod requests/limits and autoscaling headroom.",
                                machine_monthly_cost(machine) * static_cast<double>(floor) * 0.2));
  });
  return out;
}

std::vector<WastedResource> GcpScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::gcp
