// The "GCP" cleanup row through the confirm_cleanup command on a real store file, against a fake
// cloud on 127.0.0.1: each finding is deleted in the project the latest scan names for it, through
// that account's proxy.
// The fakes answer after the Compute Engine API v1 discovery document (disks, operations, errors).
#include <gtest/gtest.h>

#include "app/store/proxy_profiles.h"
#include "tests/app/cleanup/cloud_cleanup_fixture.h"
#include "tests/support/fake_cloud_tokens.h"
#include "tests/support/fake_proxy.h"

namespace veydrin::cleanup::testing {
namespace {

using veydrin::testing::FakeResponse;

TEST_F(CloudCleanupTest, GcpDisksAreDeletedAndARefusedDeleteKeepsTheFinding) {
  auto account = save_gcp_account("proj", "proj");
  auto disk1 = finding("GCP", "Persistent Disk", "disk-1", 10.0, "us-east1-b");
  auto disk2 = finding("GCP", "Persistent Disk", "disk-2", 10.0, "us-east1-b");
  scanned({{disk1, account}, {disk2, account}});
  cloud.on("DELETE", "/compute/v1/projects/proj/zones/us-east1-b/disks/disk-1",
           FakeResponse::text(200, R"({"kind":"compute#operation","name":"op-1","status":"DONE"})"));
  cloud.on("DELETE", "/compute/v1/projects/proj/zones/us-east1-b/disks/disk-2",
           FakeResponse::text(400, R"({"error":{"code":400,"message":"in use","status":"FAILED_PRECONDITION"}})"));
  // A kind no operation here deletes is not offered, before its account is looked for.
  auto answer = cleanup({disk1, finding("GCP", "Snapshot", "snap-1", 3.0, "us-east1")});
  ASSERT_TRUE(answer.ok) << answer;
  EXPECT_EQ(json::to_json(json::from_text<CleanupAnswer>(answer.json).outcomes),
            R"([{"id":"disk-1","outcome":"cleaned","reason":""},{"id":"snap-1","outcome":"not_offered",)"
            R"("reason":"no cleanup here for this kind; remove it in the Google Cloud (GCP) console"}])");
  auto refused = cleanup({disk2});
  EXPECT_FALSE(refused.ok);
  EXPECT_NE(refused.json.find("FAILED_PRECONDITION: in use"), std::string::npos) << refused.json;
  EXPECT_EQ(deletes(), (std::vector<std::string>{"/compute/v1/projects/proj/zones/us-east1-b/disks/disk-1",
                                                 "/compute/v1/projects/proj/zones/us-east1-b/disks/disk-2"}));
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "disk-1");
}

// The account's proxy profile, with its login, carries every request of the delete: the token
// and the delete itself; none goes around it.
TEST_F(CloudCleanupTest, ADeleteGoesThroughTheProxyOfTheAccountThatFoundIt) {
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

}  // namespace
}  // namespace veydrin::cleanup::testing
