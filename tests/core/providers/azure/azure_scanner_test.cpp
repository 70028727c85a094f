// The Azure scanner against the fake Resource Manager and identity platform on 127.0.0.1
// (azure_fake.h names the descriptions it follows).
#include <gtest/gtest.h>

#include "core/providers/azure/azure_cleanups.h"
#include "tests/core/providers/azure/azure_fake.h"

namespace veydrin::azure {
namespace {

TEST_F(AzureScannerTest, ResourceChecksReportTheirWaste) {
  list(
      std::string(kSub) + "/providers/Microsoft.Compute/disks",
      R"({"value":[{"id":"/subscriptions/sub-1/d/d1","name":"d1","location":"eastus","properties":{"diskState":"Unattached","diskSizeGB":128,"timeCreated":"2023-01-01T00:00:00Z"}},
                    {"id":"/subscriptions/sub-1/d/d2","name":"d2","location":"eastus","properties":{"diskState":"unattached","diskSizeGB":1,"timeCreated":"2023-01-01T00:00:00Z"}},
                    {"id":"/subscriptions/sub-1/d/d3","name":"d3","location":"eastus","properties":{"diskState":"Attached","diskSizeGB":1,"timeCreated":"2023-01-01T00:00:00Z"}}]})");
  list(
      std::string(kSub) + "/providers/Microsoft.Network/publicIPAddresses",
      R"({"value":[{"id":"/subscriptions/sub-1/ip/ip1","name":"ip1","location":"westus","properties":{"ipConfiguration":null}},
                    {"id":"/subscriptions/sub-1/ip/ip2","name":"ip2","location":"westus","properties":{}},
                    {"id":"/subscriptions/sub-1/ip/ip3","name":"ip3","location":"westus","properties":{"ipConfiguration":{}}}]})");
  list(std::string(kSub) + "/providers/Microsoft.Web/serverfarms",
       R"({"value":[
         {"id":"/p1","name":"p1","location":"eu","properties":{"numberOfSites":0,"status":"Ready"},"sku":{"name":"B1","tier":"Basic"}},
         {"id":"/p2","name":"p2","location":"eu","properties":{"numberOfSites":0,"status":"Ready"},"sku":{"name":"P1v2","tier":"PremiumV2"}},
         {"id":"/p3","name":"p3","location":"eu","properties":{"numberOfSites":0,"status":"Ready"},"sku":{"name":"P1v3","tier":"PremiumV3"}},
         {"id":"/p4","name":"p4","location":"eu","properties":{"numberOfSites":0,"status":"Ready"},"sku":{"name":"F1","tier":"Free"}},
         {"id":"/p5","name":"p5","location":"eu","properties":{"numberOfSites":2,"status":"Ready"},"sku":{"name":"B1","tier":"Basic"}}]})");
  list(
      std::string(kSub) + "/providers/Microsoft.Network/networkInterfaces",
      R"({"value":[{"id":"/subscriptions/sub-1/nic1","name":"nic1","location":"eu","properties":{"virtualMachine":null}},
                    {"id":"/subscriptions/sub-1/nic2","name":"nic2","location":"eu","properties":{"virtualMachine":{"id":"x"}}}]})");
  list(std::string(kSub) + "/providers/Microsoft.Compute/snapshots",
       R"({"value":[
         {"id":"/s1","name":"s1","location":"eu","properties":{"timeCreated":"2023-07-04T23:59:59Z","diskSizeGB":100}},
         {"id":"/s2","name":"s2","location":"eu","properties":{"timeCreated":"2023-07-05T00:00:00Z","diskSizeGB":100}},
         {"id":"/s3","name":"s3","location":"eu","properties":{"timeCreated":"31/12/2023","diskSizeGB":100}}]})");
  auto s = scanner();
  EXPECT_EQ(s.scan_disks().found,
            (Findings{{"d1", "Azure", "eastus", "Managed Disk", "Unattached 128GB", 19.2, "DELETE"}}));
  EXPECT_EQ(s.scan_public_ips().found,
            (Findings{{"ip1", "Azure", "westus", "Public IP", "Unattached Public IP", 3.65, "DELETE"},
                      {"ip2", "Azure", "westus", "Public IP", "Unattached Public IP", 3.65, "DELETE"}}));
  EXPECT_EQ(s.scan_app_service_plans().found,
            (Findings{{"p1", "Azure", "eu", "App Service Plan", "Empty Plan (0 Apps), Tier: B1", 54.75, "DELETE"},
                      {"p2", "Azure", "eu", "App Service Plan", "Empty Plan (0 Apps), Tier: P1v2", 146.0, "DELETE"},
                      {"p3", "Azure", "eu", "App Service Plan", "Empty Plan (0 Apps), Tier: P1v3", 73.0, "DELETE"}}));
  EXPECT_EQ(s.scan_nics().found, (Findings{{"/subscriptions/sub-1/nic1", "Azure", "eu", "Network Interface",
                                            "Orphaned NIC: nic1", 0.5, "DELETE"}}));
  // 180 days before 2024-01-01 is 2023-07-05T00:00:00Z: only the snapshot strictly before it.
  EXPECT_EQ(s.scan_snapshots().found,
            (Findings{{"s1", "Azure", "eu", "Snapshot", "Old Snapshot (>180 days). Size: 100GB", 5.0, "DELETE"}}));
}

