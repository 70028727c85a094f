#pragma once
// Findings from one cluster snapshot: over-provisioned large nodes, orphaned persistent volumes,
// workloads short of ready replicas and load-balancer services that seem to serve nothing. All
// prices are constants; the result lists node, volume, workload and service findings in that
// order, each group in input order. `now` (Unix seconds) dates the volumes' phases.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/k8s/snapshots.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"

namespace veydrin::k8s {

// What names volumes from outside them, by volume name: the claims of the cluster
// (PersistentVolumeClaim spec.volumeName, or the claim a volume's claimRef names) and its
// VolumeAttachments (spec.source.persistentVolumeName). `failure` when they could not be read.
struct K8sVolumeUsers {
  std::map<std::string, std::string> by_volume;  // volume name: "claim shop/data", "attachment csi-1 on node-a"
  std::optional<std::string> failure;
};
K8sVolumeUsers volume_users(const std::vector<K8sPersistentVolumeSnapshot>& volumes,
                            const std::vector<K8sPersistentVolumeClaimSnapshot>& claims,
                            const std::vector<K8sVolumeAttachmentSnapshot>& attachments);

std::vector<WastedResource> analyze_k8s_snapshot(std::string_view cluster, const std::vector<K8sNodeSnapshot>& nodes,
                                                 const std::vector<K8sPersistentVolumeSnapshot>& volumes,
                                                 const std::vector<K8sWorkloadSnapshot>& workloads,
                                                 const std::vector<K8sServiceSnapshot>& services, std::int64_t now,
                                                 const K8sVolumeUsers& users = {});

// The same findings, and the nodes and volumes whose figures could not be read where a rule
// needs them, unjudged ("node '{name}' allocatable", "node '{name}' requests", "pv '{name}'
// capacity", "pv '{name}' claims and attachments") rather than idle or clean.
// `read_volume_users` is called only when a volume would get DELETE advice, to read what names
// it; none given: nothing does.
CheckResult judge_k8s_snapshot(std::string_view cluster, const std::vector<K8sNodeSnapshot>& nodes,
                               const std::vector<K8sPersistentVolumeSnapshot>& volumes,
                               const std::vector<K8sWorkloadSnapshot>& workloads,
                               const std::vector<K8sServiceSnapshot>& services, std::int64_t now,
                               const std::function<K8sVolumeUsers()>& read_volume_users = {});

// A node whose allocatable or requested figures are unknown, or that is cordoned or NotReady,
// makes no finding.
std::vector<WastedResource> analyze_k8s_nodes(std::string_view cluster, const std::vector<K8sNodeSnapshot>& nodes);
// A volume nothing can claim any more gets DELETE: Failed (its reclaim failed), or Available,
// reserved for no claim, and so since before the look-back (lastPhaseTransitionTime). One that
// may still hold a claimant's data gets REVIEW: Released and kept (Retain keeps the data for
// manual reclamation), or Available in a cluster that dates no phase, and so does one that would
// get DELETE but that a claim or a VolumeAttachment names (`users`). A Released volume whose
// Delete or Recycle policy is reclaiming it, one being deleted, and one that became Available
// within the look-back make no finding; one that would get DELETE while `users` could not be
// read makes none either (judge_k8s_snapshot records it).
std::vector<WastedResource> analyze_k8s_persistent_volumes(std::string_view cluster,
                                                           const std::vector<K8sPersistentVolumeSnapshot>& volumes,
                                                           std::int64_t now, const K8sVolumeUsers& users = {});

// How long a volume stays Available, unclaimed, before it reads as left over.
inline constexpr std::int64_t kVolumeLookBackSeconds = 7 * 86'400;
std::vector<WastedResource> analyze_k8s_workloads(std::string_view cluster,
                                                  const std::vector<K8sWorkloadSnapshot>& workloads);
std::vector<WastedResource> analyze_k8s_services(std::string_view cluster,
                                                 const std::vector<K8sServiceSnapshot>& services);

// US dollars per month by the machine type's size words; 80 when unknown.
double estimate_k8s_node_monthly_cost(const std::optional<std::string>& instance_type);
// Requested over allocatable CPU, 0 to 1.
double node_request_utilization_ratio(const K8sNodeSnapshot& node);

}  // namespace veydrin::k8s
