// The "Azure" and "GCP" cleanup rows through the confirm_cleanup command on a real store file,
// against fake clouds on 127.0.0.1.
#include <gtest/gtest.h>

#include "core/json/value.h"
#include "tests/app/cleanup/cleanup_fixture.h"
#include "tests/support/fake_cloud_tokens.h"

namespace veydrin::cleanup::testing {
namespace {

using veydrin::testing::FakeResponse;

class AzureGcpCleanupTest : public CleanupTest {
 protected:
  void SetUp() override {
    CleanupTest::SetUp();
    CleanupEndpoints endpoints{&environment, cloud.ca_file().string()};
    endpoints.endpoints.set("azure", "management", cloud.base_url());
    endpoints.endpoints.set("azure", "login", cloud.base_url());
    endpoints.endpoints.set("gcp", "compute", cloud.base_url());
    install_cleanup_endpoints(std::move(endpoints));
  }
  void save_account(const std::string& provider, const std::string& credentials) {
    json::Value account{
        {"provider", provider}, {"name", provider}, {"credentials", credentials}, {"proxyProfileId", nullptr}};
    ASSERT_TRUE(call("save_cloud_profile", json::dump(account)).ok);
  }
  std::vector<std::string> deletes() const {
    std::vector<std::string> out;
    for (const auto& r : cloud.requests())
      if (r.method == "DELETE") out.push_back(r.target);
    return out;
  }

  veydrin::testing::FakeHttpServer cloud{{.tls = true}};
};

TEST_F(AzureGcpCleanupTest, AzureFindingsAreDeletedByTheirOneMatchOrRefusedBeforeAnyDelete) {
  // Without an Azure account the finding is skipped and nothing is recorded.
  EXPECT_TRUE(cleanup({finding("Azure", "Managed Disk", "d1", 1.0, "eastus")}).ok);
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "");

  veydrin::testing::serve_azure_token(cloud, "t", "c", "s", "tok");
  save_account("azure", R"({"subscription_id":"sub","tenant_id":"t","client_id":"c","client_secret":"s"})");
  cloud.on("GET", "/subscriptions/sub/providers/Microsoft.Compute/disks", FakeResponse::text(200, R"({"value":[
             {"id":"/subscriptions/sub/resourceGroups/rg/providers/Microsoft.Compute/disks/d1","name":"d1","location":"eastus"},
             {"id":"/subscriptions/sub/resourceGroups/a/providers/Microsoft.Compute/disks/twin","name":"twin","location":"eastus"},
             {"id":"/subscriptions/sub/resourceGroups/b/providers/Microsoft.Compute/disks/twin","name":"twin","location":"eastus"}]})"));
  cloud.on("DELETE", "*", FakeResponse::text(200, ""));
  EXPECT_TRUE(cleanup({finding("Azure", "Managed Disk", "d1", 1.0, "eastus")}).ok);
  EXPECT_EQ(deletes(),
            std::vector<std::string>{
                "/subscriptions/sub/resourceGroups/rg/providers/Microsoft.Compute/disks/d1?api-version=2023-04-02"});
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "d1");
  EXPECT_FALSE(cleanup({finding("Azure", "Managed Disk", "twin", 1.0, "eastus")}).ok);
  EXPECT_EQ(deletes().size(), 1u);
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "d1");
}

TEST_F(AzureGcpCleanupTest, GcpDisksAreDeletedAndARefusedDeleteKeepsTheFinding) {
  auto key = veydrin::testing::RsaTestKey::create();
  veydrin::testing::serve_gcp_token(cloud, "/token", key.public_pem, "sa@p", "tok");
  save_account("gcp", veydrin::testing::gcp_key_json(cloud, "/token", key.pkcs8_pem, "proj", "sa@p"));
  cloud.on("DELETE", "/compute/v1/projects/proj/zones/us-east1-b/disks/disk-1",
           FakeResponse::text(200, R"({"kind":"compute#operation","name":"op-1","status":"DONE"})"));
  cloud.on("DELETE", "/compute/v1/projects/proj/zones/us-east1-b/disks/disk-2",
           FakeResponse::text(400, R"({"error":{"code":400,"message":"in use","status":"FAILED_PRECONDITION"}})"));
  EXPECT_TRUE(cleanup({finding("GCP", "Persistent Disk", "disk-1", 10.0, "us-east1-b"),
                       finding("GCP", "Compute Instance", "gcp-rec-1", 5.0, "us-east1")})
                  .ok);
  auto refused = cleanup({finding("GCP", "Persistent Disk", "disk-2", 10.0, "us-east1-b")});
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.json.find("FAILED_PRECONDITION: in use"), std::string::npos) << refused.json;
  EXPECT_EQ(deletes(), (std::vector<std::string>{"/compute/v1/projects/proj/zones/us-east1-b/disks/disk-1",
                                                 "/compute/v1/projects/proj/zones/us-east1-b/disks/disk-2"}));
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "disk-1");
}

}  // namespace
}  // namespace veydrin::cleanup::testing