TEST_F(AzureScannerTest, MetricChecksUseThePolicyThreshold) {
  virtual_machines(
      {R"({"id":"/subscriptions/sub-1/vm/a","name":"a","location":"eu","properties":{"instanceView":{"statuses":[{"code":"ProvisioningState/succeeded"},{"code":"PowerState/running"}]}}})",
       R"({"id":"/subscriptions/sub-1/vm/b","name":"b","location":"eu","properties":{"instanceView":{"statuses":[{"code":"PowerState/running"}]}}})",
       R"({"id":"/subscriptions/sub-1/vm/c","name":"c","location":"eu","properties":{"instanceView":{"statuses":[{"code":"PowerState/running"}]}}})",
       R"({"id":"/subscriptions/sub-1/vm/d","name":"d","location":"eu","properties":{"instanceView":{"statuses":[{"code":"PowerState/deallocated"}]}}})"});
  vm_load("/subscriptions/sub-1/vm/a", 1.5);
  vm_load("/subscriptions/sub-1/vm/b", 2.0);
  vm_load("/subscriptions/sub-1/vm/c", 22.0);
  EXPECT_EQ(
      scanner().scan_idle_vms().found,
      (Findings{{"a", "Azure", "eu", "Virtual Machine", "Idle CPU (Max 1.5%)", 70.0, "DELETE"},
                {"b", "Azure", "eu", "Virtual Machine", "Low CPU (Max 2.0%). Suggest Downgrade.", 35.0, "RIGHTSIZE"}}));
  auto with_policy = scanner(ScanPolicy{25.0, 5.0, 7}).scan_idle_vms().found;
  ASSERT_EQ(with_policy.size(), 3u);
  EXPECT_EQ(with_policy[2].details, "Idle CPU (Max 22.0%)");
  for (const auto& r : server.requests()) EXPECT_EQ(r.path.find("/vm/d/"), std::string::npos) << r.target;

  list(std::string(kSub) + "/providers/Microsoft.Sql/servers",
       R"({"value":[{"id":"/subscriptions/sub-1/sql/s1","name":"s1","location":"eu"}]})");
  list("/subscriptions/sub-1/sql/s1/databases", R"({"value":[
    {"id":"/subscriptions/sub-1/sql/s1/db/master","name":"master","location":"eu"},
    {"id":"/subscriptions/sub-1/sql/s1/db/a","name":"a","location":"eu"},
    {"id":"/subscriptions/sub-1/sql/s1/db/b","name":"b","location":"eu"}]})");
  metrics("/subscriptions/sub-1/sql/s1/db/a", {{"dtu_consumption_percent", Published{"Maximum", {0.0}}},
                                               {"cpu_percent", Published{"Maximum", {1.0}}},
                                               {"connection_successful", Published{"Total", {}}}});
  list("/subscriptions/sub-1/sql/s1/db/a/replicationLinks", R"({"value":[]})");
  metric("/subscriptions/sub-1/sql/s1/db/b", "dtu_consumption_percent", 3.0);
  EXPECT_EQ(scanner().scan_idle_sql().found,
            (Findings{{"a", "Azure", "eu", "SQL Database", "Idle DB (Max Load 1.0%)", 14.72, "DELETE"}}));
}

