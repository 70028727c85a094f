// The Azure resource checks: managed disks, public IPs, App Service plans, network interfaces,
// SQL databases, virtual machines, storage accounts and snapshots. Each lists its collection and
// judges every resource as the cleanup judges it again (azure_judgements.h).
#include <map>
#include <stdexcept>

#include "core/providers/azure/azure_judgements.h"
#include "core/providers/azure/azure_lists.h"
#include "core/text/utf8.h"

namespace veydrin::azure {
namespace {

// Lists a collection and judges each of its resources.
template <class Item, class Judge>
CheckResult judge_collection(const AzureScanner& scanner, std::string_view path, std::string_view api_version,
                             Judge&& judge_one) {
  CheckResult out;
  AzureJudge judge(scanner, out.unjudged);
  for (const auto& item : list_collection<Item>(scanner, judge.token, path, api_version))
    add_judged(out, judge_one(judge, item));
  return out;
}

}  // namespace

CheckResult AzureScanner::scan_disks() const {
  return judge_collection<AzureDisk>(
      *this, "/providers/Microsoft.Compute/disks", "2023-04-02",
      [](AzureJudge& j, const AzureDisk& d) { return judge_disk(j, d, DiskRule::plain); });
}

CheckResult AzureScanner::scan_public_ips() const {
  return judge_collection<AzurePublicIp>(*this, "/providers/Microsoft.Network/publicIPAddresses", "2023-04-01",
                                         judge_public_ip);
}

CheckResult AzureScanner::scan_app_service_plans() const {
  return judge_collection<AzureAsp>(*this, "/providers/Microsoft.Web/serverfarms", "2022-03-01", judge_plan);
}

CheckResult AzureScanner::scan_nics() const {
  return judge_collection<AzureNic>(*this, "/providers/Microsoft.Network/networkInterfaces", "2023-04-01", judge_nic);
}

CheckResult AzureScanner::scan_snapshots() const {
  return judge_collection<AzureSnapshot>(*this, "/providers/Microsoft.Compute/snapshots", "2023-04-02", judge_snapshot);
}

CheckResult AzureScanner::scan_storage_containers() const {
  return judge_collection<AzureStorageAccount>(*this, "/providers/Microsoft.Storage/storageAccounts", "2023-01-01",
                                               judge_storage_account);
}

CheckResult AzureScanner::scan_idle_sql() const {
  CheckResult out;
  AzureJudge judge(*this, out.unjudged);
  for (const auto& server :
       list_collection<AzureResource>(*this, judge.token, "/providers/Microsoft.Sql/servers", "2021-11-01")) {
    std::vector<AzureSqlDatabase> databases;
    try {
      databases = list_all<AzureSqlDatabase>(*this, judge.token,
                                             checked_arm_id(server.id) + "/databases?api-version=2021-11-01");
    } catch (const std::exception& e) {  // this server's databases are unknown; the other servers are judged
      add_unjudged(out.unjudged, server.name, "databases", e.what());
      continue;
    }
    for (const auto& db : databases) add_judged(out, judge_database(judge, db));
  }
  return out;
}

CheckResult AzureScanner::scan_idle_vms() const {
  CheckResult out;
  AzureJudge judge(*this, out.unjudged);
  // The subscription-wide list expands no instance view (that takes a $filter); its run-time
  // states come from the same list asked with statusOnly=true, joined by id.
  const std::string target = subscription_target("/providers/Microsoft.Compute/virtualMachines", "2023-03-01");
  auto vms = list_all<AzureVm>(*this, judge.token, target);
  std::map<std::string, AzureVmInstanceView> views;
  for (auto& state : list_all<AzureVmState>(*this, judge.token, target + "&statusOnly=true"))
    if (state.properties.instanceView)
      views[text::to_lower_ascii(state.id)] = std::move(*state.properties.instanceView);
  for (auto& vm : vms) {
    auto view = views.find(text::to_lower_ascii(vm.id));
    vm.properties.instanceView =
        view == views.end() ? std::nullopt : std::optional<AzureVmInstanceView>(std::move(view->second));
    add_judged(out, judge_vm(judge, vm));
  }
  return out;
}

}  // namespace veydrin::azure
