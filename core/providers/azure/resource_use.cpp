#include "core/providers/azure/resource_use.h"

namespace veydrin::azure {
namespace {

// A reference member: present and not null.
bool names_a_user(const std::optional<json::Value>& reference) { return reference && !reference->is_null(); }

// What a reference member names: the last segment of its `id`, else "another resource".
std::string user_of(const json::Value& reference) {
  const json::Value* id = json::member(reference, "id");
  if (id && id->is_string() && !id->get_ref<const std::string&>().empty())
    return std::string(last_segment(id->get_ref<const std::string&>()));
  return "another resource";
}

// Resource Manager's provisioningState: Succeeded once settled (Updating, Deleting, Creating,
// InProgress while a change runs; Failed and Canceled are settled too).
Kept provisioning(const std::optional<std::string>& state) {
  if (!state || *state == "Succeeded" || *state == "Failed" || *state == "Canceled") return std::nullopt;
  return "between states: provisioning " + *state;
}

// Network's migrationPhase: Prepare, Commit and Abort belong to a migration under way.
Kept migration(const std::optional<std::string>& phase) {
  if (!phase || *phase == "None" || *phase == "Committed") return std::nullopt;
  return "between states: migration " + *phase;
}

Kept first_of(std::initializer_list<Kept> reasons) {
  for (const auto& reason : reasons)
    if (reason) return reason;
  return std::nullopt;
}

Kept bound(const std::optional<json::Value>& reference, std::string_view how) {
  if (!names_a_user(reference)) return std::nullopt;
  return std::string(how) + user_of(*reference);
}

}  // namespace

std::string_view last_segment(std::string_view id) {
  while (id.ends_with('/')) id.remove_suffix(1);
  const auto slash = id.rfind('/');
  return slash == std::string_view::npos ? id : id.substr(slash + 1);
}

Kept disk_kept(const AzureDisk& disk) {
  const auto& p = disk.properties;
  if (disk.managedBy && !disk.managedBy->empty())
    return "in use: attached to " + std::string(last_segment(*disk.managedBy));
  if (disk.managedByExtended && !disk.managedByExtended->empty())
    return "in use: attached to " + std::string(last_segment(disk.managedByExtended->front()));
  if (p.shareInfo && p.shareInfo->is_array() && !p.shareInfo->empty()) return std::string("in use: shared with a VM");
  if (!p.diskState) return std::string("not shown unattached: no disk state");
  if (*p.diskState != "Unattached") return "in use: disk state " + *p.diskState;
  if (p.propertyUpdatesInProgress && p.propertyUpdatesInProgress->is_object() && !p.propertyUpdatesInProgress->empty())
    return std::string("between states: a tier change is under way");
  if (p.completionPercent && *p.completionPercent < 100.0) return std::string("between states: still being copied");
  return provisioning(p.provisioningState);
}

Kept snapshot_kept(const AzureSnapshotProperties& snapshot) {
  if (snapshot.diskState && *snapshot.diskState != "Unattached") return "in use: disk state " + *snapshot.diskState;
  if (snapshot.completionPercent && *snapshot.completionPercent < 100.0)
    return std::string("between states: still being copied");
  return provisioning(snapshot.provisioningState);
}

Kept public_ip_kept(const AzurePublicIpProperties& ip) {
  return first_of({bound(ip.ipConfiguration, "in use: bound to "), bound(ip.natGateway, "in use: NAT gateway "),
                   bound(ip.linkedPublicIPAddress, "in use: linked to "),
                   bound(ip.servicePublicIPAddress, "in use: serves "), provisioning(ip.provisioningState),
                   migration(ip.migrationPhase)});
}

Kept nic_kept(const AzureNicProperties& nic) {
  Kept workloads;
  if (nic.hostedWorkloads && !nic.hostedWorkloads->empty())
    workloads = "in use: hosts " + std::string(last_segment(nic.hostedWorkloads->front()));
  return first_of({bound(nic.virtualMachine, "in use: attached to "),
                   bound(nic.privateEndpoint, "in use: private endpoint "),
                   bound(nic.privateLinkService, "in use: Private Link service "), workloads,
                   provisioning(nic.provisioningState), migration(nic.migrationPhase)});
}

Kept plan_kept(const AzureAsp& plan) {
  const auto& p = plan.properties;
  if (p.numberOfSites != 0) return "in use: hosts " + std::to_string(p.numberOfSites) + " app(s)";
  const std::string& tier = plan.sku.tier;
  if (tier == "Free" || tier == "Shared" || tier == "Dynamic" || tier == "FlexConsumption")
    return "costs nothing while empty: tier " + tier;
  if (p.status && *p.status != "Ready") return "between states: status " + *p.status;
  return provisioning(p.provisioningState);
}

Kept database_kept(const AzureSqlDatabase& database) {
  if (database.managedBy && !database.managedBy->empty())
    return "managed by " + std::string(last_segment(*database.managedBy));
  if (!database.properties) return std::nullopt;
  const auto& p = *database.properties;
  if (p.elasticPoolId && !p.elasticPoolId->empty())
    return "billed through elastic pool " + std::string(last_segment(*p.elasticPoolId));
  if (p.failoverGroupId && !p.failoverGroupId->empty())
    return "in use: member of failover group " + std::string(last_segment(*p.failoverGroupId));
  if (p.secondaryType) return "in use: " + *p.secondaryType + " replica of another database";
  if (p.status && *p.status != "Online") return "between states: status " + *p.status;
  return std::nullopt;
}

Kept storage_account_kept(const std::optional<AzureStorageAccountProperties>& account) {
  if (!account || !account->provisioningState || *account->provisioningState == "Succeeded") return std::nullopt;
  return "between states: provisioning " + *account->provisioningState;
}

Kept vm_kept(const AzureVmProperties& vm) {
  if (names_a_user(vm.virtualMachineScaleSet)) return "managed by scale set " + user_of(*vm.virtualMachineScaleSet);
  if (Kept state = provisioning(vm.provisioningState)) return state;
  if (!vm.instanceView) return std::nullopt;
  for (const auto& status : vm.instanceView->statuses) {
    std::string_view code = status.code;
    if (!code.starts_with("ProvisioningState/")) continue;
    code.remove_prefix(18);
    if (code != "succeeded" && !code.starts_with("failed")) return "between states: provisioning " + std::string(code);
  }
  return std::nullopt;
}

std::optional<std::string> persistent_volume_of(const AzureDisk& disk) {
  if (!disk.tags) return std::nullopt;
  const json::Value* pv = json::member(*disk.tags, "kubernetes.io-created-for-pv-name");
  if (!pv || !pv->is_string()) return std::nullopt;
  return pv->get<std::string>();
}

}  // namespace veydrin::azure