TEST_F(AzureScannerTest, AResourceWhoseMetricIsRefusedIsLeftUnjudgedAndTheCheckGoesOn) {
  // A vCore database publishes cpu_percent but no dtu_consumption_percent; a server whose
  // databases cannot be listed leaves them unjudged while the other server's are judged.
  list(std::string(kSub) + "/providers/Microsoft.Sql/servers",
       R"({"value":[{"id":"/subscriptions/sub-1/sql/s0","name":"s0","location":"eu"},
                    {"id":"/subscriptions/sub-1/sql/s1","name":"s1","location":"eu"}]})");
  list("/subscriptions/sub-1/sql/s0/databases", R"({"error":{"code":"AuthorizationFailed","message":"no"}})", 403);
  list("/subscriptions/sub-1/sql/s1/databases", R"({"value":[
    {"id":"/subscriptions/sub-1/sql/s1/db/vcore","name":"vcore","location":"eu","sku":{"name":"GP_Gen5","tier":"GeneralPurpose"}},
    {"id":"/subscriptions/sub-1/sql/s1/db/dtu","name":"dtu","location":"eu","sku":{"name":"S0","tier":"Standard"}}]})");
  metric("/subscriptions/sub-1/sql/s1/db/vcore", "cpu_percent", 0.5);
  database_load("/subscriptions/sub-1/sql/s1/db/dtu", 1.0);
  auto s = scanner();
  const auto sql = s.scan_idle_sql();
  EXPECT_EQ(sql.found, (Findings{{"dtu", "Azure", "eu", "SQL Database", "Idle DB (Max Load 1.0%)", 14.72, "DELETE"}}));
  ASSERT_EQ(sql.unjudged.size(), 2u);
  EXPECT_EQ(sql.unjudged[0].request, "s0 databases");
  EXPECT_NE(sql.unjudged[0].reason.find("AuthorizationFailed"), std::string::npos) << sql.unjudged[0].reason;
  EXPECT_EQ(sql.unjudged[1].request, "vcore dtu_consumption_percent");

  virtual_machines(
      {R"({"id":"/subscriptions/sub-1/vm/denied","name":"denied","location":"eu","properties":{"instanceView":{"statuses":[{"code":"PowerState/running"}]}}})",
       R"({"id":"/subscriptions/sub-1/vm/quiet","name":"quiet","location":"eu","properties":{"instanceView":{"statuses":[{"code":"PowerState/running"}]}}})"});
  list("/subscriptions/sub-1/vm/denied/providers/microsoft.insights/metrics",
       R"({"error":{"code":"AuthorizationFailed","message":"no"}})", 403);
  vm_load("/subscriptions/sub-1/vm/quiet", 0.5);
  const auto vms_result = s.scan_idle_vms();
  EXPECT_EQ(vms_result.found,
            (Findings{{"quiet", "Azure", "eu", "Virtual Machine", "Idle CPU (Max 0.5%)", 70.0, "DELETE"}}));
  ASSERT_EQ(vms_result.unjudged.size(), 1u);
  EXPECT_EQ(vms_result.unjudged[0].request, "denied Percentage CPU");
  EXPECT_NE(vms_result.unjudged[0].reason.find("AuthorizationFailed"), std::string::npos)
      << vms_result.unjudged[0].reason;
}

