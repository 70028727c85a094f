// Each Azure rule that advises DELETE, fed one resource per member azure-rest-api-specs offers to
// show it in use and per state it names as passing, beside one truly unused resource: only that
// one is found (azure_fake.h names the descriptions the fake follows).
#include <gtest/gtest.h>

#include "tests/core/providers/azure/azure_fake.h"

namespace veydrin::azure {
namespace {

// The shared fake under a suite name of this file's own (gtest requires one fixture per suite).
class AzureDeleteRulesTest : public AzureScannerTest {};

// One resource of a table: its name, members beside `properties`, and members inside it.
struct Row {
  std::string name;
  std::string top;
  std::string properties;
};

std::string resource(const std::string& type, const Row& row) {
  return R"({"id":"/subscriptions/sub-1/resourceGroups/rg/providers/)" + type + "/" + row.name + R"(","name":")" +
         row.name + R"(","type":")" + type + R"(","location":"eastus",)" + row.top + R"("properties":{)" +
         row.properties + "}}";
}

std::vector<std::string> resources(const std::string& type, const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(resource(type, row));
  return out;
}

constexpr const char* kVm =
    R"({"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm1"})";

// Compute Disk: diskState (Unattached: "not being used"; Attached, Reserved for a deallocated VM,
// Frozen for a hibernated one, ActiveSAS and ActiveSASFrozen while exported, ReadyToUpload and
// ActiveUpload while uploaded), managedBy (the VM), managedByExtended (the VMs of a shared disk)
// and provisioningState. The AKS leftover rule reads the same disks.
TEST_F(AzureDeleteRulesTest, DiskRulesAdviseDeletingOnlyAnUnattachedSettledDisk) {
  const std::string by_vm =
      R"("managedBy":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm1",)";
  auto state = [](const std::string& value, const std::string& provisioning = "Succeeded") {
    return R"("creationData":{"createOption":"Empty"},"diskSizeGB":32,"diskState":")" + value +
           R"(","provisioningState":")" + provisioning + R"(","timeCreated":"2023-01-01T00:00:00Z")";
  };
  const std::vector<Row> rows = {
      {"pvc-unused", R"("sku":{"name":"Premium_LRS","tier":"Premium"},)", state("Unattached")},
      {"pvc-attached", by_vm, state("Attached")},
      {"pvc-reserved", by_vm, state("Reserved")},
      {"pvc-frozen", by_vm, state("Frozen")},
      {"pvc-exporting", "", state("ActiveSAS")},
      {"pvc-exporting-frozen", by_vm, state("ActiveSASFrozen")},
      {"pvc-ready-to-upload", "", state("ReadyToUpload")},
      {"pvc-uploading", "", state("ActiveUpload")},
      {"pvc-managed-by", by_vm, state("Unattached")},
      {"pvc-shared",
       R"("managedByExtended":["/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm2"],)",
       state("Unattached")},
      {"pvc-updating", "", state("Unattached", "Updating")},
      {"pvc-creating", "", state("Unattached", "Creating")},
      {"pvc-deleting", "", state("Unattached", "Deleting")},
  };
  collection("/providers/Microsoft.Compute/disks", resources("Microsoft.Compute/disks", rows));
  auto s = scanner();
  EXPECT_EQ(ids_of(s.scan_disks()), std::vector<std::string>{"pvc-unused"});
  EXPECT_EQ(ids_of(s.scan_aks_orphan_pv_disks()), std::vector<std::string>{"pvc-unused"});
}

