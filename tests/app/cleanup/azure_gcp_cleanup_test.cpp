// The "Azure" and "GCP" cleanup rows through the confirm_cleanup command on a real store file,
// against fake clouds on 127.0.0.1: each finding is deleted in the account the latest scan names
// for it, through that account's proxy.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "app/base/store_access.h"
#include "app/jobs/attribution.h"
#include "app/store/cloud_profiles.h"
#include "app/store/proxy_profiles.h"
#include "core/json/value.h"
#include "tests/app/cleanup/cleanup_fixture.h"
#include "tests/support/fake_cloud_tokens.h"
#include "tests/support/fake_proxy.h"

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
  store::CloudProfile save_account(const std::string& id, const std::string& provider, const std::string& credentials,
                                   std::optional<std::string> proxy_profile = std::nullopt) {
    store::CloudProfile account{id, provider, id, credentials, 0, std::nullopt, std::nullopt, std::move(proxy_profile)};
    store::save_cloud_profile(base::open_store(db_path), account);
    return account;
  }
  // The latest completed scan, which found each finding in the account given with it.
  void scanned(const std::vector<std::pair<WastedResource, store::CloudProfile>>& found) {
    json::Value attribution = json::Value::object();
    for (const auto& [finding, account] : found)
      attribution[jobs::resource_attribution_key(finding)] = json::to_value(jobs::cloud_account_attribution(account));
    auto connection = raw();
    store::sql::Statement(connection,
                          "INSERT INTO scan_history (scanned_at, total_waste, resource_count, status, results_json, "
                          "scan_meta) VALUES (5, 1, 1, 'completed', '[]', ?)")
        .bind_all(json::dump(json::Value{{"resource_attribution", attribution}}))
        .step();
  }
  // The Authorization header of every DELETE, in order.
  std::vector<std::string> delete_authorizations() const {
    std::vector<std::string> out;
    for (const auto& r : cloud.requests())
      if (r.method == "DELETE") out.push_back(r.header("Authorization").value_or(""));
    return out;
  }
  // Every request whose target holds the text (a project, subscription or token path).
  std::vector<std::string> requests_naming(const std::string& text) const {
    std::vector<std::string> out;
    for (const auto& r : cloud.requests())
      if (r.target.find(text) != std::string::npos) out.push_back(r.method + " " + r.target);
    return out;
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
  veydrin::testing::serve_azure_token(cloud, "t", "c", "s", "tok");
  auto account =
      save_account("prod", "azure", R"({"subscription_id":"sub","tenant_id":"t","client_id":"c","client_secret":"s"})");
  auto d1 = finding("Azure", "Managed Disk", "d1", 1.0, "eastus");
  auto twin = finding("Azure", "Managed Disk", "twin", 1.0, "eastus");
  scanned({{d1, account}, {twin, account}});
  cloud.on("GET", "/subscriptions/sub/providers/Microsoft.Compute/disks", FakeResponse::text(200, R"({"value":[
             {"id":"/subscriptions/sub/resourceGroups/rg/providers/Microsoft.Compute/disks/d1","name":"d1","location":"eastus"},
             {"id":"/subscriptions/sub/resourceGroups/a/providers/Microsoft.Compute/disks/twin","name":"twin","location":"eastus"},
             {"id":"/subscriptions/sub/resourceGroups/b/providers/Microsoft.Compute/disks/twin","name":"twin","location":"eastus"}]})"));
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

TEST_F(AzureGcpCleanupTest, GcpDisksAreDeletedAndARefusedDeleteKeepsTheFinding) {
  auto key = veydrin::testing::RsaTestKey::create();
  veydrin::testing::serve_gcp_token(cloud, "/token", key.public_pem, "sa@p", "tok");
  auto account =
      save_account("proj", "gcp", veydrin::testing::gcp_key_json(cloud, "/token", key.pkcs8_pem, "proj", "sa@p"));
  auto disk1 = finding("GCP", "Persistent Disk", "disk-1", 10.0, "us-east1-b");
  auto disk2 = finding("GCP", "Persistent Disk", "disk-2", 10.0, "us-east1-b");
  scanned({{disk1, account}, {disk2, account}});
  cloud.on("DELETE", "/compute/v1/projects/proj/zones/us-east1-b/disks/disk-1",
           FakeResponse::text(200, R"({"kind":"compute#operation","name":"op-1","status":"DONE"})"));
  cloud.on("DELETE", "/compute/v1/projects/proj/zones/us-east1-b/disks/disk-2",
           FakeResponse::text(400, R"({"error":{"code":400,"message":"in use","status":"FAILED_PRECONDITION"}})"));
  // A kind the cleanup cannot delete is skipped before its account is looked for.
  EXPECT_TRUE(cleanup({disk1, finding("GCP", "Compute Instance", "gcp-rec-1", 5.0, "us-east1")}).ok);
  auto refused = cleanup({disk2});
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.json.find("FAILED_PRECONDITION: in use"), std::string::npos) << refused.json;
  EXPECT_EQ(deletes(), (std::vector<std::string>{"/compute/v1/projects/proj/zones/us-east1-b/disks/disk-1",
                                                 "/compute/v1/projects/proj/zones/us-east1-b/disks/disk-2"}));
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "disk-1");
}