TEST_F(AzureScannerTest, SizesAndStatesAreOptionalAsComputeDescribesThem) {
  list(
      std::string(kSub) + "/providers/Microsoft.Compute/disks",
      R"({"value":[{"id":"/subscriptions/sub-1/d/nosize","name":"nosize","location":"eu","properties":{"diskState":"Unattached","creationData":{"createOption":"Empty"},"timeCreated":"2023-01-01T00:00:00Z"}},
                    {"id":"/subscriptions/sub-1/d/nostate","name":"nostate","location":"eu","properties":{"diskSizeGB":4,"timeCreated":"2023-01-01T00:00:00Z"}},
                    {"id":"/subscriptions/sub-1/d/sized","name":"sized","location":"eu","properties":{"diskState":"Unattached","diskSizeGB":10,"timeCreated":"2023-01-01T00:00:00Z"}}]})");
  list(std::string(kSub) + "/providers/Microsoft.Compute/snapshots",
       R"({"value":[{"id":"/s1","name":"s1","location":"eu","properties":{"timeCreated":"2020-01-01T00:00:00Z"}},
                    {"id":"/s2","name":"s2","location":"eu","properties":{}}]})");
  auto s = scanner();
  // A disk that states no diskState is not shown unattached: unjudged, never unused.
  const auto disks = s.scan_disks();
  EXPECT_EQ(disks.found, (Findings{{"nosize", "Azure", "eu", "Managed Disk", "Unattached 0GB", 0.0, "DELETE"},
                                   {"sized", "Azure", "eu", "Managed Disk", "Unattached 10GB", 1.5, "DELETE"}}));
  EXPECT_EQ(requests_of(disks.unjudged), std::vector<std::string>{"nostate diskState"});
  EXPECT_EQ(s.scan_snapshots().found,
            (Findings{{"s1", "Azure", "eu", "Snapshot", "Old Snapshot (>180 days). Size: 0GB", 0.0, "DELETE"}}));
}

TEST_F(AzureScannerTest, StorageAccountsWithUnknownCapacityOrPolicyAreLeftUnjudged) {
  list(std::string(kSub) + "/providers/Microsoft.Storage/storageAccounts", R"({"value":[
    {"id":"/subscriptions/sub-1/st/empty","name":"empty","location":"eu","sku":{"name":"Standard_LRS"}},
    {"id":"/subscriptions/sub-1/st/big","name":"big","location":"eu","sku":{"name":"Standard_LRS"}},
    {"id":"/subscriptions/sub-1/st/kept","name":"kept","location":"eu","sku":{"name":"Standard_LRS"}},
    {"id":"/subscriptions/sub-1/st/denied","name":"denied","location":"eu","sku":{"name":"Standard_LRS"}},
    {"id":"/subscriptions/sub-1/st/unread","name":"unread","location":"eu","sku":{"name":"Standard_LRS"}}]})");
  metrics("/subscriptions/sub-1/st/empty",
          {{"UsedCapacity", Published{"Average", {0.0, 0.0}}}, {"Transactions", Published{"Total", {}}}});
  for (const char* name : {"big", "kept", "denied"})
    metrics(std::string("/subscriptions/sub-1/st/") + name,
            {{"UsedCapacity", Published{"Average", {536870912000.0, 1024.0}}}});
  list("/subscriptions/sub-1/st/unread/providers/microsoft.insights/metrics",
       R"({"error":{"code":"AuthorizationFailed","message":"no"}})", 403);
  list("/subscriptions/sub-1/st/big/managementPolicies/default", R"({"error":{"code":"ResourceNotFound"}})", 404);
  list("/subscriptions/sub-1/st/kept/managementPolicies/default", R"({"properties":{}})");
  list("/subscriptions/sub-1/st/denied/managementPolicies/default", R"({"error":{"code":"AuthorizationFailed"}})", 403);
  auto s = scanner();
  const auto result = s.scan_storage_containers();
  EXPECT_EQ(result.found,
            (Findings{{"empty", "Azure", "eu", "Storage Account",
                       "Storage account appears empty (0 GB used). Review for deletion.", 0.0, "DELETE"},
                      {"big", "Azure", "eu", "Storage Account",
                       "No lifecycle policy configured for non-empty storage account (500.0 GB estimated). Suggest "
                       "auto-tiering to Cool/Archive.",
                       5.0, "ARCHIVE"}}));
  ASSERT_EQ(result.unjudged.size(), 2u);
  EXPECT_EQ(result.unjudged[0].request, "denied managementPolicies");
  EXPECT_EQ(result.unjudged[1].request, "unread UsedCapacity");
}

