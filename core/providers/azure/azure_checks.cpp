// The Azure resource checks: managed disks, public IPs, App Service plans, network interfaces,
// SQL databases, virtual machines, storage accounts and snapshots.
#include <stdexcept>

#include "core/json/codec.h"
#include "core/json/number_format.h"
#include "core/net/error_answer.h"
#include "core/providers/azure/azure_lists.h"
#include "core/providers/azure/resource_use.h"

namespace veydrin::azure {
namespace {

constexpr std::int64_t kSnapshotMaxAgeSeconds = 180 * 86'400;

WastedResource finding(std::string id, std::string region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "Azure", std::move(region), type, std::move(details), cost, action};
}

}  // namespace

std::vector<WastedResource> AzureScanner::scan_disks() const {
  std::string token = get_token();
  std::vector<WastedResource> out;
  for (auto& disk : list_collection<AzureDisk>(*this, token, "/providers/Microsoft.Compute/disks", "2023-04-02"))
    if (disk_shown_unused(disk))
      out.push_back(finding(std::move(disk.name), std::move(disk.location), "Managed Disk",
                            "Unattached " + std::to_string(disk.properties.diskSizeGB.value_or(0)) + "GB",
                            static_cast<double>(disk.properties.diskSizeGB.value_or(0)) * 0.15));
  return out;
}

std::vector<WastedResource> AzureScanner::scan_public_ips() const {
  std::string token = get_token();
  std::vector<WastedResource> out;
  for (auto& ip :
       list_collection<AzurePublicIp>(*this, token, "/providers/Microsoft.Network/publicIPAddresses", "2023-04-01"))
    if (public_ip_shown_unused(ip.properties))
      out.push_back(finding(std::move(ip.name), std::move(ip.location), "Public IP", "Unattached Public IP", 3.65));
  return out;
}

std::vector<WastedResource> AzureScanner::scan_app_service_plans() const {
  std::string token = get_token();
  std::vector<WastedResource> out;
  for (auto& plan : list_collection<AzureAsp>(*this, token, "/providers/Microsoft.Web/serverfarms", "2022-03-01")) {
    if (!plan_shown_unused(plan.properties)) continue;
    const std::string& tier = plan.sku.tier;
    if (tier == "Free" || tier == "Shared") continue;
    double cost = tier == "Basic" ? 54.75 : tier == "PremiumV2" ? 146.0 : 73.0;
    out.push_back(finding(std::move(plan.name), std::move(plan.location), "App Service Plan",
                          "Empty Plan (0 Apps), Tier: " + plan.sku.name, cost));
  }
  return out;
}

std::vector<WastedResource> AzureScanner::scan_nics() const {
  std::string token = get_token();
  std::vector<WastedResource> out;
  for (auto& nic :
       list_collection<AzureNic>(*this, token, "/providers/Microsoft.Network/networkInterfaces", "2023-04-01"))
    if (nic_shown_unused(nic.properties))
      out.push_back(
          finding(std::move(nic.id), std::move(nic.location), "Network Interface", "Orphaned NIC: " + nic.name, 0.5));
  return out;
}

CheckResult AzureScanner::scan_idle_sql() const {
  std::string token = get_token();
  const double threshold = cpu_idle_threshold();
  CheckResult out;
  for (const auto& server :
       list_collection<AzureResource>(*this, token, "/providers/Microsoft.Sql/servers", "2021-11-01")) {
    std::vector<AzureSqlDatabase> databases;
    try {
      databases =
          list_all<AzureSqlDatabase>(*this, token, checked_arm_id(server.id) + "/databases?api-version=2021-11-01");
    } catch (const std::exception& e) {  // this server's databases are unknown; the other servers are judged
      add_unjudged(out.unjudged, server.name, "databases", e.what());
      continue;
    }
    for (auto& db : databases) {
      if (db.name == "master" || !database_shown_settled(db.properties)) continue;
      // vCore databases publish no DTU metric: Azure refuses the request, and such a database is
      // left unjudged while the others are.
      auto load = read_metric_max(db.name, db.id, "dtu_consumption_percent", out.unjudged);
      if (load && !(*load > 0.0)) load = read_metric_max(db.name, db.id, "cpu_percent", out.unjudged);
      if (load && *load < threshold)
        out.found.push_back(finding(std::move(db.name), std::move(db.location), "SQL Database",
                                    "Idle DB (Max Load " + json::format_fixed(*load, 1) + "%)", 14.72));
    }
  }
  return out;
}