// Two projects hold a disk of the same name in the same zone; the one the second project found
// is deleted there, and the first project is not even asked for a token.
TEST_F(AzureGcpCleanupTest, AGcpFindingIsDeletedInTheProjectThatFoundItOnly) {
  auto key = veydrin::testing::RsaTestKey::create();
  veydrin::testing::serve_gcp_token(cloud, "/token-a", key.public_pem, "sa@a", "tok-a");
  veydrin::testing::serve_gcp_token(cloud, "/token-b", key.public_pem, "sa@b", "tok-b");
  auto first =
      save_account("a", "gcp", veydrin::testing::gcp_key_json(cloud, "/token-a", key.pkcs8_pem, "proj-a", "sa@a"));
  auto second =
      save_account("b", "gcp", veydrin::testing::gcp_key_json(cloud, "/token-b", key.pkcs8_pem, "proj-b", "sa@b"));
  auto disk = finding("GCP", "Persistent Disk", "disk-1", 10.0, "us-east1-b");
  auto address = finding("GCP", "External IP", "ip-1", 3.0, "us-east1");
  scanned({{disk, second}, {address, second}});
  const std::string done = R"({"kind":"compute#operation","name":"op-1","status":"DONE"})";
  for (const std::string project : {"proj-a", "proj-b"}) {
    cloud.on("DELETE", "/compute/v1/projects/" + project + "/zones/us-east1-b/disks/disk-1",
             FakeResponse::text(200, done));
    cloud.on("DELETE", "/compute/v1/projects/" + project + "/regions/us-east1/addresses/ip-1",
             FakeResponse::text(200, done));
  }

  ASSERT_TRUE(cleanup({disk, address}).ok);
  EXPECT_EQ(deletes(), (std::vector<std::string>{"/compute/v1/projects/proj-b/zones/us-east1-b/disks/disk-1",
                                                 "/compute/v1/projects/proj-b/regions/us-east1/addresses/ip-1"}));
  EXPECT_EQ(delete_authorizations(), std::vector<std::string>(deletes().size(), "Bearer tok-b"));
  EXPECT_EQ(requests_naming("proj-a"), std::vector<std::string>{});
  EXPECT_EQ(requests_naming("/token-a"), std::vector<std::string>{});
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history ORDER BY resource_id"), "disk-1|ip-1");
}

// Two subscriptions under two tenants each list a disk "d1"; the one the second subscription
// found is deleted there, and the first tenant and subscription see no request.
TEST_F(AzureGcpCleanupTest, AnAzureFindingIsDeletedInTheSubscriptionThatFoundItOnly) {
  veydrin::testing::serve_azure_token(cloud, "ta", "ca", "sa", "tok-a");
  veydrin::testing::serve_azure_token(cloud, "tb", "cb", "sb", "tok-b");
  save_account("a", "azure", R"({"subscription_id":"sub-a","tenant_id":"ta","client_id":"ca","client_secret":"sa"})");
  auto second = save_account("b", "azure",
                             R"({"subscription_id":"sub-b","tenant_id":"tb","client_id":"cb","client_secret":"sb"})");
  for (const std::string subscription : {"sub-a", "sub-b"})
    cloud.on(
        "GET", "/subscriptions/" + subscription + "/providers/Microsoft.Compute/disks",
        FakeResponse::text(
            200, R"({"value":[{"id":"/subscriptions/)" + subscription +
                     R"(/resourceGroups/rg/providers/Microsoft.Compute/disks/d1","name":"d1","location":"eastus"}]})"));
  cloud.on("DELETE", "*", FakeResponse::text(200, ""));
  auto disk = finding("Azure", "Managed Disk", "d1", 1.0, "eastus");
  scanned({{disk, second}});

  ASSERT_TRUE(cleanup({disk}).ok);
  EXPECT_EQ(deletes(),
            std::vector<std::string>{
                "/subscriptions/sub-b/resourceGroups/rg/providers/Microsoft.Compute/disks/d1?api-version=2023-04-02"});
  EXPECT_EQ(delete_authorizations(), std::vector<std::string>(deletes().size(), "Bearer tok-b"));
  EXPECT_EQ(requests_naming("sub-a"), std::vector<std::string>{});
  EXPECT_EQ(requests_naming("/ta/"), std::vector<std::string>{});
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "d1");
}

