// Each Azure rule that advises DELETE, fed one resource per member of its proof table
// (proof/*.proof.md: what azure-rest-api-specs and Monitor's metric reference offer to show it in
// use, protected, billed elsewhere or between states), beside one truly unused resource: only
// that one gets DELETE advice (azure_fake.h names the descriptions the fake follows).
#include <gtest/gtest.h>

#include "tests/core/providers/azure/azure_fake.h"
#include "tests/support/proof_table.h"

namespace veydrin::azure {
namespace {

using testing::ProofRun;

// The shared fake under a suite name of this file's own (gtest requires one fixture per suite).
class AzureDeleteRulesTest : public AzureScannerTest {};

// One resource of a table: its name, members beside `properties`, and members inside it.
struct Row {
  std::string name;
  std::string top;
  std::string properties;
};

std::string id_of(const std::string& type, const std::string& name) {
  return "/subscriptions/sub-1/resourceGroups/rg/providers/" + type + "/" + name;
}

std::string resource(const std::string& type, const Row& row) {
  return R"({"id":")" + id_of(type, row.name) + R"(","name":")" + row.name + R"(","type":")" + type +
         R"(","location":"eastus",)" + row.top + R"("properties":{)" + row.properties + "}}";
}

std::vector<std::string> resources(const std::string& type, const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(resource(type, row));
  return out;
}

std::vector<std::string> names_of(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.name);
  return out;
}

// A CanNotDelete lock on one resource, as the subscription's lock list names it.
std::string lock_on(const std::string& resource_id) {
  return R"({"id":")" + resource_id +
         R"(/providers/Microsoft.Authorization/locks/keep","name":"keep","type":"Microsoft.Authorization/locks","properties":{"level":"CanNotDelete","notes":"production"}})";
}

constexpr const char* kVm =
    R"({"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm1"})";

TEST_F(AzureDeleteRulesTest, DiskRulesAdviseDeletingOnlyAnUnattachedSettledDisk) {
  ProofRun proof("tests/core/providers/azure/proof/azure_disk_unused.proof.md");
  const std::string by_vm =
      R"("managedBy":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm1",)";
  auto state = [](const std::string& value, const std::string& provisioning = "Succeeded",
                  const std::string& created = "2023-01-01T00:00:00Z") {
    return R"("creationData":{"createOption":"Empty"},"diskSizeGB":32,"diskState":")" + value +
           R"(","provisioningState":")" + provisioning + R"(","timeCreated":")" + created + R"(")";
  };
  const std::vector<Row> rows = {
      {"pvc-unused", R"("sku":{"name":"Premium_LRS","tier":"Premium"},)",
       state("Unattached") + R"(,"LastOwnershipUpdateTime":"2023-06-01T00:00:00Z")"},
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
      {"pvc-share-info", "",
       state("Unattached") +
           R"(,"maxShares":2,"shareInfo":[{"vmUri":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm3"}])"},
      {"pvc-updating", "", state("Unattached", "Updating")},
      {"pvc-creating", "", state("Unattached", "Creating")},
      {"pvc-deleting", "", state("Unattached", "Deleting")},
      {"pvc-tier-change", "", state("Unattached") + R"(,"propertyUpdatesInProgress":{"targetTier":"P30"})"},
      {"pvc-copying", "", state("Unattached") + R"(,"completionPercent":40.5)"},
      // Detached yesterday: its machine may take it back.
      {"pvc-detached-recently", "", state("Unattached") + R"(,"LastOwnershipUpdateTime":"2023-12-31T00:00:00Z")"},
      {"pvc-created-recently", "", state("Unattached", "Succeeded", "2023-12-30T00:00:00Z")},
      // The CSI driver's disk of a PersistentVolume whose StatefulSet is scaled to zero.
      {"pvc-for-pv",
       R"("tags":{"kubernetes.io-created-for-pv-name":"pvc-5c2e","kubernetes.io-created-for-pvc-name":"data-db-0","kubernetes.io-created-for-pvc-namespace":"shop"},)",
       state("Unattached")},
      {"pvc-locked", "", state("Unattached")},
  };
  collection("/providers/Microsoft.Compute/disks", resources("Microsoft.Compute/disks", rows));
  locks({lock_on(id_of("Microsoft.Compute/disks", "pvc-locked"))});
  auto s = scanner();
  const auto plain = s.scan_disks();
  const auto leftovers = s.scan_aks_orphan_pv_disks();
  proof.judge(plain, names_of(rows));
  proof.judge(leftovers, names_of(rows));
  EXPECT_EQ(ids_of(plain.found), (std::vector<std::string>{"pvc-unused", "pvc-locked"}));
  // The PersistentVolume's disk is reported once, by the Kubernetes rule, for review; a locked
  // disk is reviewed too.
  std::vector<std::string> advice;
  for (const auto& f : leftovers.found) advice.push_back(f.id + " " + f.action_type);
  EXPECT_EQ(advice, (std::vector<std::string>{"pvc-unused DELETE", "pvc-for-pv REVIEW", "pvc-locked REVIEW"}));
  EXPECT_TRUE(plain.unjudged.empty());
}

