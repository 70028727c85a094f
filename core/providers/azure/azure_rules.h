#pragma once
// The scan rules of Azure, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/azure.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::azure {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"azure_vm_idle", "Idle Virtual Machines", "Check for stopped or low-usage VMs.", "{\"cpu_threshold\": 5.0}"},
    {"azure_disk_unused", "Unattached Managed Disks", "Find disks with 'Unattached' status."},
    {"azure_ip_unused", "Unused Public IPs", "Identify Public IP addresses not associated with any resource."},
    {"azure_nic_orphan", "Orphaned NICs", "Find Network Interfaces not attached to any VM."},
    {"azure_sql_idle", "Idle SQL Databases", "Check for SQL Databases with low DTU usage."},
    {"azure_snapshot_old", "Old Snapshots", "Find stale snapshots for cleanup."},
    {"azure_plan_idle", "Idle App Service Plans", "Detect underutilized App Service Plans."},
    {"azure_blob_no_lifecycle", "Blob Containers without Lifecycle", "Detect Blob containers/storage accounts missing lifecycle policies."},
    {"azure_aks_nodepool_review", "AKS Node Pool Baseline Review", "Detect AKS node pools with high baseline or scaling floor for rightsizing review."},
    {"azure_aks_nodepool_floor_risk", "AKS Node Pool Floor Risk", "Detect AKS node pools where autoscaling min floor or fixed node count is likely overbuilt."},
    {"azure_aks_orphan_pv", "AKS Orphan PV Disks", "Detect unattached AKS/Kubernetes-like managed disks for PV/PVC cleanup review."},
    {"azure_aks_orphan_ip", "AKS Orphan Public IPs", "Detect unattached AKS/Kubernetes-like Public IPs likely left by stale Service LoadBalancer lifecycle."},
    {"azure_aks_owner_gap", "AKS Ownership Tag Gaps", "Detect AKS node pools without owner/team/cost tags, blocking team chargeback and accountability."},
    {"azure_aks_requests_limits_drift", "AKS Requests/Limits Drift Proxy", "Detect AKS node pools with large VM classes and narrow autoscaling span as a proxy for requests/limits imbalance."},
};
// clang-format on

}  // namespace veydrin::azure
