// The "Azure" cleanup row through the confirm_cleanup command on a real store file, against a fake
// cloud on 127.0.0.1: each finding is deleted in the subscription the latest scan names for it.
// The fakes answer after the Azure Compute REST API reference (Microsoft.Compute disks,
// api-version 2023-04-02).
#include <gtest/gtest.h>

#include "tests/app/cleanup/cloud_cleanup_fixture.h"
#include "tests/support/fake_cloud_tokens.h"

namespace veydrin::cleanup::testing {
namespace {

using veydrin::testing::FakeResponse;

TEST_F(CloudCleanupTest, AzureFindingsAreDeletedByTheirOneMatchOrRefusedBeforeAnyDelete) {
  veydrin::testing::serve_azure_token(cloud, "t", "c", "s", "tok");
  auto account =
      save_account("prod", "azure", R"({"subscription_id":"sub","tenant_id":"t","client_id":"c","client_secret":"s"})");
  auto d1 = finding("Azure", "Managed Disk", "d1", 1.0, "eastus");
  auto twin = finding("Azure", "Managed Disk", "twin", 1.0, "eastus");
  scanned({{d1, account}, {twin, account}});
  // Unattached since long before the look-back; the subscription holds no management lock.
  const std::string unused = R"("properties":{"diskState":"Unattached","timeCreated":"2023-01-01T00:00:00Z"})";
  cloud.on("GET", "/subscriptions/sub/providers/Microsoft.Compute/disks",
           FakeResponse::text(200, R"({"value":[
             {"id":"/subscriptions/sub/resourceGroups/rg/providers/Microsoft.Compute/disks/d1","name":"d1","location":"eastus",)" +
                                       unused + R"(},
             {"id":"/subscriptions/sub/resourceGroups/a/providers/Microsoft.Compute/disks/twin","name":"twin","location":"eastus",)" +
                                       unused + R"(},
             {"id":"/subscriptions/sub/resourceGroups/b/providers/Microsoft.Compute/disks/twin","name":"twin","location":"eastus",)" +
                                       unused + "}]}"));
  cloud.on("GET", "/subscriptions/sub/providers/Microsoft.Authorization/locks",
           FakeResponse::text(200, R"({"value":[]})"));
  cloud.on("DELETE", "*", FakeResponse::text(200, ""));
  EXPECT_TRUE(cleanup({d1}).ok);
  EXPECT_EQ(deletes(),
            std::vector<std::string>{
                "/subscriptions/sub/resourceGroups/rg/providers/Microsoft.Compute/disks/d1?api-version=2023-04-02"});
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "d1");
  EXPECT_FALSE(cleanup({twin}).ok);
  EXPECT_EQ(deletes().size(), 1u);
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "d1");
}

}  // namespace
}  // namespace veydrin::cleanup::testing
