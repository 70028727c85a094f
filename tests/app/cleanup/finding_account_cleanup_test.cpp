// Which account cleans a finding up: the one the finding names, else the one the latest scan names
// for it, and no other. A finding whose account is unknown, gone or unreadable is refused before
// anything is sent for it.
// The fakes answer after the Compute Engine API v1 discovery document (disks, operations, errors)
// and the Azure Compute REST API reference (Microsoft.Compute disks, api-version 2023-04-02).
#include <gtest/gtest.h>

#include "app/store/scan_results.h"
#include "tests/app/cleanup/cloud_cleanup_fixture.h"
#include "tests/support/fake_cloud_tokens.h"

namespace veydrin::cleanup::testing {
namespace {

using veydrin::testing::FakeResponse;

// A finding whose account neither it nor the latest scan names, whose account is no longer saved
// or whose credentials cannot be read is refused with a text naming that account, as is one
// without an account that two saved accounts could hold; findings cleaned before it stay
// cleaned, nothing is sent for it, and no other account of its provider is used.
TEST_F(CloudCleanupTest, AFindingWhoseAccountIsUnknownGoneOrUnreadableIsRefused) {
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

// Two projects each hold an orphan disk "disk-1" in the same zone, and two subscriptions each a
// disk "d1": the scan keeps all four findings, each naming its account, and each cleanup goes to
// its own project or subscription with its own token; the other finding of that name stays.
TEST_F(CloudCleanupTest, SameNamedResourcesOfTwoAccountsAreTwoFindingsEachCleanedInItsOwn) {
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
             FakeResponse::text(200, R"({"value":[{"id":")" + disk +
                                         R"(","name":"d1","location":"eastus","properties":{"diskState":"Unattached",)"
                                         R"("timeCreated":"2023-01-01T00:00:00Z"}}]})"));
    cloud.on("DELETE", disk, FakeResponse::text(200, ""));
  }

  // What the scan does: each account's findings name it, the map keeps the last of a key.
  std::vector<WastedResource> findings;
  jobs::AttributionMap attribution;
  for (const auto& account : accounts) {
    const std::size_t start = findings.size();
    findings.push_back(account.provider == "gcp" ? finding("GCP", "Persistent Disk", "disk-1", 10.0, "us-east1-b")
                                                 : finding("Azure", "Managed Disk", "d1", 2.0, "eastus"));
    const auto who = providers::cloud_account_attribution(account);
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
TEST_F(CloudCleanupTest, AFindingWithoutAccountIsRefusedWhereTwoAccountsCouldHoldIt) {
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

}  // namespace
}  // namespace veydrin::cleanup::testing
