#pragma once
// The cleanup operations of Azure findings, one per kind, named by the check rows
// (azure_check_table.h). Each finds the one resource the finding names in the scanner's
// subscription (its collection listed, matched by name and region, or by id), judges it again as
// its check does (azure_judgements.h, with the look-back's metrics), and deletes it only when
// that still gives DELETE; otherwise it is left with the reason. A resource no longer listed is
// left "no longer found"; a name that matches several resources throws before anything is
// deleted, as does a refusal of Azure.
#include "core/model/wasted_resource.h"
#include "core/providers/azure/azure_scanner.h"
#include "core/providers/check_table.h"

namespace veydrin::azure {

CleanupResult clean_managed_disk(const AzureScanner& scanner, const WastedResource& finding);
CleanupResult clean_aks_orphan_disk(const AzureScanner& scanner, const WastedResource& finding);
CleanupResult clean_snapshot(const AzureScanner& scanner, const WastedResource& finding);
// Before the delete, every deleteOption of the machine's OS disk, data disks, network interfaces
// and public IP configurations that says "Delete" is set to "Detach" (one PATCH of the machine,
// waited for): the delete takes the machine alone. A machine whose update is refused is left.
CleanupResult clean_virtual_machine(const AzureScanner& scanner, const WastedResource& finding);
CleanupResult clean_public_ip(const AzureScanner& scanner, const WastedResource& finding);
CleanupResult clean_aks_orphan_ip(const AzureScanner& scanner, const WastedResource& finding);
CleanupResult clean_network_interface(const AzureScanner& scanner, const WastedResource& finding);
CleanupResult clean_app_service_plan(const AzureScanner& scanner, const WastedResource& finding);
CleanupResult clean_storage_account(const AzureScanner& scanner, const WastedResource& finding);
CleanupResult clean_sql_database(const AzureScanner& scanner, const WastedResource& finding);

inline constexpr CleanupOperation<AzureScanner> kManagedDiskCleanup{"Managed Disk", &clean_managed_disk};
inline constexpr CleanupOperation<AzureScanner> kOrphanPvDiskCleanup{"K8s Orphan PV (AKS)", &clean_aks_orphan_disk};
inline constexpr CleanupOperation<AzureScanner> kSnapshotCleanup{"Snapshot", &clean_snapshot};
inline constexpr CleanupOperation<AzureScanner> kVirtualMachineCleanup{"Virtual Machine", &clean_virtual_machine};
inline constexpr CleanupOperation<AzureScanner> kPublicIpCleanup{"Public IP", &clean_public_ip};
inline constexpr CleanupOperation<AzureScanner> kOrphanPublicIpCleanup{"K8s Orphan IP (AKS)", &clean_aks_orphan_ip};
inline constexpr CleanupOperation<AzureScanner> kNetworkInterfaceCleanup{"Network Interface", &clean_network_interface};
inline constexpr CleanupOperation<AzureScanner> kAppServicePlanCleanup{"App Service Plan", &clean_app_service_plan};
inline constexpr CleanupOperation<AzureScanner> kStorageAccountCleanup{"Storage Account", &clean_storage_account};
inline constexpr CleanupOperation<AzureScanner> kSqlDatabaseCleanup{"SQL Database", &clean_sql_database};

}  // namespace veydrin::azure