// Network PublicIPAddress: bound through ipConfiguration (a NIC, load balancer, gateway,
// firewall or bastion), natGateway (which carries no ipConfiguration), linkedPublicIPAddress or
// servicePublicIPAddress; provisioningState Updating or Deleting and migrationPhase Prepare,
// Commit or Abort are passing. The AKS leftover rule reads the same addresses.
TEST_F(AzureDeleteRulesTest, PublicIpRulesAdviseDeletingOnlyAnUnboundSettledAddress) {
  const std::string ip = R"("publicIPAllocationMethod":"Static","ipAddress":"20.1.2.3",)";
  const std::vector<Row> rows = {
      {"aks-unused", R"("sku":{"name":"Standard","tier":"Regional"},)", ip + R"("provisioningState":"Succeeded")"},
      {"aks-nic", "",
       ip +
           R"("ipConfiguration":{"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Network/networkInterfaces/n/ipConfigurations/ipconfig1"},"provisioningState":"Succeeded")"},
      {"aks-nat-gateway", "",
       ip +
           R"("natGateway":{"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Network/natGateways/ng"},"provisioningState":"Succeeded")"},
      {"aks-linked", "",
       ip +
           R"("linkedPublicIPAddress":{"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Network/publicIPAddresses/other"},"provisioningState":"Succeeded")"},
      {"aks-service", "",
       ip +
           R"("servicePublicIPAddress":{"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Network/publicIPAddresses/svc"},"provisioningState":"Succeeded")"},
      {"aks-updating", "", ip + R"("provisioningState":"Updating")"},
      {"aks-deleting", "", ip + R"("provisioningState":"Deleting")"},
      {"aks-migration-prepare", "", ip + R"("provisioningState":"Succeeded","migrationPhase":"Prepare")"},
      {"aks-migration-commit", "", ip + R"("provisioningState":"Succeeded","migrationPhase":"Commit")"},
      {"aks-migration-abort", "", ip + R"("provisioningState":"Succeeded","migrationPhase":"Abort")"},
  };
  collection("/providers/Microsoft.Network/publicIPAddresses", resources("Microsoft.Network/publicIPAddresses", rows));
  auto s = scanner();
  EXPECT_EQ(ids_of(s.scan_public_ips()), std::vector<std::string>{"aks-unused"});
  const auto aks = s.scan_aks_orphan_public_ips();
  EXPECT_EQ(ids_of(aks.found), std::vector<std::string>{"aks-unused"});
  EXPECT_TRUE(aks.unjudged.empty());
}

// Network NetworkInterface: attached to a virtualMachine, or the interface of a privateEndpoint
// or privateLinkService (which have no VM), or of BareMetal hostedWorkloads; provisioningState
// Updating or Deleting and a migrationPhase under way are passing.
TEST_F(AzureDeleteRulesTest, NicRuleAdvisesDeletingOnlyAnInterfaceNothingUses) {
  const std::string config =
      R"("ipConfigurations":[{"name":"ipconfig1","properties":{"privateIPAddress":"10.0.0.4","primary":true}}],)";
  const std::vector<Row> rows = {
      {"unused", "", config + R"("provisioningState":"Succeeded")"},
      {"vm", "", config + R"("virtualMachine":)" + std::string(kVm) + R"(,"provisioningState":"Succeeded")"},
      {"private-endpoint", "",
       config +
           R"("privateEndpoint":{"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Network/privateEndpoints/pe"},"provisioningState":"Succeeded")"},
      {"private-link-service", "",
       config +
           R"("privateLinkService":{"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Network/privateLinkServices/pls"},"provisioningState":"Succeeded")"},
      {"bare-metal", "", config + R"("hostedWorkloads":["/subscriptions/sub-1/bm/1"],"provisioningState":"Succeeded")"},
      {"updating", "", config + R"("provisioningState":"Updating")"},
      {"deleting", "", config + R"("provisioningState":"Deleting")"},
      {"migrating", "", config + R"("provisioningState":"Succeeded","migrationPhase":"Prepare")"},
  };
  collection("/providers/Microsoft.Network/networkInterfaces", resources("Microsoft.Network/networkInterfaces", rows));
  EXPECT_EQ(ids_of(scanner().scan_nics()),
            std::vector<std::string>{"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Network/"
                                     "networkInterfaces/unused"});
}

// Web AppServicePlan: numberOfSites (the apps assigned to it), status (Ready, Pending, Creating)
// and provisioningState (InProgress and Deleting pass).
TEST_F(AzureDeleteRulesTest, PlanRuleAdvisesDeletingOnlyAReadyPlanWithoutApps) {
  auto plan = [](int sites, const std::string& status, const std::string& provisioning) {
    return R"("numberOfSites":)" + std::to_string(sites) + R"(,"status":")" + status + R"(","provisioningState":")" +
           provisioning + R"(","numberOfWorkers":1)";
  };
  const std::string sku = R"("sku":{"name":"B1","tier":"Basic","size":"B1","family":"B","capacity":1},)";
  const std::vector<Row> rows = {
      {"unused", sku, plan(0, "Ready", "Succeeded")},       {"apps", sku, plan(2, "Ready", "Succeeded")},
      {"pending", sku, plan(0, "Pending", "Succeeded")},    {"creating", sku, plan(0, "Creating", "Succeeded")},
      {"in-progress", sku, plan(0, "Ready", "InProgress")}, {"deleting", sku, plan(0, "Ready", "Deleting")},
  };
  collection("/providers/Microsoft.Web/serverfarms", resources("Microsoft.Web/serverfarms", rows));
  EXPECT_EQ(ids_of(scanner().scan_app_service_plans()), std::vector<std::string>{"unused"});
}

