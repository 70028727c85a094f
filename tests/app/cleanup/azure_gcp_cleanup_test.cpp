// The "Azure" and "GCP" cleanup rows through the confirm_cleanup command on a real store file,
// against fake clouds on 127.0.0.1: each finding is deleted in the account that found it (the one
// it names, else the one the latest scan names for it), through that account's proxy.
// The fakes answer after the Compute Engine API v1 discovery document (disks, operations, errors)
// and the Azure Compute REST specification (Microsoft.Compute disks, api-version 2023-04-02).
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "app/base/store_access.h"
#include "app/jobs/attribution.h"
#include "app/store/cloud_profiles.h"
#include "app/store/proxy_profiles.h"
#include "app/store/scan_results.h"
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
  // A saved Google Cloud account `id` of `project`, whose key the fake's "/token-{id}" takes for
  // the access token "tok-{id}".
  store::CloudProfile save_gcp_account(const std::string& id, const std::string& project,
                                       std::optional<std::string> proxy_profile = std::nullopt) {
    if (!gcp_key) gcp_key = veydrin::testing::RsaTestKey::create();
    veydrin::testing::serve_gcp_token(cloud, "/token-" + id, gcp_key->public_pem, "sa@" + id, "tok-" + id);
    return save_account(id, "gcp",
                        veydrin::testing::gcp_key_json(cloud, "/token-" + id, gcp_key->pkcs8_pem, project, "sa@" + id),
                        std::move(proxy_profile));
  }
  // The finding as a scan of `account` leaves it: naming that account.
  static WastedResource found_by(WastedResource finding, const store::CloudProfile& account) {
    const auto who = jobs::cloud_account_attribution(account);
    finding.account_id = who.account_id;
    finding.account_name = who.account_name;
    return finding;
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
  std::optional<veydrin::testing::RsaTestKey> gcp_key;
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
  auto account = save_gcp_account("proj", "proj");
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

// Two projects each hold an orphan disk "disk-1" in the same zone, and two subscriptions each a
// disk "d1": the scan keeps all four findings, each naming its account, and each cleanup goes to
// its own project or subscription with its own token; the other finding of that name stays.
TEST_F(AzureGcpCleanupTest, SameNamedResourcesOfTwoAccountsAreTwoFindingsEachCleanedInItsOwn) {
  veydrin::testing::serve_azure_token(cloud, "ta", "ca", "sa", "az-tok-a");
  veydrin::testing::serve_azure_token(cloud, "tb", "cb", "sb", "az-tok-b");
  const std::vector<store::CloudProfile> accounts{
      save_gcp_account("a", "proj-a"), save_gcp_account("b", "proj-b"),
      save_account("az-a", "azure",
                   R"({"subscription_id":"sub-a","tenant_id":"ta","client_id":"ca","client_secret":"sa"})"),
      save_account("az-b", "azure",
                   R"({"subscription_id":"sub-b","tenant_id":"tb","client_id":"cb","client_secret":"sb"})")};
  const std::string done = R"({"kind":"compute#operation","name":"op-1","status":"DONE"})";
  for (const std::string project : {"proj-a", "proj-b"})
    cloud.on("DELETE", "/compute/v1/projects/" + project + "/zones/us-east1-b/disks/disk-1",
             FakeResponse::text(200, done));
  for (const std::string subscription : {"sub-a", "sub-b"}) {
    const std::string disk =
        "/subscriptions/" + subscription + "/resourceGroups/rg/providers/Microsoft.Compute/disks/d1";
    cloud.on("GET", "/subscriptions/" + subscription + "/providers/Microsoft.Compute/disks",
             FakeResponse::text(200, R"({"value":[{"id":")" + disk + R"(","name":"d1","location":"eastus"}]})"));
    cloud.on("DELETE", disk, FakeResponse::text(200, ""));
  }

  // What the scan does: each account's findings name it, the map keeps the last of a key.
  std::vector<WastedResource> findings;
  jobs::AttributionMap attribution;
  for (const auto& account : accounts) {
    const std::size_t start = findings.size();
    findings.push_back(account.provider == "gcp" ? finding("GCP", "Persistent Disk", "disk-1", 10.0, "us-east1-b")
                                                 : finding("Azure", "Managed Disk", "d1", 2.0, "eastus"));
    const auto who = jobs::cloud_account_attribution(account);
    jobs::attribute_results_for_account(findings, start, who.account_id, who.account_name, attribution);
  }
  const auto pool = base::open_store(db_path);
  store::save_scan_outcome(pool, findings, 24.0, 4,
                           json::dump(json::Value{{"resource_attribution", json::to_value(attribution)}}));
  const std::vector<WastedResource> stored = store::get_scan_results(pool);
  ASSERT_EQ(stored, findings);

  struct Expected {
    std::string delete_target;
    std::string authorization;
  };
  const Expected expected[] = {
      {"/compute/v1/projects/proj-a/zones/us-east1-b/disks/disk-1", "Bearer tok-a"},
      {"/compute/v1/projects/proj-b/zones/us-east1-b/disks/disk-1", "Bearer tok-b"},
      {"/subscriptions/sub-a/resourceGroups/rg/providers/Microsoft.Compute/disks/d1?api-version=2023-04-02",
       "Bearer az-tok-a"},
      {"/subscriptions/sub-b/resourceGroups/rg/providers/Microsoft.Compute/disks/d1?api-version=2023-04-02",
       "Bearer az-tok-b"},
  };
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(*stored[i].account_name);
    cloud.clear_requests();
    const auto answer = cleanup({stored[i]});
    ASSERT_TRUE(answer.ok) << answer;
    EXPECT_EQ(deletes(), std::vector<std::string>{expected[i].delete_target});
    EXPECT_EQ(delete_authorizations(), std::vector<std::string>{expected[i].authorization});
    // The finding of the same name in the other account is still a current finding.
    EXPECT_EQ(store::get_scan_results(pool), std::vector<WastedResource>(stored.begin() + i + 1, stored.end()));
  }
}