TEST_F(AzureScannerTest, RefusalsFailWithAzureCodeAndPagesStayOnTheManagementHost) {
  const std::string disks = std::string(kSub) + "/providers/Microsoft.Compute/disks";
  list(disks, R"({"error":{"code":"AuthorizationFailed","message":"The client has no access"}})", 403);
  struct Case {
    std::function<CheckResult(const AzureScanner&)> check;
    std::string scanner_secret, expected;
  } cases[] = {
      {&AzureScanner::scan_disks, kSecret, "(403): AuthorizationFailed: The client has no access"},
      {&AzureScanner::scan_aks_orphan_pv_disks, kSecret, "(403): AuthorizationFailed: The client has no access"},
      {&AzureScanner::scan_disks, "wrong", "(401): invalid_client: AADSTS7000215: Invalid client secret"},
  };
  for (const auto& c : cases) {
    try {
      c.check(scanner(std::nullopt, c.scanner_secret));
      ADD_FAILURE() << c.expected;
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  // A next page on the same host is read; one on another host is refused before it is asked for.
  server.on("GET", disks, [&](const FakeRequest& r) {
    if (r.query.find("page=2") != std::string::npos)
      return FakeResponse::text(
          200,
          R"({"value":[{"id":"/subscriptions/sub-1/d/b","name":"b","location":"eu","properties":{"diskState":"Unattached","diskSizeGB":2,"timeCreated":"2023-01-01T00:00:00Z"}}]})");
    return FakeResponse::text(
        200, R"({"value":[],"nextLink":")" + server.base_url() + disks + R"(?api-version=2023-04-02&page=2"})");
  });
  EXPECT_EQ(scanner().scan_disks().found.size(), 1u);
  server.on("GET", disks, FakeResponse::text(200, R"({"value":[],"nextLink":"https://198.51.100.7/next"})"));
  EXPECT_THROW(scanner().scan_disks(), std::runtime_error);
}

TEST_F(AzureScannerTest, AksChecksJudgePoolsByTheirConfiguration) {
  list(std::string(kSub) + "/providers/Microsoft.ContainerService/managedClusters", R"({"value":[
    {"properties":{"agentPoolProfiles":[{"name":"np1","count":3}]}},
    {"name":"c1","location":"eu","properties":{"agentPoolProfiles":[
      {"name":"float","count":3.0},
      {"name":"auto","enableAutoScaling":true,"minCount":2},
      {"name":"text","count":4,"enableAutoScaling":"true","minCount":1,"vmSize":"Standard_D8s_v5","tags":{"Team":"x"}},
      {"name":"drift","count":3,"enableAutoScaling":true,"minCount":3,"maxCount":1,"vmSize":"Standard_D4s_v5","tags":{"teams":"x"}}]}}]})");
  auto s = scanner();
  auto review = s.scan_aks_node_pools().found;
  ASSERT_EQ(review.size(), 4u);
  EXPECT_EQ(review[0], (WastedResource{"unknown-cluster/np1", "Azure", "global", "K8s Node Pool (AKS)",
                                       "AKS pool 'np1' (mode User, vm unknown) has count 3, autoscaling false, min 0. "
                                       "Review baseline node count and scaling floor.",
                                       60.0, "RIGHTSIZE"}));
  EXPECT_EQ(review[1].id, "c1/auto");  // 3.0 is no whole number: "float" holds no floor
  EXPECT_EQ(review[1].estimated_monthly_cost, 20.0);
  EXPECT_EQ(review[2].id, "c1/text");
  auto floor = s.scan_aks_nodepool_floor_risk().found;
  ASSERT_EQ(floor.size(), 4u);
  EXPECT_EQ(floor[2].estimated_monthly_cost, 4 * 80 * 0.25);
  auto owners = s.scan_aks_missing_owner_tags().found;
  std::vector<std::string> owner_ids;
  for (const auto& f : owners) owner_ids.push_back(f.id);
  EXPECT_EQ(owner_ids, (std::vector<std::string>{"unknown-cluster/np1", "c1/float", "c1/auto", "c1/drift"}));
  auto drift = s.scan_aks_requests_limits_drift_proxy().found;
  ASSERT_EQ(drift.size(), 2u);
  EXPECT_EQ(drift[0].id, "c1/text");
  EXPECT_EQ(drift[1].details,
            "AKS pool 'drift' in 'c1' keeps floor 3 on vm 'Standard_D4s_v5' with narrow scale span 0. Review pod "
            "requests/limits and autoscaling envelope.");
  EXPECT_EQ(drift[1].estimated_monthly_cost, 80 * 3 * 0.2);

  list(std::string(kSub) + "/providers/Microsoft.Network/publicIPAddresses", R"({"value":[
    {"name":"kubernetes-a1b2","properties":{}},
    {"name":"aks-null","properties":{"ipConfiguration":null}},
    {"name":"web-ip","id":"/subscriptions/s/resourceGroups/r/providers/Microsoft.ContainerService/managedClusters/c","location":"eu"},
    {"name":"plain","location":"eu"}]})");
  auto ips = s.scan_aks_orphan_public_ips().found;
  ASSERT_EQ(ips.size(), 2u);
  EXPECT_EQ(ips[0].id, "kubernetes-a1b2");
  EXPECT_EQ(ips[0].region, "global");
  EXPECT_EQ(ips[1].id, "web-ip");
}