// Compute Snapshot: diskState (ActiveSAS while exported, ReadyToUpload and ActiveUpload while
// uploaded), completionPercent below 100 while a CopyStart copy fills it, provisioningState.
TEST_F(AzureDeleteRulesTest, SnapshotRuleAdvisesDeletingOnlyAnOldSettledSnapshot) {
  auto snapshot = [](const std::string& extra) {
    return R"("creationData":{"createOption":"Copy"},"diskSizeGB":10,"timeCreated":"2023-01-01T00:00:00Z",)" + extra;
  };
  const std::vector<Row> rows = {
      {"unused", "", snapshot(R"("diskState":"Unattached","provisioningState":"Succeeded","incremental":true)")},
      {"exporting", "", snapshot(R"("diskState":"ActiveSAS","provisioningState":"Succeeded")")},
      {"ready-to-upload", "", snapshot(R"("diskState":"ReadyToUpload","provisioningState":"Succeeded")")},
      {"uploading", "", snapshot(R"("diskState":"ActiveUpload","provisioningState":"Succeeded")")},
      {"copying", "", snapshot(R"("diskState":"Unattached","provisioningState":"Succeeded","completionPercent":40.5)")},
      {"creating", "", snapshot(R"("provisioningState":"Creating")")},
  };
  collection("/providers/Microsoft.Compute/snapshots", resources("Microsoft.Compute/snapshots", rows));
  EXPECT_EQ(ids_of(scanner().scan_snapshots()), std::vector<std::string>{"unused"});
}

// Monitor publishes "Percentage CPU" for every running machine; one started minutes ago has no
// point in the window yet, and is unjudged, never idle. A machine of a scale set
// (virtualMachineScaleSet) is the scale set's to keep; the instance view's ProvisioningState
// (creating, updating, deleting) and PowerState (starting, stopping, deallocating) pass.
TEST_F(AzureDeleteRulesTest, VmRuleAdvisesDeletingOnlyAMeasuredIdleSettledMachine) {
  auto vm = [](const std::string& name, const std::string& provisioning, const std::string& power,
               const std::string& members = "") {
    return R"({"id":"/subscriptions/sub-1/vm/)" + name + R"(","name":")" + name +
           R"(","location":"eu","properties":{)" + members +
           R"("vmId":"0","instanceView":{"statuses":[{"code":"ProvisioningState/)" + provisioning +
           R"(","level":"Info"},{"code":"PowerState/)" + power + R"(","level":"Info"}]}}})";
  };
  collection(
      "/providers/Microsoft.Compute/virtualMachines",
      {vm("unused", "succeeded", "running"), vm("new", "succeeded", "running"),
       vm("extension-failed", "failed/VMExtensionProvisioningError", "running"),
       vm("scale-set", "succeeded", "running",
          R"("virtualMachineScaleSet":{"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachineScaleSets/ss"},)"),
       vm("creating", "creating", "running"), vm("updating", "updating", "running"),
       vm("deleting", "deleting", "running"), vm("starting", "succeeded", "starting"),
       vm("stopping", "succeeded", "stopping"), vm("deallocating", "succeeded", "deallocating")});
  for (const char* name : {"unused", "extension-failed", "scale-set", "creating", "updating", "deleting"})
    metric(std::string("/subscriptions/sub-1/vm/") + name, "Percentage CPU", 0.5);
  metrics("/subscriptions/sub-1/vm/new", {{"Percentage CPU", Published{"Maximum", {}}}});
  const auto result = scanner().scan_idle_vms();
  EXPECT_EQ(ids_of(result.found), (std::vector<std::string>{"unused", "extension-failed"}));
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "new Percentage CPU");
  EXPECT_EQ(result.unjudged[0].reason, "no data point in the last 7 days");
}

