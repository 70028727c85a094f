#pragma once
// The checks of Azure in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept, and the cleanup operation of its findings.
#include "core/providers/azure/azure_cleanups.h"
#include "core/providers/azure/azure_scanner.h"
#include "core/providers/check_table.h"

namespace veydrin::azure {

// clang-format off
inline constexpr CheckRow<AzureScanner> kChecks[] = {
    {{"azure_vm_idle", "Idle Virtual Machines", "Check for stopped or low-usage VMs.", "{\"cpu_threshold\": 5.0}"},
     [](const AzureScanner& s) { return s.scan_idle_vms(); }, 6, 5,
     {"Azure {}: Finding Idle VMs...", true, "vm_idle", "compute/virtualMachines:list+metrics"},
     kVirtualMachineCleanup},
    {{"azure_disk_unused", "Unattached Managed Disks", "Find disks with 'Unattached' status."},
     [](const AzureScanner& s) { return s.scan_disks(); }, 1, 1,
     {"Azure {}: Scanning Disks...", true, "disk", "compute/disks:list"}, kManagedDiskCleanup},
    {{"azure_ip_unused", "Unused Public IPs", "Identify Public IP addresses not associated with any resource."},
     [](const AzureScanner& s) { return s.scan_public_ips(); }, 2, 2,
     {"Azure {}: Scanning Public IPs...", true, "ip", "network/publicIPAddresses:list"}, kPublicIpCleanup},
    {{"azure_nic_orphan", "Orphaned NICs", "Find Network Interfaces not attached to any VM."},
     [](const AzureScanner& s) { return s.scan_nics(); }, 4, 4,
     {"Azure {}: Checking NICs...", true, "nic", "network/networkInterfaces:list"}, kNetworkInterfaceCleanup},
    {{"azure_sql_idle", "Idle SQL Databases", "Check for SQL Databases with low DTU usage."},
     [](const AzureScanner& s) { return s.scan_idle_sql(); }, 5, 6,
     {"Azure {}: Checking SQL Databases...", true, "sql_idle", "sql/servers/databases:list+metrics"},
     kSqlDatabaseCleanup},
    {{"azure_snapshot_old", "Old Snapshots", "Find stale snapshots for cleanup."},
     [](const AzureScanner& s) { return s.scan_snapshots(); }, 8, 7,
     {"Azure {}: Scanning Snapshots...", true, "snapshot_old", "compute/snapshots:list"}, kSnapshotCleanup},
    {{"azure_plan_idle", "Idle App Service Plans", "Detect underutilized App Service Plans."},
     [](const AzureScanner& s) { return s.scan_app_service_plans(); }, 3, 3,
     {"Azure {}: Analyzing Service Plans...", true, "asp", "web/serverfarms:list"}, kAppServicePlanCleanup},
    {{"azure_blob_no_lifecycle", "Blob Containers without Lifecycle", "Detect Blob containers/storage accounts missing lifecycle policies."},
     [](const AzureScanner& s) { return s.scan_storage_containers(); }, 7, 8,
     {"Azure {}: Checking Blob Lifecycle...", true, "blob_lifecycle", "storage/storageAccounts:list+blobServices"},
     kStorageAccountCleanup},
    {{"azure_aks_nodepool_review", "AKS Node Pool Baseline Review", "Detect AKS node pools with high baseline or scaling floor for rightsizing review."},
     [](const AzureScanner& s) { return s.scan_aks_node_pools(); }, 9, 9,
     {"Azure {}: Reviewing AKS Node Pools...", true, "aks_nodepool", "containerservice/managedClusters:list"},
     kNoDeleteAdvice},
    {{"azure_aks_nodepool_floor_risk", "AKS Node Pool Floor Risk", "Detect AKS node pools where autoscaling min floor or fixed node count is likely overbuilt."},
     [](const AzureScanner& s) { return s.scan_aks_nodepool_floor_risk(); }, 10, 10,
     {"Azure {}: Reviewing AKS NodePool Floor Risk...", true, "aks_nodepool_floor", "containerservice/managedClusters:list"},
     kNoDeleteAdvice},
    {{"azure_aks_orphan_pv", "AKS Orphan PV Disks", "Detect unattached AKS/Kubernetes-like managed disks for PV/PVC cleanup review."},
     [](const AzureScanner& s) { return s.scan_aks_orphan_pv_disks(); }, 11, 11,
     {"Azure {}: Scanning AKS Orphan PV Disks...", true, "aks_orphan_pv", "compute/disks:list"}, kOrphanPvDiskCleanup},
    {{"azure_aks_orphan_ip", "AKS Orphan Public IPs", "Detect unattached AKS/Kubernetes-like Public IPs likely left by stale Service LoadBalancer lifecycle."},
     [](const AzureScanner& s) { return s.scan_aks_orphan_public_ips(); }, 12, 12,
     {"Azure {}: Scanning AKS Orphan Public IPs...", true, "aks_orphan_ip", "network/publicIPAddresses:list"},
     kOrphanPublicIpCleanup},
    {{"azure_aks_owner_gap", "AKS Ownership Tag Gaps", "Detect AKS node pools without owner/team/cost tags, blocking team chargeback and accountability."},
     [](const AzureScanner& s) { return s.scan_aks_missing_owner_tags(); }, 13, 13,
     {"Azure {}: Auditing AKS Ownership Tags...", true, "aks_owner_gap", "containerservice/managedClusters:list"},
     kNoDeleteAdvice},
    {{"azure_aks_requests_limits_drift", "AKS Requests/Limits Drift Proxy", "Detect AKS node pools with large VM classes and narrow autoscaling span as a proxy for requests/limits imbalance."},
     [](const AzureScanner& s) { return s.scan_aks_requests_limits_drift_proxy(); }, 14, 14,
     {"Azure {}: Detecting AKS Requests/Limits Drift...", true, "aks_req_limit_drift", "containerservice/managedClusters:list"},
     kNoDeleteAdvice},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));
static_assert(cleanup_kinds_are_distinct(kChecks));

// The rules the catalogue seeds for Azure.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::azure
