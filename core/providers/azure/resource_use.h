#pragma once
// Whether Resource Manager's own members show a resource unused and settled, the proof a rule
// needs before it advises deleting it (azure-rest-api-specs: Compute DiskRP 2023-04-02, Compute
// 2023-03-01, Network 2023-04-01, Web 2022-03-01, Sql 2021-11-01, Storage 2023-01-01). Every
// member the description offers to name a user is read: any one present means in use. A
// provisioning, migration, copy or transfer under way means the resource is between states; the
// next scan judges it. A state member that is absent says nothing either way.
//
// Each rule answers why its members keep the resource, in the user's words ("in use: attached to
// vm1"), or nullopt when they show it unused and settled.
#include <optional>
#include <string>
#include <string_view>

#include "core/providers/azure/azure_records.h"

namespace veydrin::azure {

using Kept = std::optional<std::string>;

// Unattached (diskState), with no VM named in managedBy, managedByExtended or shareInfo, no
// provisioning, tier change (propertyUpdatesInProgress) or CopyStart copy (completionPercent)
// under way. A disk without a diskState is not shown unattached.
Kept disk_kept(const AzureDisk& disk);
// Not exported or uploaded through a SAS (diskState), and fully copied (completionPercent).
Kept snapshot_kept(const AzureSnapshotProperties& snapshot);
// Bound to no IP configuration, NAT gateway, linked or service public IP.
Kept public_ip_kept(const AzurePublicIpProperties& ip);
// Attached to no VM, private endpoint, Private Link service or BareMetal workload.
Kept nic_kept(const AzureNicProperties& nic);
// Hosts no app and is Ready; and its tier bills an empty plan at all: Free and Shared plans cost
// nothing, and a Consumption (Dynamic) or Flex Consumption plan bills only the executions of its
// apps, so deleting an empty one saves nothing.
Kept plan_kept(const AzureAsp& plan);
// Online, no replica of another database (a geo or named secondary stands by for its primary),
// managed by no other resource (managedBy), in no failover group, and no database of an elastic
// pool, which bills the pool and nothing of its own.
Kept database_kept(const AzureSqlDatabase& database);
Kept storage_account_kept(const std::optional<AzureStorageAccountProperties>& account);
// A machine of its own, not of a scale set (virtualMachineScaleSet), which keeps its count of
// machines itself; and no instance view status reports a provisioning under way (creating,
// updating, deleting, migrating: an extension, resize or redeploy); succeeded and failed are
// settled.
Kept vm_kept(const AzureVmProperties& vm);

// The PersistentVolume a disk was made for: the tag the Azure Disk CSI driver writes
// ("kubernetes.io-created-for-pv-name"), or nullopt.
std::optional<std::string> persistent_volume_of(const AzureDisk& disk);

// The last segment of an ARM id ("vm1" of ".../virtualMachines/vm1").
std::string_view last_segment(std::string_view id);

}  // namespace veydrin::azure
