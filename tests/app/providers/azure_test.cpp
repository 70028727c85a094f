// Azure accounts scanned through the real steps, pre-checks and builders into a real SQLite file,
// against a fake cloud on 127.0.0.1.
// Its answers follow azure-rest-api-specs at the api-versions the scanner asks for (Monitor metrics 2018-01-01).
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "app/store/scan_results.h"
#include "core/json/value.h"
#include "core/providers/azure/azure_scanner.h"
#include "tests/app/scan/fake_cloud_fixture.h"
#include "tests/support/fake_cloud_tokens.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

class AzureStepsTest : public FakeCloudStepsTest {
 protected:
  AzureStepsTest() { route("azure", {azure::kManagementService, azure::kLoginService}); }
};

TEST_F(AzureStepsTest, AnAzureAccountRunsItsFourteenStepsAndRecordsARefusedOne) {
  testing::serve_azure_token(cloud, "t-1", "c-1", "s&=+", "tok");
  const std::string sub = "/subscriptions/sub-1/providers/";
  for (const char* collection :
       {"Microsoft.Network/publicIPAddresses", "Microsoft.Network/networkInterfaces", "Microsoft.Sql/servers",
        "Microsoft.Compute/virtualMachines", "Microsoft.Compute/snapshots", "Microsoft.Storage/storageAccounts",
        "Microsoft.ContainerService/managedClusters", "Microsoft.Authorization/locks"})
    answer(sub + collection, R"({"value":[]})");
  answer(sub + "Microsoft.Compute/disks",
         R"({"value":[{"id":"/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/disks/pvc-1",)"
         R"("name":"pvc-1","location":"eastus","properties":{"diskState":"Unattached","diskSizeGB":10,)"
         R"("timeCreated":"2023-01-01T00:00:00Z"}}]})");
  answer(sub + "Microsoft.Web/serverfarms", R"({"error":{"code":"AuthorizationFailed","message":"no access"}})", 403);
  // The array form of the credentials: subscription, tenant, client, secret.
  save_account("az-1", "azure", "prod", R"(["sub-1","t-1","c-1","s&=+"])");
  auto findings = scan({}, endpoints_);
  std::vector<std::string> types;
  for (const auto& f : findings) types.push_back(f.resource_type);
  EXPECT_EQ(types, (std::vector<std::string>{"Managed Disk", "K8s Orphan PV (AKS)"}));
  auto steps = step_messages();
  ASSERT_EQ(steps.size(), 14u);
  EXPECT_EQ(steps.front(), "Azure prod: Scanning Disks...");
  EXPECT_EQ(steps.back(), "Azure prod: Detecting AKS Requests/Limits Drift...");
  EXPECT_THAT(scan_meta(), HasSubstr(R"j("scan_checks_attempted":15,"scan_checks_failed":1,)j"));
  EXPECT_THAT(log_text(),
              HasSubstr("scan rule failed: provider=azure account=prod res_type=asp api=web/serverfarms:list"));
  EXPECT_EQ(audit("TELEMETRY", "app_scan_error").size(), 1u);
}