// Sql Database: status (Online; Paused, Pausing, Resuming, Scaling, Copying, Creating, ... pass),
// secondaryType (Geo or Named: a replica standing by for its primary); a database Monitor has
// not measured in the window is unjudged, never idle.
TEST_F(AzureDeleteRulesTest, SqlRuleAdvisesDeletingOnlyAMeasuredIdleOnlinePrimary) {
  list(
      std::string(kSub) + "/providers/Microsoft.Sql/servers",
      R"({"value":[{"id":"/subscriptions/sub-1/sql/s1","name":"s1","location":"eu","properties":{"state":"Ready"}}]})");
  auto db = [](const std::string& name, const std::string& properties) {
    return R"({"id":"/subscriptions/sub-1/sql/s1/db/)" + name + R"(","name":")" + name +
           R"(","location":"eu","sku":{"name":"S0","tier":"Standard"},"properties":{)" + properties + "}}";
  };
  const std::vector<std::string> dbs = {
      db("unused", R"("status":"Online")"),
      db("new", R"("status":"Online")"),
      db("vcore-new", R"("status":"Online")"),
      db("paused", R"("status":"Paused")"),
      db("resuming", R"("status":"Resuming")"),
      db("scaling", R"("status":"Scaling")"),
      db("copying", R"("status":"Copying")"),
      db("creating", R"("status":"Creating")"),
      db("geo-secondary", R"("status":"Online","secondaryType":"Geo")"),
      db("named-replica", R"("status":"Online","secondaryType":"Named")"),
  };
  std::string body = R"({"value":[)";
  for (std::size_t i = 0; i < dbs.size(); ++i) body += (i ? "," : "") + dbs[i];
  list("/subscriptions/sub-1/sql/s1/databases", body + "]}");
  for (const char* name :
       {"unused", "paused", "resuming", "scaling", "copying", "creating", "geo-secondary", "named-replica"})
    metric(std::string("/subscriptions/sub-1/sql/s1/db/") + name, "dtu_consumption_percent", 0.5);
  metrics("/subscriptions/sub-1/sql/s1/db/new", {{"dtu_consumption_percent", Published{"Maximum", {}}}});
  metrics("/subscriptions/sub-1/sql/s1/db/vcore-new",
          {{"dtu_consumption_percent", Published{"Maximum", {0.0}}}, {"cpu_percent", Published{"Maximum", {}}}});
  const auto result = scanner().scan_idle_sql();
  EXPECT_EQ(ids_of(result.found), std::vector<std::string>{"unused"});
  EXPECT_EQ(requests_of(result.unjudged),
            (std::vector<std::string>{"new dtu_consumption_percent", "vcore-new cpu_percent"}));
}

// Storage: UsedCapacity is published hourly with Average only (asked for Maximum, its points
// carry no value); a capacity with no value is unknown, never 0 GB. An account that stores nothing
// but serves requests (Transactions, Total, published only for hours with requests) is in use.
// provisioningState Creating and ResolvingDNS pass.
TEST_F(AzureDeleteRulesTest, StorageRuleAdvisesDeletingOnlyAnAccountMeasuredEmpty) {
  auto account = [](const std::string& name, const std::string& state) {
    return R"({"id":"/subscriptions/sub-1/st/)" + name + R"(","name":")" + name +
           R"(","location":"eu","kind":"StorageV2","sku":{"name":"Standard_LRS","tier":"Standard"},)"
           R"("properties":{"provisioningState":")" +
           state + R"(","creationTime":"2023-01-01T00:00:00Z"}})";
  };
  collection("/providers/Microsoft.Storage/storageAccounts",
             {account("unused", "Succeeded"), account("holding", "Succeeded"), account("unmeasured", "Succeeded"),
              account("serving", "Succeeded"), account("creating", "Creating"), account("resolving", "ResolvingDNS")});
  metrics("/subscriptions/sub-1/st/unused",
          {{"UsedCapacity", Published{"Average", {0.0, 0.0}}}, {"Transactions", Published{"Total", {}}}});
  // Queue messages taken as soon as they come: nothing stays stored.
  metrics("/subscriptions/sub-1/st/serving",
          {{"UsedCapacity", Published{"Average", {0.0}}}, {"Transactions", Published{"Total", {0.0, 412.0}}}});
  metrics("/subscriptions/sub-1/st/holding", {{"UsedCapacity", Published{"Average", {2147483648.0}}}});
  metrics("/subscriptions/sub-1/st/unmeasured", {{"UsedCapacity", Published{"Average", {}}}});
  for (const char* name : {"creating", "resolving"})
    metrics(std::string("/subscriptions/sub-1/st/") + name, {{"UsedCapacity", Published{"Average", {0.0}}}});
  list(
      "/subscriptions/sub-1/st/holding/managementPolicies/default",
      R"({"id":"/subscriptions/sub-1/st/holding/managementPolicies/default","name":"DefaultManagementPolicy","properties":{"policy":{"rules":[]}}})");
  const auto result = scanner().scan_storage_containers();
  EXPECT_EQ(ids_of(result.found), std::vector<std::string>{"unused"});
  EXPECT_EQ(requests_of(result.unjudged), std::vector<std::string>{"unmeasured UsedCapacity"});
  std::vector<std::string> asked;  // of the account measured empty
  for (const auto& r : server.requests())
    if (r.path == "/subscriptions/sub-1/st/unused/providers/microsoft.insights/metrics")
      for (const auto& [k, v] : net::decode_query(r.query))
        if (k == "metricnames" || k == "aggregation") asked.push_back(v);
  EXPECT_EQ(asked, (std::vector<std::string>{"UsedCapacity", "Average", "Transactions", "Total"}));
}

}  // namespace
}  // namespace veydrin::azure