TEST_F(AzureDeleteRulesTest, PublicIpRulesAdviseDeletingOnlyAnUnboundSettledAddress) {
  ProofRun proof("tests/core/providers/azure/proof/azure_ip_unused.proof.md");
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
      {"aks-locked", "", ip + R"("provisioningState":"Succeeded")"},
  };
  collection("/providers/Microsoft.Network/publicIPAddresses", resources("Microsoft.Network/publicIPAddresses", rows));
  locks({lock_on(id_of("Microsoft.Network/publicIPAddresses", "aks-locked"))});
  auto s = scanner();
  const auto plain = s.scan_public_ips();
  const auto aks = s.scan_aks_orphan_public_ips();
  proof.judge(plain, names_of(rows));
  proof.judge(aks, names_of(rows));
  EXPECT_EQ(ids_of(plain.found), (std::vector<std::string>{"aks-unused", "aks-locked"}));
  EXPECT_EQ(ids_of(aks.found), (std::vector<std::string>{"aks-unused", "aks-locked"}));
  EXPECT_EQ(aks.found.back().action_type, "REVIEW");
  EXPECT_TRUE(aks.unjudged.empty());
}

TEST_F(AzureDeleteRulesTest, NicRuleAdvisesDeletingOnlyAnInterfaceNothingUses) {
  ProofRun proof("tests/core/providers/azure/proof/azure_nic_orphan.proof.md");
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
      {"locked", "", config + R"("provisioningState":"Succeeded")"},
  };
  const std::string type = "Microsoft.Network/networkInterfaces";
  collection("/providers/Microsoft.Network/networkInterfaces", resources(type, rows));
  locks({lock_on(id_of(type, "locked"))});
  const auto result = scanner().scan_nics();
  std::vector<std::string> fed;
  for (const auto& name : names_of(rows)) fed.push_back(id_of(type, name));
  proof.judge(result, fed);
  EXPECT_EQ(ids_of(result.found), (std::vector<std::string>{id_of(type, "unused"), id_of(type, "locked")}));
}

TEST_F(AzureDeleteRulesTest, PlanRuleAdvisesDeletingOnlyAReadyBilledPlanWithoutApps) {
  ProofRun proof("tests/core/providers/azure/proof/azure_plan_idle.proof.md");
  auto plan = [](int sites, const std::string& status, const std::string& provisioning) {
    return R"("numberOfSites":)" + std::to_string(sites) + R"(,"status":")" + status + R"(","provisioningState":")" +
           provisioning + R"(","numberOfWorkers":1)";
  };
  auto sku = [](const std::string& name, const std::string& tier) {
    return R"("sku":{"name":")" + name + R"(","tier":")" + tier + R"(","size":")" + name + R"(","capacity":1},)";
  };
  const std::string basic = sku("B1", "Basic");
  const std::vector<Row> rows = {
      {"unused", basic, plan(0, "Ready", "Succeeded")},
      {"apps", basic, plan(2, "Ready", "Succeeded")},
      {"pending", basic, plan(0, "Pending", "Succeeded")},
      {"creating", basic, plan(0, "Creating", "Succeeded")},
      {"in-progress", basic, plan(0, "Ready", "InProgress")},
      {"deleting", basic, plan(0, "Ready", "Deleting")},
      // An empty Free or Shared plan costs nothing; a Consumption or Flex Consumption plan bills
      // its apps' executions, and nothing while it has none.
      {"free", sku("F1", "Free"), plan(0, "Ready", "Succeeded")},
      {"shared", sku("D1", "Shared"), plan(0, "Ready", "Succeeded")},
      {"dynamic", R"("kind":"functionapp",)" + sku("Y1", "Dynamic"), plan(0, "Ready", "Succeeded")},
      {"flex", R"("kind":"functionapp,linux",)" + sku("FC1", "FlexConsumption"), plan(0, "Ready", "Succeeded")},
      {"locked", basic, plan(0, "Ready", "Succeeded")},
  };
  collection("/providers/Microsoft.Web/serverfarms", resources("Microsoft.Web/serverfarms", rows));
  locks({lock_on(id_of("Microsoft.Web/serverfarms", "locked"))});
  const auto result = scanner().scan_app_service_plans();
  proof.judge(result, names_of(rows));
  EXPECT_EQ(ids_of(result.found), (std::vector<std::string>{"unused", "locked"}));
}

