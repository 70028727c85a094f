#pragma once
// Google Cloud's checks in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, what its step
// announces, and what a confirmed cleanup does with its findings. The idle machines' step
// reports per location on its own (app/providers/gcp.cpp); the whole scan runs the row's check,
// which keeps the findings of every location that answered.
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "core/providers/check_table.h"
#include "core/providers/gcp/gcp_cleanups.h"
#include "core/providers/gcp/gcp_scanner.h"

namespace veydrin::gcp {

// The idle-machine recommendations of every location; a refused location adds nothing of its
// own and is unjudged.
inline CheckResult idle_vms_of_every_location(const GcpScanner& scanner) {
  CheckResult out;
  for (const std::string& location : scanner.list_idle_vm_recommendation_zones()) {
    try {
      auto found = scanner.scan_idle_vm_recommendations(location);
      out.found.insert(out.found.end(), std::make_move_iterator(found.found.begin()),
                       std::make_move_iterator(found.found.end()));
      out.unjudged.insert(out.unjudged.end(), found.unjudged.begin(), found.unjudged.end());
    } catch (const std::exception& e) {
      out.unjudged.push_back({std::nullopt, e.what(), location + " recommendations"});
    }
  }
  return out;
}

// clang-format off
inline constexpr CheckRow<GcpScanner> kChecks[] = {
    {{"gcp_vm_idle", "Idle VM Recommendations", "Retrieve Google's native idle VM recommendations."},
     idle_vms_of_every_location, 5, 3, {"GCP {}: Analyzing Idle VMs...", true}, kNoDeleteAdvice},
    {{"gcp_disk_orphan", "Orphaned Persistent Disks", "Find disks not attached to any instance."},
     [](const GcpScanner& s) { return s.scan_disks(); }, 1, 1,
     {"GCP {}: Scanning Disks...", true, "disk", "compute/disks:list"}, kPersistentDiskCleanup},
    {{"gcp_ip_unused", "Unused External IPs", "Identify static IPs not bound to a resource."},
     [](const GcpScanner& s) { return s.scan_addresses(); }, 2, 2,
     {"GCP {}: Scanning External IPs...", true, "ip", "compute/addresses:list"}, kExternalIpCleanup},
    {{"gcp_snapshot_old", "Old Snapshots", "Find stale GCP snapshots for cleanup."},
     [](const GcpScanner& s) { return s.scan_snapshots(); }, 3, 4,
     {"GCP {}: Checking Snapshots...", true, "snapshot_old", "compute/snapshots:list"}, kNoCleanupOperation},
    {{"gcp_storage_no_lifecycle", "Cloud Storage without Lifecycle", "Detect Cloud Storage buckets missing lifecycle policies."},
     [](const GcpScanner& s) { return s.scan_storage_buckets(); }, 4, 5,
     {"GCP {}: Checking Storage Lifecycle...", true, "storage_lifecycle", "storage/buckets:list"}, kNoCleanupOperation},
    {{"gcp_gke_nodepool_review", "GKE Node Pool Baseline Review", "Detect GKE node pools with fixed baseline capacity and disabled autoscaling."},
     [](const GcpScanner& s) { return s.scan_gke_node_pools(); }, 6, 6,
     {"GCP {}: Reviewing GKE Node Pools...", true, "gke_nodepool", "container/clusters:list"}, kNoDeleteAdvice},
    {{"gcp_gke_nodepool_floor_risk", "GKE Node Pool Floor Risk", "Detect GKE node pools with high baseline floor in fixed or autoscaling mode."},
     [](const GcpScanner& s) { return s.scan_gke_nodepool_floor_risk(); }, 7, 7,
     {"GCP {}: Reviewing GKE NodePool Floor Risk...", true, "gke_nodepool_floor", "container/clusters:list"},
     kNoDeleteAdvice},
    {{"gcp_gke_orphan_pv", "GKE Orphan PV Disks", "Detect unattached Kubernetes-labeled persistent disks likely left from stale PV/PVC lifecycle."},
     [](const GcpScanner& s) { return s.scan_gke_orphan_pv_disks(); }, 8, 8,
     {"GCP {}: Scanning GKE Orphan PV Disks...", true, "gke_orphan_pv", "compute/disks:list"}, kNoCleanupOperation},
    {{"gcp_gke_orphan_ip", "GKE Orphan External IPs", "Detect reserved unattached external IPs with Kubernetes/GKE labels from stale service lifecycles."},
     [](const GcpScanner& s) { return s.scan_gke_orphan_ips(); }, 10, 9,
     {"GCP {}: Scanning GKE Orphan External IPs...", true, "gke_orphan_ip", "compute/addresses:list"},
     kNoCleanupOperation},
    {{"gcp_gke_owner_gap", "GKE Ownership Label Gaps", "Detect GKE node pools without owner/team/cost labels, blocking namespace/team chargeback."},
     [](const GcpScanner& s) { return s.scan_gke_missing_owner_labels(); }, 9, 10,
     {"GCP {}: Auditing GKE Ownership Labels...", true, "gke_owner_gap", "container/clusters:list"}, kNoDeleteAdvice},
    {{"gcp_gke_requests_limits_drift", "GKE Requests/Limits Drift Proxy", "Detect GKE node pools with large machine classes and narrow autoscaling span as a proxy for requests/limits imbalance."},
     [](const GcpScanner& s) { return s.scan_gke_requests_limits_drift_proxy(); }, 11, 11,
     {"GCP {}: Detecting GKE Requests/Limits Drift...", true, "gke_req_limit_drift", "container/clusters:list"},
     kNoDeleteAdvice},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Google Cloud.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::gcp
