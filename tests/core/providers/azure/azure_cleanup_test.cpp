// Each Azure cleanup operation reads the finding's resource again and judges it as its check
// does: one still unused is deleted, one put to use since the scan is left (and sent no delete),
// one gone is left "no longer found". The machine's delete keeps its disks, interfaces and
// addresses: every deleteOption "Delete" is set to "Detach" first (azure_fake.h names the
// descriptions the fake follows).
#include <gtest/gtest.h>

#include "core/providers/azure/azure_cleanups.h"
#include "tests/core/providers/azure/azure_fake.h"

namespace veydrin::azure {
namespace {

class AzureCleanupTest : public AzureScannerTest {
 protected:
  std::vector<std::string> sent(const std::string& method) {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      if (r.method == method) out.push_back(r.path);
    return out;
  }
};

std::string arm(const std::string& type, const std::string& name) {
  return "/subscriptions/sub-1/resourceGroups/rg/providers/" + type + "/" + name;
}

// One kind: its collection, and the JSON of a resource named `name` unused or in use.
struct Kind {
  const char* resource_type;
  const char* type;
  CleanupResult (*clean)(const AzureScanner&, const WastedResource&);
  std::string (*resource)(const std::string& name, bool in_use);
  bool by_id = false;
};

std::string with(const std::string& type, const std::string& name, const std::string& rest) {
  return R"({"id":")" + arm(type, name) + R"(","name":")" + name + R"(","location":"eu",)" + rest + "}";
}

const Kind kKinds[] = {
    {"Managed Disk", "Microsoft.Compute/disks", clean_managed_disk,
     [](const std::string& n, bool used) {
       return with(
           "Microsoft.Compute/disks", "pvc-" + n,
           used
               ? R"("managedBy":"/subscriptions/sub-1/vm/vm1","properties":{"diskState":"Attached","timeCreated":"2023-01-01T00:00:00Z"})"
               : R"("properties":{"diskState":"Unattached","timeCreated":"2023-01-01T00:00:00Z"})");
     }},
    {"K8s Orphan PV (AKS)", "Microsoft.Compute/disks", clean_aks_orphan_disk,
     [](const std::string& n, bool used) {
       return with(
           "Microsoft.Compute/disks", "pvc-" + n,
           used
               ? R"("properties":{"diskState":"Unattached","timeCreated":"2023-01-01T00:00:00Z","LastOwnershipUpdateTime":"2023-12-31T12:00:00Z"})"
               : R"("properties":{"diskState":"Unattached","timeCreated":"2023-01-01T00:00:00Z"})");
     }},
    {"Snapshot", "Microsoft.Compute/snapshots", clean_snapshot,
     [](const std::string& n, bool used) {
       return with("Microsoft.Compute/snapshots", "pvc-" + n,
                   std::string(R"("properties":{"timeCreated":"2023-01-01T00:00:00Z","diskState":")") +
                       (used ? "ActiveSAS" : "Unattached") + R"("})");
     }},
    {"Public IP", "Microsoft.Network/publicIPAddresses", clean_public_ip,
     [](const std::string& n, bool used) {
       return with("Microsoft.Network/publicIPAddresses", "pvc-" + n,
                   used ? R"("properties":{"ipConfiguration":{"id":"/subscriptions/sub-1/nic/n/ipConfigurations/c"}})"
                        : R"("properties":{"provisioningState":"Succeeded"})");
     }},
    {"K8s Orphan IP (AKS)", "Microsoft.Network/publicIPAddresses", clean_aks_orphan_ip,
     [](const std::string& n, bool used) {
       return with("Microsoft.Network/publicIPAddresses", "kubernetes-" + n,
                   used ? R"("properties":{"natGateway":{"id":"/subscriptions/sub-1/natGateways/ng"}})"
                        : R"("properties":{"provisioningState":"Succeeded"})");
     }},
    {"Network Interface", "Microsoft.Network/networkInterfaces", clean_network_interface,
     [](const std::string& n, bool used) {
       return with("Microsoft.Network/networkInterfaces", "pvc-" + n,
                   used ? R"("properties":{"virtualMachine":{"id":"/subscriptions/sub-1/vm/vm1"}})"
                        : R"("properties":{"provisioningState":"Succeeded"})");
     },
     true},
    {"App Service Plan", "Microsoft.Web/serverfarms", clean_app_service_plan,
     [](const std::string& n, bool used) {
       return with("Microsoft.Web/serverfarms", "pvc-" + n,
                   std::string(R"("sku":{"name":"B1","tier":"Basic"},"properties":{"numberOfSites":)") +
                       (used ? "1" : "0") + R"(,"status":"Ready"})");
     }},
};

// The finding the scan made of a resource named `name`.
WastedResource finding_of(const Kind& kind, const std::string& name) {
  const std::string prefix = std::string(kind.resource_type).starts_with("K8s Orphan IP") ? "kubernetes-" : "pvc-";
  return {
      kind.by_id ? arm(kind.type, prefix + name) : prefix + name, "Azure", "eu", kind.resource_type, "", 0, "DELETE"};
}

std::string provider_path(const std::string& type) { return "/providers/" + type; }

TEST_F(AzureCleanupTest, EachOperationDeletesOnlyWhatItsFreshReadStillShowsUnused) {
  server.on("DELETE", "*", FakeResponse::text(200, ""));
  auto s = scanner();
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind.resource_type);
    collection(provider_path(kind.type), {kind.resource("unused", false), kind.resource("used", true)});
    const std::size_t before = sent("DELETE").size();
    const auto used = kind.clean(s, finding_of(kind, "used"));
    EXPECT_FALSE(used.cleaned);
    EXPECT_FALSE(used.reason.empty());
    const auto gone = kind.clean(s, finding_of(kind, "gone"));
    EXPECT_FALSE(gone.cleaned);
    EXPECT_EQ(gone.reason, "no longer found");
    EXPECT_EQ(sent("DELETE").size(), before);  // neither is sent a delete
    EXPECT_TRUE(kind.clean(s, finding_of(kind, "unused")).cleaned);
    ASSERT_EQ(sent("DELETE").size(), before + 1);
    const std::string prefix = std::string(kind.resource_type).starts_with("K8s Orphan IP") ? "kubernetes-" : "pvc-";
    EXPECT_EQ(sent("DELETE").back(), arm(kind.type, prefix + "unused"));
  }
}