TEST_F(AzureDeleteRulesTest, SnapshotRuleAdvisesDeletingOnlyAnOldSettledSnapshot) {
  ProofRun proof("tests/core/providers/azure/proof/azure_snapshot_old.proof.md");
  auto snapshot = [](const std::string& extra, const std::string& created = "2023-01-01T00:00:00Z") {
    return R"("creationData":{"createOption":"Copy"},"diskSizeGB":10,"timeCreated":")" + created + R"(",)" + extra;
  };
  const std::vector<Row> rows = {
      {"unused", "", snapshot(R"("diskState":"Unattached","provisioningState":"Succeeded","incremental":true)")},
      {"exporting", "", snapshot(R"("diskState":"ActiveSAS","provisioningState":"Succeeded")")},
      {"ready-to-upload", "", snapshot(R"("diskState":"ReadyToUpload","provisioningState":"Succeeded")")},
      {"uploading", "", snapshot(R"("diskState":"ActiveUpload","provisioningState":"Succeeded")")},
      {"copying", "", snapshot(R"("diskState":"Unattached","provisioningState":"Succeeded","completionPercent":40.5)")},
      {"creating", "", snapshot(R"("provisioningState":"Creating")")},
      {"recent", "", snapshot(R"("diskState":"Unattached","provisioningState":"Succeeded")", "2023-12-01T00:00:00Z")},
      {"locked", "", snapshot(R"("diskState":"Unattached","provisioningState":"Succeeded")")},
  };
  // What was built from a snapshot names it: an image's disk, or a gallery image version's source
  // or disk image.
  std::vector<Row> sources;
  for (const char* name : {"os-image", "data-image", "gallery-source", "gallery-os", "gallery-data"})
    sources.push_back({name, "", snapshot(R"("diskState":"Unattached","provisioningState":"Succeeded")")});
  auto rows_and_sources = rows;
  rows_and_sources.insert(rows_and_sources.end(), sources.begin(), sources.end());
  const auto from = [](const std::string& name) {
    return R"({"id":")" + id_of("Microsoft.Compute/snapshots", name) + R"("})";
  };
  collection("/providers/Microsoft.Compute/snapshots", resources("Microsoft.Compute/snapshots", rows_and_sources));
  locks({lock_on(id_of("Microsoft.Compute/snapshots", "locked"))});
  collection(
      "/providers/Microsoft.Compute/images",
      {resource("Microsoft.Compute/images",
                {"os", "",
                 R"("storageProfile":{"osDisk":{"osType":"Linux","osState":"Generalized","snapshot":)" +
                     from("os-image") + R"(}},"provisioningState":"Succeeded")"}),
       resource("Microsoft.Compute/images",
                {"data", "",
                 R"("storageProfile":{"osDisk":{"osType":"Linux","osState":"Generalized",)"
                 R"("blobUri":"https://acct.blob.core.windows.net/vhds/os.vhd"},"dataDisks":[{"lun":1,"snapshot":)" +
                     from("data-image") + R"(}]},"provisioningState":"Succeeded")"})});
  gallery_versions(
      {R"({"id":"v1","name":"1.0.0","properties":{"storageProfile":{"source":)" + from("gallery-source") + "}}}",
       R"({"id":"v2","name":"2.0.0","properties":{"storageProfile":{"osDiskImage":{"source":)" + from("gallery-os") +
           R"(,"hostCaching":"ReadOnly"}}}})",
       R"({"id":"v3","name":"3.0.0","properties":{"storageProfile":{"dataDiskImages":[{"lun":0,"source":)" +
           from("gallery-data") + "}]}}}"});
  const auto result = scanner().scan_snapshots();
  proof.judge(result, names_of(rows_and_sources));
  EXPECT_EQ(ids_of(result.found), (std::vector<std::string>{"unused", "locked", "os-image", "data-image",
                                                            "gallery-source", "gallery-os", "gallery-data"}));
}