TEST_F(AzureScannerTest, AFindingIsDeletedByItsOneMatchingResource) {
  const std::string unused = R"(,"properties":{"diskState":"Unattached","timeCreated":"2023-01-01T00:00:00Z"}})";
  list(std::string(kSub) + "/providers/Microsoft.Compute/disks", R"({"value":[
    {"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/disks/d1","name":"d1","location":"eastus")" +
                                                                     unused + R"(,
    {"id":"/subscriptions/sub-1/resourceGroups/a/providers/Microsoft.Compute/disks/twin","name":"twin","location":"eu")" +
                                                                     unused + R"(,
    {"id":"/subscriptions/sub-1/resourceGroups/b/providers/Microsoft.Compute/disks/twin","name":"twin","location":"eu")" +
                                                                     unused + "]}");
  list(std::string(kSub) + "/providers/Microsoft.Network/networkInterfaces", R"({"value":[
    {"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Network/networkInterfaces/n1","name":"n1","location":"eu","properties":{}}]})");
  server.on("DELETE", "*", FakeResponse::text(200, ""));
  auto s = scanner();
  EXPECT_TRUE(kManagedDiskCleanup.clean(s, {"d1", "Azure", "eastus", "Managed Disk", "", 0, "DELETE"}).cleaned);
  auto deletes = [&] {
    std::vector<std::string> out;
    for (const auto& r : server.requests())
      if (r.method == "DELETE") out.push_back(r.target);
    return out;
  };
  EXPECT_EQ(deletes(),
            std::vector<std::string>{
                "/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/disks/d1?api-version=2023-04-02"});
  // One name that several resources carry throws; a resource the subscription no longer lists in
  // the finding's region (or by its id) is left, not found.
  EXPECT_THROW(kManagedDiskCleanup.clean(s, {"twin", "Azure", "eu", "Managed Disk", "", 0, "DELETE"}),
               std::runtime_error);
  for (const auto& [gone, operation] :
       {std::pair{WastedResource{"d1", "Azure", "westus", "Managed Disk", "", 0, "DELETE"}, &kManagedDiskCleanup},
        std::pair{
            WastedResource{"/subscriptions/other/resourceGroups/rg/providers/Microsoft.Network/networkInterfaces/n1",
                           "Azure", "eu", "Network Interface", "", 0, "DELETE"},
            &kNetworkInterfaceCleanup}}) {
    const auto result = operation->clean(s, gone);
    EXPECT_FALSE(result.cleaned) << gone.id;
    EXPECT_EQ(result.reason, "no longer found") << gone.id;
  }
  EXPECT_EQ(deletes().size(), 1u);
  server.on("DELETE", "*", FakeResponse::text(409, R"({"error":{"code":"Conflict"}})"));
  try {
    kNetworkInterfaceCleanup.clean(
        s, {"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Network/networkInterfaces/n1", "Azure", "eu",
            "Network Interface", "", 0, "DELETE"});
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), R"(Azure Delete Failed: {"error":{"code":"Conflict"}})");
  }
}

