#include "core/providers/azure/resource_use.h"

#include <string_view>

namespace veydrin::azure {
namespace {

// A reference member: present and not null.
bool names_a_user(const std::optional<json::Value>& reference) { return reference && !reference->is_null(); }

bool is(const std::optional<std::string>& state, std::string_view value) { return state && *state == value; }

// Resource Manager's provisioningState: Succeeded once settled (Updating, Deleting, Creating,
// InProgress while a change runs; Failed and Canceled are settled too).
bool provisioning_settled(const std::optional<std::string>& state) {
  return !state || *state == "Succeeded" || *state == "Failed" || *state == "Canceled";
}

// Network's migrationPhase: Prepare, Commit and Abort belong to a migration under way.
bool migration_settled(const std::optional<std::string>& phase) {
  return !phase || *phase == "None" || *phase == "Committed";
}

}  // namespace

bool disk_shown_unused(const AzureDisk& disk) {
  return is(disk.properties.diskState, "Unattached") && (!disk.managedBy || disk.managedBy->empty()) &&
         (!disk.managedByExtended || disk.managedByExtended->empty()) &&
         provisioning_settled(disk.properties.provisioningState);
}

bool snapshot_shown_settled(const AzureSnapshotProperties& snapshot) {
  return (!snapshot.diskState || *snapshot.diskState == "Unattached") &&
         (!snapshot.completionPercent || *snapshot.completionPercent >= 100.0) &&
         provisioning_settled(snapshot.provisioningState);
}

bool public_ip_shown_unused(const AzurePublicIpProperties& ip) {
  return !names_a_user(ip.ipConfiguration) && !names_a_user(ip.natGateway) && !names_a_user(ip.linkedPublicIPAddress) &&
         !names_a_user(ip.servicePublicIPAddress) && provisioning_settled(ip.provisioningState) &&
         migration_settled(ip.migrationPhase);
}

bool nic_shown_unused(const AzureNicProperties& nic) {
  return !names_a_user(nic.virtualMachine) && !names_a_user(nic.privateEndpoint) &&
         !names_a_user(nic.privateLinkService) && (!nic.hostedWorkloads || nic.hostedWorkloads->empty()) &&
         provisioning_settled(nic.provisioningState) && migration_settled(nic.migrationPhase);
}

bool plan_shown_unused(const AzureAspProperties& plan) {
  return plan.numberOfSites == 0 && (!plan.status || *plan.status == "Ready") &&
         provisioning_settled(plan.provisioningState);
}

bool database_shown_settled(const std::optional<AzureSqlDatabaseProperties>& database) {
  if (!database) return true;
  return (!database->status || *database->status == "Online") && !database->secondaryType;
}

bool storage_account_shown_settled(const std::optional<AzureStorageAccountProperties>& account) {
  return !account || !account->provisioningState || *account->provisioningState == "Succeeded";
}

bool vm_shown_settled(const AzureVmProperties& vm) {
  if (names_a_user(vm.virtualMachineScaleSet)) return false;
  if (!vm.instanceView) return true;
  for (const auto& status : vm.instanceView->statuses) {
    std::string_view code = status.code;
    if (!code.starts_with("ProvisioningState/")) continue;
    code.remove_prefix(18);
    if (code != "succeeded" && !code.starts_with("failed")) return false;
  }
  return true;
}

}  // namespace veydrin::azure