TEST_F(AzureDeleteRulesTest, SnapshotWhoseImagesCannotBeListedIsUnjudged) {
  collection("/providers/Microsoft.Compute/snapshots",
             {resource("Microsoft.Compute/snapshots",
                       {"old", "",
                        R"("diskSizeGB":10,"timeCreated":"2023-01-01T00:00:00Z","diskState":"Unattached",)"
                        R"("provisioningState":"Succeeded")"})});
  list(std::string(kSub) + "/providers/Microsoft.Compute/galleries",
       R"({"error":{"code":"AuthorizationFailed","message":"no access"}})", 403);
  const auto result = scanner().scan_snapshots();
  EXPECT_TRUE(result.found.empty());
  EXPECT_EQ(requests_of(result.unjudged), std::vector<std::string>{"old images"});
}

// Monitor publishes "Percentage CPU" (Maximum) and "Network In Total" / "Network Out Total"
// (Total) for every running machine; the subscription-wide list gives the run-time states only
// with statusOnly=true. A machine without a power state, or not yet measured, is unjudged.
TEST_F(AzureDeleteRulesTest, VmRuleAdvisesDeletingOnlyAMeasuredIdleSettledMachine) {
  ProofRun proof("tests/core/providers/azure/proof/azure_vm_idle.proof.md");
  auto vm = [](const std::string& name, const std::string& provisioning, const std::string& power,
               const std::string& members = "") {
    const std::string statuses = R"({"code":"ProvisioningState/)" + provisioning + R"(","level":"Info"})" +
                                 (power.empty() ? ""
                                                : R"(,{"code":"PowerState/)" + power +
                                                      R"(","level":"Info","displayStatus":"VM )" + power + R"("})");
    return R"({"id":"/subscriptions/sub-1/vm/)" + name + R"(","name":")" + name +
           R"(","location":"eu","properties":{)" + members +
           R"("vmId":"0","provisioningState":"Succeeded","timeCreated":"2023-06-01T00:00:00Z","instanceView":{"statuses":[)" +
           statuses + "]}}}";
  };
  const std::string rg = "/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/";
  // The list's own provisioningState (Updating), and a creation within the look-back, pass.
  std::vector<std::string> items = {
      vm("vm-unused", "succeeded", "running"),
      vm("vm-unmeasured", "succeeded", "running"),
      vm("vm-no-power", "succeeded", ""),
      vm("vm-extension-failed", "failed/VMExtensionProvisioningError", "running"),
      vm("vm-scale-set", "succeeded", "running",
         R"("virtualMachineScaleSet":{"id":")" + rg + R"(virtualMachineScaleSets/ss"},)"),
      vm("vm-creating", "creating", "running"),
      vm("vm-deallocated", "succeeded", "deallocated"),
      vm("vm-stopping", "succeeded", "stopping"),
      vm("vm-busy-cpu", "succeeded", "running"),
      vm("vm-busy-in", "succeeded", "running"),
      vm("vm-busy-out", "succeeded", "running"),
      vm("vm-dedicated-host", "succeeded", "running", R"("host":{"id":")" + rg + R"(hostGroups/hg/hosts/h1"},)"),
      vm("vm-host-group", "succeeded", "running", R"("hostGroup":{"id":")" + rg + R"(hostGroups/hg"},)"),
      vm("vm-reserved", "succeeded", "running",
         R"("capacityReservation":{"capacityReservationGroup":{"id":")" + rg + R"(capacityReservationGroups/crg"}},)"),
      vm("vm-locked", "succeeded", "running"),
  };
  auto replace = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  items.push_back(replace(vm("vm-updating", "succeeded", "running"), R"("provisioningState":"Succeeded")",
                          R"("provisioningState":"Updating")"));
  items.push_back(replace(vm("vm-new", "succeeded", "running"), "2023-06-01T00:00:00Z", "2023-12-30T00:00:00Z"));
  virtual_machines(items);
  locks({lock_on("/subscriptions/sub-1/vm/vm-locked")});
  for (const char* name : {"vm-unused", "vm-extension-failed", "vm-scale-set", "vm-creating", "vm-updating", "vm-new",
                           "vm-dedicated-host", "vm-host-group", "vm-reserved", "vm-locked"})
    vm_load(std::string("/subscriptions/sub-1/vm/") + name, 0.5);
  vm_load("/subscriptions/sub-1/vm/vm-busy-cpu", 35.0);
  vm_load("/subscriptions/sub-1/vm/vm-busy-in", 0.5, 80.0 * 1024 * 1024);
  vm_load("/subscriptions/sub-1/vm/vm-busy-out", 0.5, 1024.0, 80.0 * 1024 * 1024);
  metrics("/subscriptions/sub-1/vm/vm-unmeasured", {{"Percentage CPU", Published{"Maximum", {}}}});
  const auto result = scanner().scan_idle_vms();
  proof.judge(result, {"vm-unused", "vm-scale-set", "vm-creating", "vm-updating", "vm-deallocated", "vm-stopping",
                       "vm-new", "vm-busy-cpu", "vm-busy-in", "vm-busy-out", "vm-dedicated-host", "vm-host-group",
                       "vm-reserved", "vm-locked"});
  std::vector<std::string> advice;
  for (const auto& f : result.found) advice.push_back(f.id + " " + f.action_type);
  EXPECT_EQ(advice, (std::vector<std::string>{"vm-unused DELETE", "vm-extension-failed DELETE", "vm-busy-in RIGHTSIZE",
                                              "vm-busy-out RIGHTSIZE", "vm-dedicated-host REVIEW",
                                              "vm-host-group REVIEW", "vm-reserved REVIEW", "vm-locked REVIEW"}));
  EXPECT_EQ(requests_of(result.unjudged),
            (std::vector<std::string>{"vm-unmeasured Percentage CPU", "vm-no-power instanceView"}));
  // The subscription-wide list never asks for an expansion it may not have.
  for (const auto& r : server.requests()) EXPECT_EQ(r.target.find("expand"), std::string::npos) << r.target;
}

