// The "GCP" cleanup row through the confirm_cleanup command on a real store file, against a fake
// cloud on 127.0.0.1: each finding is deleted in the project the latest scan names for it, through
// that account's proxy.
#include <gtest/gtest.h>

#include "app/store/proxy_profiles.h"
#include "tests/app/cleanup/cloud_cleanup_fixture.h"
#include "tests/support/fake_cloud_tokens.h"
#include "tests/support/fake_proxy.h"

namespace veydrin::cleanup::testing {
namespace {

using veydrin::testing::FakeResponse;

TEST_F(CloudCleanupTest, GcpDisksAreDeletedAndARefusedDeleteKeepsTheFinding) {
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
TEST_F(CloudCleanupTest, AGcpFindingIsDeletedInTheProjectThatFoundItOnly) {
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

// The account's proxy profile, with its login, carries every request of the delete: the token
// and the delete itself; none goes around it.
TEST_F(CloudCleanupTest, ADeleteGoesThroughTheProxyOfTheAccountThatFoundIt) {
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

}  // namespace
}  // namespace veydrin::cleanup::testing