CheckResult AzureScanner::scan_idle_vms() const {
  std::string token = get_token();
  const double threshold = cpu_idle_threshold();
  CheckResult out;
  auto vms = list_all<AzureVm>(
      *this, token,
      subscription_target("/providers/Microsoft.Compute/virtualMachines", "2023-03-01") + "&$expand=instanceView");
  for (auto& vm : vms) {
    if (!is_running_instance_view(vm.properties.instanceView) || !vm_shown_settled(vm.properties)) continue;
    auto read = read_metric_max(vm.name, vm.id, "Percentage CPU", out.unjudged);
    if (!read) continue;
    const double max = *read;
    if (max < threshold)
      out.found.push_back(finding(std::move(vm.name), std::move(vm.location), "Virtual Machine",
                                  "Idle CPU (Max " + json::format_fixed(max, 1) + "%)", 70.0));
    else if (max < 20.0)
      out.found.push_back(finding(std::move(vm.name), std::move(vm.location), "Virtual Machine",
                                  "Low CPU (Max " + json::format_fixed(max, 1) + "%). Suggest Downgrade.", 35.0,
                                  "RIGHTSIZE"));
  }
  return out;
}

CheckResult AzureScanner::scan_storage_containers() const {
  std::string token = get_token();
  CheckResult out;
  for (auto& account : list_collection<AzureStorageAccount>(
           *this, token, "/providers/Microsoft.Storage/storageAccounts", "2023-01-01")) {
    const std::string& id = checked_arm_id(account.id);
    if (!storage_account_shown_settled(account.properties)) continue;
    // Capacity is published as an hourly Average only, refreshed about daily. A capacity that
    // cannot be read, or has no value yet, is unknown: it never makes an account look empty.
    auto used_bytes = read_metric_max(account.name, id, "UsedCapacity", out.unjudged, MetricAggregation::average);
    if (!used_bytes) continue;
    const double used_gb = *used_bytes / 1024 / 1024 / 1024;
    if (used_gb == 0.0) {
      // An account that stores nothing may still serve requests (queue messages taken as they
      // come, an empty share kept mounted). Transactions counts every request and is published
      // only for hours that had one: an hour without a point had none.
      double requests = 0.0;
      try {
        requests = get_metric_max(id, "Transactions", MetricAggregation::total).value_or(0.0);
      } catch (const std::exception& e) {
        add_unjudged(out.unjudged, account.name, "Transactions", e.what());
        continue;
      }
      if (requests > 0.0) continue;  // in use
      out.found.push_back(finding(std::move(account.name), std::move(account.location), "Storage Account",
                                  "Storage account appears empty (0 GB used). Review for deletion.", 0.0));
      continue;
    }
    // 404 means no management policy; any other refusal leaves the account unjudged.
    net::Response policy = answer(token, id + "/managementPolicies/default?api-version=2023-01-01");
    if (policy.status == 404) {
      out.found.push_back(finding(std::move(account.name), std::move(account.location), "Storage Account",
                                  "No lifecycle policy configured for non-empty storage account (" +
                                      json::format_fixed(used_gb, 1) +
                                      " GB estimated). Suggest auto-tiering to Cool/Archive.",
                                  used_gb * 0.01, "ARCHIVE"));
    } else if (!policy.ok()) {
      add_unjudged(out.unjudged, account.name, "managementPolicies",
                   net::service_error("Azure", "managementPolicies", policy.status, policy.body).what());
    }
  }
  return out;
}

std::vector<WastedResource> AzureScanner::scan_snapshots() const {
  std::string token = get_token();
  auto snapshots = list_collection<AzureSnapshot>(*this, token, "/providers/Microsoft.Compute/snapshots", "2023-04-02");
  const std::int64_t cutoff = now() - kSnapshotMaxAgeSeconds;
  std::vector<WastedResource> out;
  for (auto& snapshot : snapshots)
    if (should_flag_snapshot(snapshot.properties.timeCreated.value_or(""), cutoff) &&
        snapshot_shown_settled(snapshot.properties)) {
      const std::int32_t size = snapshot.properties.diskSizeGB.value_or(0);
      out.push_back(finding(std::move(snapshot.name), std::move(snapshot.location), "Snapshot",
                            "Old Snapshot (>180 days). Size: " + std::to_string(size) + "GB",
                            static_cast<double>(size) * 0.05));
    }
  return out;
}

}  // namespace veydrin::azure