// Resource Manager's asynchronous operations as "Track asynchronous Azure operations" describes
// them: a delete answers 200 or 204 when done, or 202 with Azure-AsyncOperation and/or Location
// (and maybe Retry-After). The Azure-AsyncOperation address answers 200 with {"status":
// "InProgress" | "Succeeded" | "Failed" | "Canceled"} and `error` {code, message} once it
// failed; the Location address answers 202 while running, then 200 or 204.
TEST_F(AzureScannerTest, AnAcceptedDeleteIsDoneOnlyWhenItsOperationSucceeds) {
  const std::string disks = std::string(kSub) + "/resourceGroups/rg/providers/Microsoft.Compute/disks/";
  const std::string operations = std::string(kSub) + "/providers/Microsoft.Compute/locations/eastus/operations/";
  auto statuses = [&](const std::string& name, std::vector<FakeResponse> answers) {
    auto reads = std::make_shared<std::size_t>(0);
    server.on("GET", operations + name, [answers, reads](const FakeRequest& r) {
      if (r.header("Authorization") != "Bearer tok") return FakeResponse::text(401, "no token");
      return answers[std::min((*reads)++, answers.size() - 1)];
    });
  };
  auto status = [](const std::string& value, const std::string& error = "") {
    std::string body = R"({"status":")" + value + R"(")";
    if (!error.empty()) body += R"(,"error":)" + error;
    return FakeResponse::text(200, body + "}", "application/json");
  };
  auto accepted = [&](const std::string& disk, std::vector<std::pair<std::string, std::string>> monitors) {
    FakeResponse answer = FakeResponse::text(202, "");
    for (auto& [header, operation] : monitors)
      answer.headers.emplace_back(header, operation.find("://") == std::string::npos
                                              ? server.base_url() + operations + operation + "?api-version=2023-04-02"
                                              : operation);
    answer.headers.emplace_back("Retry-After", "10");
    server.on("DELETE", disks + disk, answer);
  };
  const std::string attached = R"({"code":"OperationNotAllowed","message":"Disk is attached"})";
  accepted("async", {{"Azure-AsyncOperation", "op-a"}, {"Location", "op-unread"}});
  statuses("op-a", {status("InProgress"), status("InProgress"), status("Succeeded")});
  accepted("location", {{"Location", "op-l"}});
  statuses("op-l", {FakeResponse::text(202, ""), FakeResponse::text(204, "")});
  accepted("fails", {{"Azure-AsyncOperation", "op-f"}});
  statuses("op-f", {status("InProgress"), status("Failed", attached)});
  accepted("canceled", {{"Azure-AsyncOperation", "op-c"}});
  statuses("op-c", {status("Canceled")});
  accepted("endless", {{"Azure-AsyncOperation", "op-e"}});
  statuses("op-e", {status("InProgress")});
  accepted("refused", {{"Location", "op-r"}});
  statuses("op-r", {FakeResponse::text(500, R"({"error":{"code":"InternalError","message":"boom"}})")});
  accepted("unnamed", {});
  accepted("elsewhere", {{"Azure-AsyncOperation", "https://example.invalid/operations/x"}});
  server.on("DELETE", disks + "gone", FakeResponse::text(204, ""));

  auto s = scanner();
  auto reads_of = [&](const std::string& name) {
    std::size_t n = 0;
    for (const auto& r : server.requests()) n += r.method == "GET" && r.path == operations + name;
    return n;
  };
  for (const char* done : {"async", "location", "gone"}) s.delete_resource(disks + done, "2023-04-02");
  EXPECT_EQ(reads_of("op-a"), 3u);
  EXPECT_EQ(reads_of("op-unread"), 0u);
  EXPECT_EQ(reads_of("op-l"), 2u);

  struct Refused {
    std::string disk, text;
  } refused[] = {
      {"fails", "Azure Delete Failed: Failed: OperationNotAllowed: Disk is attached"},
      {"canceled", "Azure Delete Failed: Canceled"},
      {"endless", "Azure delete of " + disks + "endless did not finish within 4 status reads; it may still be running"},
      {"refused", R"(Azure Delete Failed: {"error":{"code":"InternalError","message":"boom"}})"},
      {"unnamed", "Azure Delete Failed: accepted, but no operation was named to follow"},
      {"elsewhere", "Azure Delete Failed: the operation to follow is not on the Resource Manager host"},
  };
  for (const Refused& r : refused) {
    try {
      s.delete_resource(disks + r.disk, "2023-04-02");
      ADD_FAILURE() << r.disk << " passed for deleted";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), r.text);
    }
  }
  EXPECT_EQ(reads_of("op-e"), 4u);
}

}  // namespace
}  // namespace veydrin::azure