// A refused detail request leaves its resource unjudged: the check fails with a record naming the
// resource and the request, and the resource it could judge is still reported.
TEST_F(AzureStepsTest, AnAzureDetailThatIsRefusedFailsItsCheckAndKeepsTheJudgedFindings) {
  testing::serve_azure_token(cloud, "t-1", "c-1", "s", "tok");
  const std::string sub = "/subscriptions/sub-1/providers/";
  answer(sub + "Microsoft.Network/publicIPAddresses", R"({"value":[]})");  // the credential check
  answer(sub + "Microsoft.Authorization/locks", R"({"value":[]})");
  // Azure Monitor's answer: one series of hourly values of the aggregation the metric publishes
  // (storage capacity: Average only).
  // The machine's one answer serves its CPU (maximum) and its network (total) alike.
  auto peak = [](double value, const char* aggregation = "maximum", const char* also = "") {
    return R"({"timespan":"t","interval":"PT1H","value":[{"id":"m","name":{"value":"x"},"unit":"Percent",)"
           R"("timeseries":[{"data":[{"timeStamp":"2023-12-31T00:00:00Z",")" +
           std::string(aggregation) + R"(":)" + std::to_string(value) + also + "}]}]}]}";
  };
  const std::string refused = R"({"error":{"code":"AuthorizationFailed","message":"no access"}})";
  const std::string running =
      R"("properties":{"vmId":"0","provisioningState":"Succeeded","instanceView":{"statuses":[)"
      R"({"code":"ProvisioningState/succeeded","level":"Info"},{"code":"PowerState/running","level":"Info"}]}})";
  answer(sub + "Microsoft.Compute/virtualMachines",
         R"({"value":[{"id":"/subscriptions/sub-1/vm/quiet","name":"quiet","location":"eu",)" + running +
             R"(},{"id":"/subscriptions/sub-1/vm/denied","name":"denied","location":"eu",)" + running + "}]}");
  answer("/subscriptions/sub-1/vm/quiet/providers/microsoft.insights/metrics",
         peak(0.5, "maximum", R"(,"total":1024)"));
  answer("/subscriptions/sub-1/vm/denied/providers/microsoft.insights/metrics", refused, 403);
  answer(sub + "Microsoft.Storage/storageAccounts",
         R"({"value":[{"id":"/subscriptions/sub-1/st/empty","name":"empty","location":"eu","kind":"StorageV2",)"
         R"("sku":{"name":"Standard_LRS","tier":"Standard"},"properties":{"provisioningState":"Succeeded"}},)"
         R"({"id":"/subscriptions/sub-1/st/locked","name":"locked","location":"eu","kind":"StorageV2",)"
         R"("sku":{"name":"Standard_LRS","tier":"Standard"},"properties":{"provisioningState":"Succeeded"}}]})");
  answer("/subscriptions/sub-1/st/empty/providers/microsoft.insights/metrics", peak(0.0, "average"));
  answer("/subscriptions/sub-1/st/locked/providers/microsoft.insights/metrics", peak(536870912000.0, "average"));
  answer("/subscriptions/sub-1/st/locked/managementPolicies/default", refused, 403);
  save_account("az-1", "azure", "prod", R"(["sub-1","t-1","c-1","s"])");
  struct Case {
    const char* rule;
    const char* judged;
    const char* text;
  };
  const Case cases[] = {
      {"azure_vm_idle", "quiet",
       "1 resource(s) could not be checked: denied Percentage CPU: service error: Azure API "
       "/subscriptions/sub-1/vm/denied/providers/microsoft.insights/metrics failed (403): AuthorizationFailed: "
       "no access"},
      {"azure_blob_no_lifecycle", "empty",
       "1 resource(s) could not be checked: locked managementPolicies: service error: Azure API managementPolicies "
       "failed (403): AuthorizationFailed: no access"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    set_all_rules("az-1", "azure", false);
    set_rule("az-1", c.rule, true);
    auto findings = scan({}, endpoints_);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].id, c.judged);
    const auto failure = failure_of_the_one_step();
    EXPECT_EQ(failure["check"], c.rule);
    EXPECT_EQ(failure["text"], c.text);
  }
}

TEST_F(AzureStepsTest, RefusedCredentialsFailThePreCheckWithTheProvidersText) {
  testing::serve_azure_token(cloud, "t-1", "c-1", "right", "tok");
  save_account("az-1", "azure", "prod",
               R"({"subscription_id":"s","tenant_id":"t-1","client_id":"c-1","client_secret":"wrong"})");
  EXPECT_THAT(scan_error({}, endpoints_),
              HasSubstr("Azure (prod): Azure Auth Failed: service error: Azure API /t-1/oauth2/v2.0/token failed "
                        "(401): invalid_client: AADSTS7000215: Invalid client secret"));
}

}  // namespace
}  // namespace veydrin::scan