// The metric rules judge again over the look-back: a database or account busy since the scan,
// and a machine whose CPU rose, are left.
TEST_F(AzureCleanupTest, MetricRulesJudgeTheLookBackAgain) {
  server.on("DELETE", "*", FakeResponse::text(200, ""));
  list(std::string(kSub) + "/providers/Microsoft.Sql/servers",
       R"({"value":[{"id":"/subscriptions/sub-1/sql/s1","name":"s1","location":"eu"}]})");
  list("/subscriptions/sub-1/sql/s1/databases", R"({"value":[
    {"id":"/subscriptions/sub-1/sql/s1/db/quiet","name":"quiet","location":"eu","properties":{"status":"Online"}},
    {"id":"/subscriptions/sub-1/sql/s1/db/busy","name":"busy","location":"eu","properties":{"status":"Online"}}]})");
  database_load("/subscriptions/sub-1/sql/s1/db/quiet", 0.5);
  database_load("/subscriptions/sub-1/sql/s1/db/busy", 0.5, {12.0});
  collection("/providers/Microsoft.Storage/storageAccounts",
             {R"({"id":"/subscriptions/sub-1/st/quiet","name":"quiet","location":"eu","sku":{"name":"Standard_LRS"}})",
              R"({"id":"/subscriptions/sub-1/st/busy","name":"busy","location":"eu","sku":{"name":"Standard_LRS"}})"});
  metrics("/subscriptions/sub-1/st/quiet",
          {{"UsedCapacity", Published{"Average", {0.0}}}, {"Transactions", Published{"Total", {}}}});
  metrics("/subscriptions/sub-1/st/busy",
          {{"UsedCapacity", Published{"Average", {0.0}}}, {"Transactions", Published{"Total", {90.0}}}});
  auto s = scanner();
  auto sql = [&](const char* name) {
    return clean_sql_database(s, {name, "Azure", "eu", "SQL Database", "", 0, "DELETE"});
  };
  auto account = [&](const char* name) {
    return clean_storage_account(s, {name, "Azure", "eu", "Storage Account", "", 0, "DELETE"});
  };
  EXPECT_EQ(sql("busy").reason, "in use: clients connected in the last 7 days");
  EXPECT_EQ(account("busy").reason, "in use: served requests in the last 7 days");
  EXPECT_EQ(sql("gone").reason, "no longer found");
  EXPECT_EQ(account("gone").reason, "no longer found");
  EXPECT_TRUE(sent("DELETE").empty());
  EXPECT_TRUE(sql("quiet").cleaned);
  EXPECT_TRUE(account("quiet").cleaned);
  EXPECT_EQ(sent("DELETE"),
            (std::vector<std::string>{"/subscriptions/sub-1/sql/s1/db/quiet", "/subscriptions/sub-1/st/quiet"}));
}

