#pragma once
// The cleanup operations of Azure findings, one per kind, named by the check rows
// (azure_check_table.h): each deletes the one resource of its collection that the finding names
// (AzureScanner::delete_finding).
#include "core/providers/azure/azure_scanner.h"
#include "core/providers/check_table.h"

namespace veydrin::azure {

inline constexpr AzureCollection kDisks{"/providers/Microsoft.Compute/disks", "2023-04-02"};
inline constexpr AzureCollection kSnapshots{"/providers/Microsoft.Compute/snapshots", "2023-04-02"};
inline constexpr AzureCollection kVirtualMachines{"/providers/Microsoft.Compute/virtualMachines", "2023-03-01"};
inline constexpr AzureCollection kPublicIps{"/providers/Microsoft.Network/publicIPAddresses", "2023-04-01"};
inline constexpr AzureCollection kNetworkInterfaces{"/providers/Microsoft.Network/networkInterfaces", "2023-04-01",
                                                    true};
inline constexpr AzureCollection kServerFarms{"/providers/Microsoft.Web/serverfarms", "2022-03-01"};
inline constexpr AzureCollection kStorageAccounts{"/providers/Microsoft.Storage/storageAccounts", "2023-01-01"};
inline constexpr AzureCollection kSqlDatabases{"", "2021-11-01"};

template <const AzureCollection& Collection>
CleanupResult delete_from(const AzureScanner& scanner, const WastedResource& finding) {
  scanner.delete_finding(finding, Collection);
  return {.cleaned = true};
}

inline constexpr CleanupOperation<AzureScanner> kManagedDiskCleanup{"Managed Disk", &delete_from<kDisks>};
inline constexpr CleanupOperation<AzureScanner> kOrphanPvDiskCleanup{"K8s Orphan PV (AKS)", &delete_from<kDisks>};
inline constexpr CleanupOperation<AzureScanner> kSnapshotCleanup{"Snapshot", &delete_from<kSnapshots>};
inline constexpr CleanupOperation<AzureScanner> kVirtualMachineCleanup{"Virtual Machine",
                                                                       &delete_from<kVirtualMachines>};
inline constexpr CleanupOperation<AzureScanner> kPublicIpCleanup{"Public IP", &delete_from<kPublicIps>};
inline constexpr CleanupOperation<AzureScanner> kOrphanPublicIpCleanup{"K8s Orphan IP (AKS)",
                                                                       &delete_from<kPublicIps>};
inline constexpr CleanupOperation<AzureScanner> kNetworkInterfaceCleanup{"Network Interface",
                                                                         &delete_from<kNetworkInterfaces>};
inline constexpr CleanupOperation<AzureScanner> kAppServicePlanCleanup{"App Service Plan", &delete_from<kServerFarms>};
inline constexpr CleanupOperation<AzureScanner> kStorageAccountCleanup{"Storage Account",
                                                                       &delete_from<kStorageAccounts>};
inline constexpr CleanupOperation<AzureScanner> kSqlDatabaseCleanup{"SQL Database", &delete_from<kSqlDatabases>};

}  // namespace veydrin::azure
