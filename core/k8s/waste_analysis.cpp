#include "core/k8s/waste_analysis.h"

#include <algorithm>
#include <limits>

#include "core/json/number_format.h"
#include "core/net/timestamp.h"
#include "core/text/utf8.h"

namespace veydrin::k8s {

namespace {

WastedResource finding(std::string id, std::string region, std::string resource_type, std::string details, double cost,
                       std::string action) {
  return WastedResource{std::move(id),      "kubernetes", std::move(region), std::move(resource_type),
                        std::move(details), cost,         std::move(action)};
}

std::string owner_text(const std::optional<std::string>& owner_hint) {
  return owner_hint ? " owned by '" + *owner_hint + "'" : std::string();
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {  // both at least 0
  if (a != 0 && b > std::numeric_limits<std::int64_t>::max() / a) return std::numeric_limits<std::int64_t>::max();
  return a * b;
}

// The advice for a volume, or nullopt when it makes no finding (see the header).
std::optional<std::string> volume_advice(const K8sPersistentVolumeSnapshot& volume, std::int64_t now) {
  if (volume.deleting) return std::nullopt;
  const auto phase = text::to_lower_ascii(volume.phase);
  if (phase == "failed") return "DELETE";
  if (phase == "released") {
    const bool retained = !volume.reclaim_policy || *volume.reclaim_policy == "Retain";
    return retained ? std::optional<std::string>("REVIEW") : std::nullopt;
  }
  if (phase != "available" || volume.claim_name) return std::nullopt;
  const auto since =
      volume.last_phase_transition_time ? net::parse_rfc3339(*volume.last_phase_transition_time) : std::nullopt;
  if (!since) return "REVIEW";
  if (*since > now - kVolumeLookBackSeconds) return std::nullopt;
  return "DELETE";
}

}  // namespace

K8sVolumeUsers volume_users(const std::vector<K8sPersistentVolumeSnapshot>& volumes,
                            const std::vector<K8sPersistentVolumeClaimSnapshot>& claims,
                            const std::vector<K8sVolumeAttachmentSnapshot>& attachments) {
  K8sVolumeUsers users;
  for (const auto& attachment : attachments)
    if (attachment.persistent_volume_name)
      users.by_volume.emplace(*attachment.persistent_volume_name,
                              "attachment " + attachment.name + " on node " + attachment.node_name);
  std::map<std::string, std::string> volume_of_claim;  // "namespace/name" of the claim its claimRef names
  for (const auto& volume : volumes)
    if (volume.claim_name)
      volume_of_claim.emplace(volume.claim_namespace.value_or("default") + "/" + *volume.claim_name, volume.name);
  for (const auto& claim : claims) {
    const std::string claim_id = claim.namespace_ + "/" + claim.name;
    if (claim.volume_name) users.by_volume.emplace(*claim.volume_name, "claim " + claim_id);
    if (auto named = volume_of_claim.find(claim_id); named != volume_of_claim.end())
      users.by_volume.emplace(named->second, "claim " + claim_id);
  }
  return users;
}

double node_request_utilization_ratio(const K8sNodeSnapshot& node) {
  if (node.allocatable_cpu_millicores < 1) return 0;
  const double ratio = static_cast<double>(std::max<std::int64_t>(node.requested_cpu_millicores, 0)) /
                       static_cast<double>(node.allocatable_cpu_millicores);
  return std::min(ratio, 1.0);
}

double estimate_k8s_node_monthly_cost(const std::optional<std::string>& instance_type) {
  if (!instance_type) return 80.0;
  const auto type = text::to_lower_ascii(*instance_type);
  if (contains(type, "4xlarge") || contains(type, "n2-standard-16")) return 520.0;
  if (contains(type, "2xlarge") || contains(type, "n2-standard-8")) return 260.0;
  if (contains(type, "xlarge") || contains(type, "n2-standard-4")) return 130.0;
  if (contains(type, "large") || contains(type, "n2-standard-2")) return 70.0;
  return 80.0;
}

std::vector<WastedResource> analyze_k8s_nodes(std::string_view cluster, const std::vector<K8sNodeSnapshot>& nodes) {
  std::vector<WastedResource> out;
  for (const auto& node : nodes) {
    if (!node.in_service) continue;                                 // cordoned or NotReady: between states
    if (!node.allocatable_known || !node.requests_known) continue;  // unknown, not idle
    const double ratio = node_request_utilization_ratio(node);
    const bool large_baseline = node.allocatable_cpu_millicores >= 4000 || node.allocatable_memory_mib >= 16384;
    if (!large_baseline) {
      if (!node.instance_type) continue;
      const auto type = text::to_lower_ascii(*node.instance_type);
      if (!contains(type, "xlarge") && !contains(type, "standard-8") && !contains(type, "standard-16")) continue;
    }
    if (ratio > 0.35) continue;
    out.push_back(finding(std::string(cluster) + "/" + node.name, "cluster", "K8s Node Rightsizing",
                          "K8s node '" + node.name + "' in cluster '" + std::string(cluster) + "' has " +
                              json::format_fixed(ratio * 100.0, 0) + "% requested CPU on a large allocatable baseline.",
                          estimate_k8s_node_monthly_cost(node.instance_type) * 0.45, "RIGHTSIZE"));
  }
  return out;
}

std::vector<WastedResource> analyze_k8s_persistent_volumes(std::string_view cluster,
                                                           const std::vector<K8sPersistentVolumeSnapshot>& volumes,
                                                           std::int64_t now, const K8sVolumeUsers& users) {
  std::vector<WastedResource> out;
  for (const auto& volume : volumes) {
    auto advice = volume_advice(volume, now);
    if (!advice || volume.capacity_gib < 1) continue;
    if (*advice == "DELETE") {
      if (users.failure) continue;  // unknown what names it: unjudged, never unused
      // A claim still bound to it or waiting for it, or a node it is attached to: for review.
      if (users.by_volume.contains(volume.name)) advice = "REVIEW";
    }
    out.push_back(finding(std::string(cluster) + "/pv/" + volume.name, "cluster", "K8s Orphan PV",
                          "PersistentVolume '" + volume.name + "' is '" + volume.phase + "' with " +
                              std::to_string(volume.capacity_gib) +
                              " GiB capacity. Validate retention, then delete or recycle backing storage.",
                          std::max(static_cast<double>(volume.capacity_gib) * 0.08, 1.0), *advice));
  }
  return out;
}

std::vector<WastedResource> analyze_k8s_workloads(std::string_view cluster,
                                                  const std::vector<K8sWorkloadSnapshot>& workloads) {
  std::vector<WastedResource> out;
  for (const auto& w : workloads) {
    if (w.replicas < 2 || w.ready_replicas >= w.replicas) continue;
    // replicas > ready, so the difference is positive; it only saturates when ready is far below 0.
    const auto difference = static_cast<std::uint64_t>(w.replicas) - static_cast<std::uint64_t>(w.ready_replicas);
    const std::int64_t missing = difference > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                                     ? std::numeric_limits<std::int64_t>::max()
                                     : static_cast<std::int64_t>(difference);
    const auto missing_cpu = saturating_mul(std::max<std::int64_t>(w.requested_cpu_millicores, 0), missing);
    const auto missing_memory = saturating_mul(std::max<std::int64_t>(w.requested_memory_mib, 0), missing);
    if (missing_cpu < 500 && missing_memory < 1024) continue;
    const double cost = std::max(
        static_cast<double>(missing_cpu) / 1000.0 * 18.0 + static_cast<double>(missing_memory) / 1024.0 * 6.0, 5.0);
    out.push_back(finding(std::string(cluster) + "/workload/" + w.namespace_ + "/" + w.kind + "/" + w.name,
                          w.namespace_, "K8s Workload Replica Drift",
                          w.kind + " '" + w.name + "' in namespace '" + w.namespace_ + "'" + owner_text(w.owner_hint) +
                              " declares " + std::to_string(w.replicas) + " replicas but only " +
                              std::to_string(w.ready_replicas) +
                              " are ready. Review failed rollout, stale HPA target, or over-reserved requests.",
                          cost, "INVESTIGATE"));
  }
  return out;
}

std::vector<WastedResource> analyze_k8s_services(std::string_view cluster,
                                                 const std::vector<K8sServiceSnapshot>& services) {
  std::vector<WastedResource> out;
  for (const auto& s : services) {
    if (!text::equals_ignore_ascii_case(s.service_type, "loadbalancer")) continue;
    if (s.selector_count != 0 && s.load_balancer_ingress_count != 0) continue;
    out.push_back(finding(std::string(cluster) + "/service/" + s.namespace_ + "/" + s.name, s.namespace_,
                          "K8s LoadBalancer Review",
                          "LoadBalancer service '" + s.name + "' in namespace '" + s.namespace_ + "'" +
                              owner_text(s.owner_hint) + " has " + std::to_string(s.selector_count) +
                              " selectors and " + std::to_string(s.load_balancer_ingress_count) +
                              " ingress records. Verify whether the cloud load balancer is still needed.",
                          18.0, "INVESTIGATE"));
  }
  return out;
}

CheckResult judge_k8s_snapshot(std::string_view cluster, const std::vector<K8sNodeSnapshot>& nodes,
                               const std::vector<K8sPersistentVolumeSnapshot>& volumes,
                               const std::vector<K8sWorkloadSnapshot>& workloads,
                               const std::vector<K8sServiceSnapshot>& services, std::int64_t now,
                               const std::function<K8sVolumeUsers()>& read_volume_users) {
  const bool any_delete = std::ranges::any_of(
      volumes, [&](const K8sPersistentVolumeSnapshot& v) { return volume_advice(v, now) == "DELETE"; });
  const K8sVolumeUsers users = any_delete && read_volume_users ? read_volume_users() : K8sVolumeUsers{};
  CheckResult out(analyze_k8s_snapshot(cluster, nodes, volumes, workloads, services, now, users));
  constexpr std::string_view unreadable = "not a readable quantity";
  for (const auto& node : nodes) {
    if (!node.in_service) continue;
    if (!node.allocatable_known)
      out.unjudged.push_back({1, "not given or " + std::string(unreadable), "node '" + node.name + "' allocatable"});
    else if (!node.requests_known)
      out.unjudged.push_back({1, "a pod's request is " + std::string(unreadable), "node '" + node.name + "' requests"});
  }
  for (const auto& volume : volumes) {
    const auto advice = volume_advice(volume, now);
    if (advice && !volume.capacity_known)
      out.unjudged.push_back({1, std::string(unreadable), "pv '" + volume.name + "' capacity"});
    else if (advice == "DELETE" && users.failure && volume.capacity_gib >= 1)
      out.unjudged.push_back({1, *users.failure, "pv '" + volume.name + "' claims and attachments"});
  }
  return out;
}

std::vector<WastedResource> analyze_k8s_snapshot(std::string_view cluster, const std::vector<K8sNodeSnapshot>& nodes,
                                                 const std::vector<K8sPersistentVolumeSnapshot>& volumes,
                                                 const std::vector<K8sWorkloadSnapshot>& workloads,
                                                 const std::vector<K8sServiceSnapshot>& services, std::int64_t now,
                                                 const K8sVolumeUsers& users) {
  auto out = analyze_k8s_nodes(cluster, nodes);
  for (auto&& group : {analyze_k8s_persistent_volumes(cluster, volumes, now, users),
                       analyze_k8s_workloads(cluster, workloads), analyze_k8s_services(cluster, services)}) {
    out.insert(out.end(), group.begin(), group.end());
  }
  return out;
}

}  // namespace veydrin::k8s