// Sql Database: status (Online; Paused, Resuming, Scaling, Copying, Creating pass), secondaryType
// (a replica standing by), managedBy, elasticPoolId (billed through its pool), failoverGroupId,
// creationDate, the load (dtu_consumption_percent, else cpu_percent), successful connections
// and the replication links of a primary. A database Monitor has not measured is unjudged.
TEST_F(AzureDeleteRulesTest, SqlRuleAdvisesDeletingOnlyAMeasuredIdleUnlinkedPrimary) {
  ProofRun proof("tests/core/providers/azure/proof/azure_sql_idle.proof.md");
  list(
      std::string(kSub) + "/providers/Microsoft.Sql/servers",
      R"({"value":[{"id":"/subscriptions/sub-1/sql/s1","name":"s1","location":"eu","properties":{"state":"Ready"}}]})");
  auto db = [](const std::string& name, const std::string& properties, const std::string& top = "") {
    return R"({"id":"/subscriptions/sub-1/sql/s1/db/)" + name + R"(","name":")" + name + R"(","location":"eu",)" + top +
           R"("sku":{"name":"S0","tier":"Standard"},"properties":{)" + properties +
           R"(,"creationDate":"2023-01-01T00:00:00Z"}})";
  };
  const std::string online = R"("status":"Online")";
  const std::vector<std::string> dbs = {
      db("unused", online),
      db("unmeasured", online),
      db("vcore-unmeasured", online),
      db("paused", R"("status":"Paused")"),
      db("resuming", R"("status":"Resuming")"),
      db("scaling", R"("status":"Scaling")"),
      db("copying", R"("status":"Copying")"),
      db("creating", R"("status":"Creating")"),
      db("geo-secondary", online + R"(,"secondaryType":"Geo")"),
      db("named-replica", online + R"(,"secondaryType":"Named")"),
      db("managed", online,
         R"("managedBy":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Synapse/workspaces/w",)"),
      db("pooled", online + R"(,"elasticPoolId":"/subscriptions/sub-1/sql/s1/elasticPools/pool1")"),
      db("failover-member", online + R"(,"failoverGroupId":"/subscriptions/sub-1/sql/s1/failoverGroups/fg")"),
      R"({"id":"/subscriptions/sub-1/sql/s1/db/new","name":"new","location":"eu","properties":{"status":"Online","creationDate":"2023-12-30T00:00:00Z"}})",
      db("busy", online),
      db("vcore-busy", online),
      db("connected", online),
      db("replicating", online),
      db("locked", online),
  };
  std::string body = R"({"value":[)";
  for (std::size_t i = 0; i < dbs.size(); ++i) body += (i ? "," : "") + dbs[i];
  list("/subscriptions/sub-1/sql/s1/databases", body + "]}");
  const std::string at = "/subscriptions/sub-1/sql/s1/db/";
  for (const char* name : {"unused", "paused", "resuming", "scaling", "copying", "creating", "geo-secondary",
                           "named-replica", "managed", "pooled", "failover-member", "new", "locked"})
    database_load(at + name, 0.5);
  database_load(at + "busy", 45.0);
  metrics(at + "vcore-busy",
          {{"dtu_consumption_percent", Published{"Maximum", {0.0}}}, {"cpu_percent", Published{"Maximum", {40.0}}}});
  database_load(at + "connected", 0.5, {0.0, 3.0});
  database_load(
      at + "replicating", 0.5, {},
      R"({"id":"/subscriptions/sub-1/sql/s1/db/replicating/replicationLinks/l1","name":"l1","properties":{"partnerServer":"s2","role":"Primary"}})");
  metrics(at + "unmeasured", {{"dtu_consumption_percent", Published{"Maximum", {}}}});
  metrics(at + "vcore-unmeasured",
          {{"dtu_consumption_percent", Published{"Maximum", {0.0}}}, {"cpu_percent", Published{"Maximum", {}}}});
  locks({lock_on(at + "locked")});
  const auto result = scanner().scan_idle_sql();
  proof.judge(result, {"unused", "paused", "resuming", "scaling", "copying", "creating", "geo-secondary",
                       "named-replica", "managed", "pooled", "failover-member", "new", "busy", "vcore-busy",
                       "connected", "replicating", "locked"});
  std::vector<std::string> advice;
  for (const auto& f : result.found) advice.push_back(f.id + " " + f.action_type);
  EXPECT_EQ(advice, (std::vector<std::string>{"unused DELETE", "locked REVIEW"}));
  EXPECT_EQ(requests_of(result.unjudged),
            (std::vector<std::string>{"unmeasured dtu_consumption_percent", "vcore-unmeasured cpu_percent"}));
}

