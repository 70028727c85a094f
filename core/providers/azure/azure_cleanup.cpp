// Deleting what an Azure finding names. Most findings carry a resource's name, not its id, and
// each kind of resource has its own api-version: the finding's kind picks its collection, the
// collection is listed under the scanner's subscription, and only a single match is deleted.
#include <stdexcept>

#include "core/providers/azure/azure_lists.h"

namespace veydrin::azure {
namespace {

struct Collection {
  std::string_view path;  // under /subscriptions/{id}; empty for SQL databases (per server)
  std::string_view api_version;
  bool by_id = false;  // the finding's id is the resource's ARM id, not its name
};

struct KindRow {
  std::string_view resource_type;
  Collection collection;
};

constexpr KindRow kCollections[] = {
    {"Managed Disk", {"/providers/Microsoft.Compute/disks", "2023-04-02"}},
    {"K8s Orphan PV (AKS)", {"/providers/Microsoft.Compute/disks", "2023-04-02"}},
    {"Snapshot", {"/providers/Microsoft.Compute/snapshots", "2023-04-02"}},
    {"Virtual Machine", {"/providers/Microsoft.Compute/virtualMachines", "2023-03-01"}},
    {"Public IP", {"/providers/Microsoft.Network/publicIPAddresses", "2023-04-01"}},
    {"K8s Orphan IP (AKS)", {"/providers/Microsoft.Network/publicIPAddresses", "2023-04-01"}},
    {"Network Interface", {"/providers/Microsoft.Network/networkInterfaces", "2023-04-01", true}},
    {"App Service Plan", {"/providers/Microsoft.Web/serverfarms", "2022-03-01"}},
    {"Storage Account", {"/providers/Microsoft.Storage/storageAccounts", "2023-01-01"}},
    {"SQL Database", {"", "2021-11-01"}},
};

const Collection* collection_of(std::string_view resource_type) {
  for (const auto& row : kCollections)
    if (row.resource_type == resource_type) return &row.collection;
  return nullptr;
}

std::vector<AzureResource> candidates(const AzureScanner& scanner, const std::string& token,
                                      const Collection& collection) {
  if (!collection.path.empty())
    return list_collection<AzureResource>(scanner, token, collection.path, collection.api_version);
  std::vector<AzureResource> databases;
  for (const auto& server :
       list_collection<AzureResource>(scanner, token, "/providers/Microsoft.Sql/servers", collection.api_version))
    for (auto& db :
         list_all<AzureResource>(scanner, token, checked_arm_id(server.id) + "/databases?api-version=2021-11-01"))
      databases.push_back(std::move(db));
  return databases;
}

}  // namespace

void AzureScanner::delete_finding(const WastedResource& finding) const {
  const Collection* collection = collection_of(finding.resource_type);
  if (!collection) throw std::runtime_error("Cleanup not supported for " + finding.resource_type);
  std::string token = get_token();
  std::vector<std::string> matches;
  for (const auto& resource : candidates(*this, token, *collection)) {
    bool same = collection->by_id ? resource.id == finding.id
                                  : resource.name == finding.id && resource.location == finding.region;
    if (same) matches.push_back(resource.id);
  }
  if (matches.empty())
    throw std::runtime_error("Azure " + finding.resource_type + " '" + finding.id + "' in " + finding.region +
                             " was not found in subscription " + subscription_id());
  if (matches.size() > 1)
    throw std::runtime_error("Azure " + finding.resource_type + " '" + finding.id + "' in " + finding.region +
                             " names " + std::to_string(matches.size()) + " resources; none was deleted");
  delete_resource(matches.front(), collection->api_version);
}

}  // namespace veydrin::azure
