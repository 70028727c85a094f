// Which account cleans a finding up: the one the latest scan names for it, and no other. A finding
// whose account is unknown, gone or unreadable is refused before anything is sent for it.
#include <gtest/gtest.h>

#include "tests/app/cleanup/cloud_cleanup_fixture.h"
#include "tests/support/fake_cloud_tokens.h"

namespace veydrin::cleanup::testing {
namespace {

using veydrin::testing::FakeResponse;

// A finding whose account the latest scan does not name, whose account is no longer saved or
// whose credentials cannot be read is refused with a text naming that account; findings cleaned
// before it stay cleaned, nothing is sent for it, and no other account of its provider is used.
TEST_F(CloudCleanupTest, AFindingWhoseAccountIsUnknownGoneOrUnreadableIsRefused) {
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