// A finding stored before findings named their account, while two saved accounts of its provider
// could hold it, is refused before any request; with one such account it goes where the newest
// scan put it.
TEST_F(AzureGcpCleanupTest, AFindingWithoutAccountIsRefusedWhereTwoAccountsCouldHoldIt) {
  auto first = save_gcp_account("a", "proj-a");
  auto disk = finding("GCP", "Persistent Disk", "disk-1", 10.0, "us-east1-b");
  scanned({{disk, first}});
  cloud.on("DELETE", "/compute/v1/projects/proj-a/zones/us-east1-b/disks/disk-1",
           FakeResponse::text(200, R"({"kind":"compute#operation","name":"op-1","status":"DONE"})"));
  save_gcp_account("b", "proj-b");

  EXPECT_EQ(cleanup({disk}), refused("Scan again: more than one account could hold this resource. (while cleaning "
                                     "Persistent Disk disk-1; cleaned before it: none)"));
  EXPECT_EQ(cloud.requests().size(), 0u);
  exec("DELETE FROM cloud_profiles WHERE id = 'b'");
  ASSERT_TRUE(cleanup({disk}).ok);
  EXPECT_EQ(deletes(), std::vector<std::string>{"/compute/v1/projects/proj-a/zones/us-east1-b/disks/disk-1"});
  EXPECT_EQ(delete_authorizations(), std::vector<std::string>{"Bearer tok-a"});
}

// The account's proxy profile, with its login, carries every request of the delete: the token
// and the delete itself; none goes around it.
TEST_F(AzureGcpCleanupTest, ADeleteGoesThroughTheProxyOfTheAccountThatFoundIt) {
  veydrin::testing::FakeProxy proxy({.credentials = std::pair<std::string, std::string>{"office", "pw"}});
  store::save_proxy_profile(base::open_store(db_path),
                            {"px", "office", "http", "127.0.0.1", proxy.port(), "office", "pw", 0});
  auto account = save_gcp_account("proj", "proj", "px");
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

// A finding whose account neither it nor the latest scan names, whose account is no longer saved
// or whose credentials cannot be read is refused with a text naming that account, as is one
// without an account that two saved accounts could hold; findings cleaned before it stay
// cleaned, nothing is sent for it, and no other account of its provider is used.
TEST_F(AzureGcpCleanupTest, AFindingWhoseAccountIsUnknownGoneOrUnreadableIsRefused) {
  veydrin::testing::serve_azure_token(cloud, "t", "c", "s", "tok");
  auto gcp = save_gcp_account("proj", "proj");
  save_account("sub", "azure", R"({"subscription_id":"sub","tenant_id":"t","client_id":"c","client_secret":"s"})");
  auto broken = save_account("broken", "azure", "not a credential text");
  store::CloudProfile gone{"gone", "gcp", "old", "{}", 0, std::nullopt, std::nullopt, std::nullopt};
  cloud.on("DELETE", "/compute/v1/projects/proj/zones/us-east1-b/disks/good",
           FakeResponse::text(200, R"({"kind":"compute#operation","name":"op-1","status":"DONE"})"));
  auto good = finding("GCP", "Persistent Disk", "good", 1.0, "us-east1-b");
  auto unnamed = finding("GCP", "Persistent Disk", "unnamed", 1.0, "us-east1-b");
  auto of_gone = finding("GCP", "Persistent Disk", "of-gone", 1.0, "us-east1-b");
  auto named_gone = found_by(finding("GCP", "Persistent Disk", "named-gone", 1.0, "us-east1-b"), gone);
  auto of_broken = found_by(finding("Azure", "Managed Disk", "of-broken", 1.0, "eastus"), broken);
  auto azure_unnamed = finding("Azure", "Managed Disk", "unnamed", 1.0, "eastus");
  scanned({{good, gcp}, {of_gone, gone}, {azure_unnamed, broken}});

  struct Case {
    WastedResource finding;
    std::string text;
  };
  const Case cases[] = {
      {unnamed,
       "The latest scan does not name the account that found this finding; scan again before cleaning it up (while "
       "cleaning Persistent Disk unnamed; cleaned before it: Persistent Disk good)"},
      {of_gone,
       "The account that found this finding, Google Cloud (GCP) (old), is no longer saved (while cleaning Persistent "
       "Disk of-gone; cleaned before it: Persistent Disk good)"},
      {named_gone,
       "The account that found this finding, Google Cloud (GCP) (old), is no longer saved (while cleaning Persistent "
       "Disk named-gone; cleaned before it: Persistent Disk good)"},
      {azure_unnamed,
       "Scan again: more than one account could hold this resource. (while cleaning Managed Disk unnamed; cleaned "
       "before it: Persistent Disk good)"},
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