// A machine whose OS disk, data disks, network interfaces and public IP configurations carry
// deleteOption "Delete" (Compute 2023-03-01) would take them along: one PATCH sets each to
// "Detach", waited for, before the delete; a refused update leaves the machine.
TEST_F(AzureCleanupTest, AMachineIsDeletedAloneAfterItsDeleteOptionsAreSetToDetach) {
  const std::string vm_id = "/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/";
  auto machine = [&](const std::string& name, const std::string& power) {
    return R"({"id":")" + vm_id + name + R"(","name":")" + name + R"(","location":"eu","properties":{
      "vmId":"1","provisioningState":"Succeeded","timeCreated":"2023-01-01T00:00:00Z",
      "hardwareProfile":{"vmSize":"Standard_D2s_v5"},
      "storageProfile":{"imageReference":{"publisher":"Canonical","offer":"ubuntu","sku":"22_04","version":"latest"},
        "osDisk":{"osType":"Linux","name":"os","createOption":"FromImage","caching":"ReadWrite","managedDisk":{"id":"/subscriptions/sub-1/disks/os","storageAccountType":"Premium_LRS"},"deleteOption":"Delete","diskSizeGB":30},
        "dataDisks":[{"lun":0,"name":"data0","createOption":"Attach","managedDisk":{"id":"/subscriptions/sub-1/disks/data0"},"deleteOption":"Delete"},
                     {"lun":1,"name":"data1","createOption":"Attach","managedDisk":{"id":"/subscriptions/sub-1/disks/data1"},"deleteOption":"Detach"}]},
      "networkProfile":{"networkInterfaces":[{"id":"/subscriptions/sub-1/nics/nic0","properties":{"primary":true,"deleteOption":"Delete"}}],
        "networkInterfaceConfigurations":[{"name":"cfg","properties":{"primary":false,"deleteOption":"Delete","ipConfigurations":[
          {"name":"ip","properties":{"publicIPAddressConfiguration":{"name":"pip","properties":{"deleteOption":"Delete"}}}}]}}]},
      "instanceView":{"statuses":[{"code":"ProvisioningState/succeeded"},{"code":"PowerState/)" +
           power + R"("}]}}})";
  };
  virtual_machines({machine("quiet", "running"), machine("refused", "running"), machine("busy", "running")});
  for (const char* name : {"quiet", "refused"}) vm_load(vm_id + name, 0.5);
  vm_load(vm_id + "busy", 60.0);
  std::string update;
  server.on("PATCH", vm_id + "quiet", [&](const FakeRequest& r) {
    update = r.body;
    FakeResponse answer = FakeResponse::text(200, R"({"id":")" + vm_id + R"(quiet"})", "application/json");
    answer.headers.push_back({"Azure-AsyncOperation", server.base_url() + "/operations/patch-1"});
    return answer;
  });
  server.on("GET", "/operations/patch-1", FakeResponse::text(200, R"({"status":"Succeeded"})", "application/json"));
  server.on("PATCH", vm_id + "refused",
            FakeResponse::text(409, R"({"error":{"code":"OperationNotAllowed","message":"The VM is locked"}})",
                               "application/json"));
  server.on("DELETE", "*", FakeResponse::text(200, ""));
  auto s = scanner();
  auto clean = [&](const char* name) {
    return clean_virtual_machine(s, {name, "Azure", "eu", "Virtual Machine", "", 0, "DELETE"});
  };
  EXPECT_EQ(clean("busy").reason, "in use: CPU up to 60.0%");
  const auto refused = clean("refused");
  EXPECT_FALSE(refused.cleaned);
  EXPECT_NE(refused.reason.find("OperationNotAllowed"), std::string::npos) << refused.reason;
  EXPECT_EQ(clean("gone").reason, "no longer found");
  EXPECT_TRUE(sent("DELETE").empty());
  EXPECT_TRUE(clean("quiet").cleaned);
  // The update went first, then the delete of the machine alone.
  std::vector<std::string> changes;
  for (const auto& r : server.requests())
    if (r.method == "PATCH" || r.method == "DELETE") changes.push_back(r.method + " " + r.path);
  EXPECT_EQ(changes, (std::vector<std::string>{"PATCH " + vm_id + "refused", "PATCH " + vm_id + "quiet",
                                               "DELETE " + vm_id + "quiet"}));
  const json::Value body = json::parse(update);
  const json::Value& storage = body["properties"]["storageProfile"];
  EXPECT_EQ(storage["osDisk"]["deleteOption"], "Detach");
  EXPECT_EQ(storage["dataDisks"][0]["deleteOption"], "Detach");
  EXPECT_EQ(storage["dataDisks"][1]["deleteOption"], "Detach");
  EXPECT_EQ(storage["dataDisks"].size(), 2u);  // the array whole, as a PATCH replaces it
  const json::Value& network = body["properties"]["networkProfile"];
  EXPECT_EQ(network["networkInterfaces"][0]["properties"]["deleteOption"], "Detach");
  EXPECT_EQ(network["networkInterfaceConfigurations"][0]["properties"]["deleteOption"], "Detach");
  EXPECT_EQ(network["networkInterfaceConfigurations"][0]["properties"]["ipConfigurations"][0]["properties"]
                   ["publicIPAddressConfiguration"]["properties"]["deleteOption"],
            "Detach");
  EXPECT_FALSE(body["properties"].contains("instanceView"));
}

}  // namespace
}  // namespace veydrin::azure
