#pragma once
// The scan rules of Google Cloud, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/gcp.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::gcp {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"gcp_vm_idle", "Idle VM Recommendations", "Retrieve Google's native idle VM recommendations."},
    {"gcp_disk_orphan", "Orphaned Persistent Disks", "Find disks not attached to any instance."},
    {"gcp_ip_unused", "Unused External IPs", "Identify static IPs not bound to a resource."},
    {"gcp_snapshot_old", "Old Snapshots", "Find stale GCP snapshots for cleanup."},
    {"gcp_storage_no_lifecycle", "Cloud Storage without Lifecycle", "Detect Cloud Storage buckets missing lifecycle policies."},
    {"gcp_gke_nodepool_review", "GKE Node Pool Baseline Review", "Detect GKE node pools with fixed baseline capacity and disabled autoscaling."},
    {"gcp_gke_nodepool_floor_risk", "GKE Node Pool Floor Risk", "Detect GKE node pools with high baseline floor in fixed or autoscaling mode."},
    {"gcp_gke_orphan_pv", "GKE Orphan PV Disks", "Detect unattached Kubernetes-labeled persistent disks likely left from stale PV/PVC lifecycle."},
    {"gcp_gke_orphan_ip", "GKE Orphan External IPs", "Detect reserved unattached external IPs with Kubernetes/GKE labels from stale service lifecycles."},
    {"gcp_gke_owner_gap", "GKE Ownership Label Gaps", "Detect GKE node pools without owner/team/cost labels, blocking namespace/team chargeback."},
    {"gcp_gke_requests_limits_drift", "GKE Requests/Limits Drift Proxy", "Detect GKE node pools with large machine classes and narrow autoscaling span as a proxy for requests/limits imbalance."},
};
// clang-format on

}  // namespace veydrin::gcp