// Storage: UsedCapacity is published hourly with Average only (asked for Maximum, its points
// carry no value); a capacity with no value is unknown, never 0 GB. An account that stores nothing
// but serves requests (Transactions, Total, published only for hours with requests) is in use.
// provisioningState Creating and ResolvingDNS pass, as does an account created within the look-back.
TEST_F(AzureDeleteRulesTest, StorageRuleAdvisesDeletingOnlyAnAccountMeasuredEmpty) {
  ProofRun proof("tests/core/providers/azure/proof/azure_blob_no_lifecycle.proof.md");
  auto account = [](const std::string& name, const std::string& state,
                    const std::string& created = "2023-01-01T00:00:00Z") {
    return R"({"id":"/subscriptions/sub-1/st/)" + name + R"(","name":")" + name +
           R"(","location":"eu","kind":"StorageV2","sku":{"name":"Standard_LRS","tier":"Standard"},)"
           R"("properties":{"provisioningState":")" +
           state + R"(","creationTime":")" + created + R"("}})";
  };
  collection("/providers/Microsoft.Storage/storageAccounts",
             {account("unused", "Succeeded"), account("holding", "Succeeded"), account("unmeasured", "Succeeded"),
              account("serving", "Succeeded"), account("creating", "Creating"), account("resolving", "ResolvingDNS"),
              account("new", "Succeeded", "2023-12-31T00:00:00Z"), account("locked", "Succeeded")});
  for (const char* name : {"unused", "locked", "new"})
    metrics(std::string("/subscriptions/sub-1/st/") + name,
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
  locks({lock_on("/subscriptions/sub-1/st/locked")});
  const auto result = scanner().scan_storage_containers();
  proof.judge(result, {"unused", "holding", "serving", "creating", "resolving", "new", "locked"});
  EXPECT_EQ(ids_of(result.found), (std::vector<std::string>{"unused", "locked"}));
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