// The account's proxy profile, with its login, carries every request of the delete: the token
// and the delete itself; none goes around it.
TEST_F(AzureGcpCleanupTest, ADeleteGoesThroughTheProxyOfTheAccountThatFoundIt) {
  veydrin::testing::FakeProxy proxy({.credentials = std::pair<std::string, std::string>{"office", "pw"}});
  store::save_proxy_profile(base::open_store(db_path),
                            {"px", "office", "http", "127.0.0.1", proxy.port(), "office", "pw", 0});
  auto key = veydrin::testing::RsaTestKey::create();
  veydrin::testing::serve_gcp_token(cloud, "/token", key.public_pem, "sa@p", "tok");
  auto account =
      save_account("proj", "gcp", veydrin::testing::gcp_key_json(cloud, "/token", key.pkcs8_pem, "proj", "sa@p"), "px");
  auto disk = finding("GCP", "Persistent Disk", "disk-1", 10.0, "us-east1-b");
  scanned({{disk, account}});
  cloud.on("DELETE", "/compute/v1/projects/proj/zones/us-east1-b/disks/disk-1",
           FakeResponse::text(200, R"({"kind":"compute#operation","name":"op-1","status":"DONE"})"));

  ASSERT_TRUE(cleanup({disk}).ok);
  EXPECT_EQ(deletes(), std::vector<std::string>{"/compute/v1/projects/proj/zones/us-east1-b/disks/disk-1"});
  const std::string server = "127.0.0.1:" + std::to_string(cloud.port());
  EXPECT_EQ(proxy.destinations(), (std::vector<std::string>(static_cast<std::size_t>(proxy.connections()), server)));
  EXPECT_GE(proxy.connections(), 1);
  EXPECT_EQ(proxy.credentials_seen(),
            (std::vector<std::string>(static_cast<std::size_t>(proxy.connections()), "office:pw")));
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "disk-1");
}

// A finding whose account the latest scan does not name, whose account is no longer saved or
// whose credentials cannot be read is refused with a text naming that account; findings cleaned
// before it stay cleaned, nothing is sent for it, and no other account of its provider is used.
TEST_F(AzureGcpCleanupTest, AFindingWhoseAccountIsUnknownGoneOrUnreadableIsRefused) {
  auto key = veydrin::testing::RsaTestKey::create();
  veydrin::testing::serve_gcp_token(cloud, "/token", key.public_pem, "sa@p", "tok");
  veydrin::testing::serve_azure_token(cloud, "t", "c", "s", "tok");
  auto gcp =
      save_account("proj", "gcp", veydrin::testing::gcp_key_json(cloud, "/token", key.pkcs8_pem, "proj", "sa@p"));
  save_account("sub", "azure", R"({"subscription_id":"sub","tenant_id":"t","client_id":"c","client_secret":"s"})");
  auto broken = save_account("broken", "azure", "not a credential text");
  store::CloudProfile gone{"gone", "gcp", "old", "{}", 0, std::nullopt, std::nullopt, std::nullopt};
  cloud.on("DELETE", "/compute/v1/projects/proj/zones/us-east1-b/disks/good",
           FakeResponse::text(200, R"({"kind":"compute#operation","name":"op-1","status":"DONE"})"));
  auto good = finding("GCP", "Persistent Disk", "good", 1.0, "us-east1-b");
  auto unnamed = finding("Azure", "Managed Disk", "unnamed", 1.0, "eastus");
  auto of_gone = finding("GCP", "Persistent Disk", "of-gone", 1.0, "us-east1-b");
  auto of_broken = finding("Azure", "Managed Disk", "of-broken", 1.0, "eastus");
  scanned({{good, gcp}, {of_gone, gone}, {of_broken, broken}});

  struct Case {
    WastedResource finding;
    std::string text;
  };
  const Case cases[] = {
      {unnamed,
       "The latest scan does not name the account that found this finding; scan again before cleaning it up (while "
       "cleaning Managed Disk unnamed; cleaned before it: Persistent Disk good)"},
      {of_gone,
       "The account that found this finding, Google Cloud (GCP) (old), is no longer saved (while cleaning Persistent "
       "Disk of-gone; cleaned before it: Persistent Disk good)"},
      {of_broken,
       "The credentials of Azure (broken), the account that found this finding, cannot be read: Invalid Azure "
       "Credentials Format (while cleaning Managed Disk of-broken; cleaned before it: Persistent Disk good)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.finding.id);
    exec("DELETE FROM cleanup_history");
    cloud.clear_requests();
    EXPECT_EQ(cleanup({good, c.finding}), refused(c.text));
    EXPECT_EQ(deletes(), std::vector<std::string>{"/compute/v1/projects/proj/zones/us-east1-b/disks/good"});
    EXPECT_EQ(requests_naming("/subscriptions/"), std::vector<std::string>{});
    EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "good");
  }
}

}  // namespace
}  // namespace veydrin::cleanup::testing
