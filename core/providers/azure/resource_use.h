#pragma once
// Whether Resource Manager's own members show a resource unused and settled, the proof a rule
// needs before it advises deleting it (azure-rest-api-specs: Compute DiskRP 2023-04-02, Compute
// 2023-03-01, Network 2023-04-01, Web 2022-03-01, Sql 2021-11-01, Storage 2023-01-01). Every
// member the description offers to name a user is read: any one present means in use. A
// provisioning, migration, copy or transfer under way means the resource is between states; the
// next scan judges it. A state member that is absent says nothing either way.
#include <optional>

#include "core/providers/azure/azure_records.h"

namespace veydrin::azure {

// Unattached (diskState), with no VM named in managedBy or managedByExtended.
bool disk_shown_unused(const AzureDisk& disk);
// Not exported or uploaded through a SAS (diskState), and fully copied (completionPercent).
bool snapshot_shown_settled(const AzureSnapshotProperties& snapshot);
// Bound to no IP configuration, NAT gateway, linked or service public IP.
bool public_ip_shown_unused(const AzurePublicIpProperties& ip);
// Attached to no VM, private endpoint, Private Link service or BareMetal workload.
bool nic_shown_unused(const AzureNicProperties& nic);
// Hosts no app and is Ready.
bool plan_shown_unused(const AzureAspProperties& plan);
// Online and no replica of another database: a paused, scaling or copying database, or a geo or
// named secondary that stands by for its primary, is never judged idle.
bool database_shown_settled(const std::optional<AzureSqlDatabaseProperties>& database);
bool storage_account_shown_settled(const std::optional<AzureStorageAccountProperties>& account);
// A machine of its own, not of a scale set (virtualMachineScaleSet), which keeps its count of
// machines itself; and no instance view status reports a provisioning under way (creating,
// updating, deleting, migrating: an extension, resize or redeploy); succeeded and failed are
// settled.
bool vm_shown_settled(const AzureVmProperties& vm);

}  // namespace veydrin::azure
