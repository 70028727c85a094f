// The confirmed cleanup end to end: requests at the fake AWS endpoint, records in a real store.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/accounts/proxy_environment.h"
#include "app/jobs/demo_data.h"
#include "tests/app/cleanup/cleanup_fixture.h"

namespace veydrin::cleanup::testing {
namespace {

using veydrin::testing::FakeAws;
using veydrin::testing::FakeAwsCall;
using veydrin::testing::FakeResponse;

std::string addresses_xml(const std::vector<std::pair<std::string, std::string>>& ip_and_allocation) {
  std::string xml = "<DescribeAddressesResponse xmlns=\"http://ec2.amazonaws.com/doc/2016-11-15/\"><addressesSet>";
  for (const auto& [ip, allocation] : ip_and_allocation) {
    xml += "<item><publicIp>" + ip + "</publicIp>";
    if (!allocation.empty()) xml += "<allocationId>" + allocation + "</allocationId>";
    xml += "<domain>vpc</domain></item>";
  }
  return xml + "</addressesSet></DescribeAddressesResponse>";
}

std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST_F(CleanupTest, EachKindSendsItsOneRequestToTheFindingsRegionAndIsRecorded) {
  use_environment_keys();
  answer_rereads_as_unused();
  for (const char* action : {"DeleteVolume", "ReleaseAddress", "DeleteSnapshot", "DeleteNatGateway", "DeregisterImage"})
    aws.on_action("ec2", action, "<" + std::string(action) + "Response><return>true</return></" + action + "Response>");
  aws.on_action("ec2", "DescribeAddresses",
                addresses_xml({{"203.0.113.7", "eipalloc-1"}, {"203.0.113.7", "eipalloc-2"}}));
  aws.on_action("elasticloadbalancing", "DeleteLoadBalancer", "<DeleteLoadBalancerResponse/>");
  aws.on_action("rds", "DeleteDBInstance", "<DeleteDBInstanceResponse/>");
  exec(
      "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
      "scanned_at) VALUES ('vol-1', 'AWS', 'eu-west-1', 'EBS Volume', 'd', 40.0, 1), "
      "('keep', 'AWS', 'eu-west-1', 'EBS Volume', 'd', 2.5, 1)");

  auto answer =
      cleanup({finding("AWS", "EBS Volume", "vol-1", 40.0), finding("AWS", "Elastic IP", "203.0.113.7", 3.6),
               finding("AWS", "EBS Snapshot", "snap-1"), finding("AWS", "RDS Instance", "db-1"),
               finding("AWS", "NAT Gateway", "nat-1"), finding("AWS", "Old AMI", "ami-1", 0.25, "ap-southeast-2")});

  EXPECT_EQ(answer, ok(R"({"total_savings":2.5,"wasted_resource_count":1,"cleanup_count":6,"history":[)"
                       R"([1760000000,40.0],[1760000000,43.6],[1760000000,44.6],)"
                       R"([1760000000,45.6],[1760000000,46.6],[1760000000,46.85]]})"));
  // Each was read again first (left out here) and is still unused.
  EXPECT_EQ(requests(), (std::vector<std::string>{
                            "ec2 DeleteVolume VolumeId=vol-1",
                            "ec2 ReleaseAddress AllocationId=eipalloc-1",
                            "ec2 DeleteSnapshot SnapshotId=snap-1",
                            "rds DeleteDBInstance DBInstanceIdentifier=db-1 SkipFinalSnapshot=true",
                            "ec2 DeleteNatGateway NatGatewayId=nat-1",
                            "ec2 DeregisterImage ImageId=ami-1",
                        }));
  auto calls = aws.calls();
  // The image's reads and its deregistration, last, in its own region; all before in the others'.
  bool image_region = false;
  for (const auto& call : calls) {
    image_region = image_region || scope(call) == "AKIDFAKETESTKEY ap-southeast-2";
    EXPECT_EQ(scope(call), image_region ? "AKIDFAKETESTKEY ap-southeast-2" : "AKIDFAKETESTKEY eu-west-1");
  }
  EXPECT_EQ(scope(calls.back()), "AKIDFAKETESTKEY ap-southeast-2");
  EXPECT_TRUE(aws.signature_failures().empty());

  EXPECT_EQ(rows("SELECT resource_id || ' ' || resource_type || ' ' || saved_amount || ' ' || cleaned_at AS v "
                 "FROM cleanup_history ORDER BY id LIMIT 2"),
            "vol-1 EBS Volume 40.0 1760000000|203.0.113.7 Elastic IP 3.6 1760000000");
  EXPECT_EQ(rows("SELECT target || ': ' || details AS v FROM audit_logs WHERE action = 'CLEANUP' ORDER BY id LIMIT 2"),
            "vol-1: Deleted EBS Volume (Saved $40)|203.0.113.7: Deleted Elastic IP (Saved $3.6)");
  EXPECT_EQ(
      rows("SELECT json_extract(details, '$.provider') || ' ' || json_extract(details, '$.type') || ' ' || "
           "json_extract(details, '$.saved') AS v FROM audit_logs WHERE target = 'app_cleanup' ORDER BY id LIMIT 2"),
      "AWS EBS Volume 40.0|AWS Elastic IP 3.6");
  EXPECT_EQ(rows("SELECT id AS v FROM scanned_resources"), "keep");
}

TEST_F(CleanupTest, ElasticIpAnswers) {
  use_environment_keys();
  aws.on_action("ec2", "ReleaseAddress", "<ReleaseAddressResponse><return>true</return></ReleaseAddressResponse>");
  struct Case {
    std::vector<std::pair<std::string, std::string>> listed;
    bool ok;
    std::vector<std::string> requests;
  } cases[] = {
      {{}, true, {}},
      {{{"198.51.100.1", "eipalloc-9"}}, true, {"ec2 ReleaseAddress AllocationId=eipalloc-9"}},
      {{{"198.51.100.1", ""}}, false, {}},
  };
  for (const auto& c : cases) {
    aws.on_action("ec2", "DescribeAddresses", addresses_xml(c.listed));
    std::size_t before = requests().size();
    exec("DELETE FROM cleanup_history");
    auto answer = cleanup({finding("AWS", "Elastic IP", "198.51.100.1", 3.6)});
    auto all = requests();
    EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.requests);
    if (c.ok) {
      EXPECT_TRUE(answer.ok) << answer;
      EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "198.51.100.1");
    } else {
      EXPECT_EQ(answer, refused("Elastic IP 198.51.100.1 has no allocation id in eu-west-1 (while cleaning Elastic "
                                "IP 198.51.100.1; cleaned before it: none)"));
      EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), "");
    }
  }
}

TEST_F(CleanupTest, TheFirstFailureEndsTheListAndNamesTheFinding) {
  use_environment_keys();
  answer_rereads_as_unused();
  aws.on_action("ec2", "DeleteVolume", [](const FakeAwsCall& call) {
    if (call.params.back().second == "vol-2")
      return FakeAws::error(400, "VolumeInUse", "Volume vol-2 is currently attached to i-1", true);
    return FakeResponse::text(200, "<DeleteVolumeResponse><return>true</return></DeleteVolumeResponse>", "text/xml");
  });
  struct Case {
    std::vector<WastedResource> findings;
    std::string error;
    std::vector<std::string> requests;
  } cases[] = {
      {{finding("AWS", "EBS Volume", "vol-1"), finding("System", "Elastic IP", "sys-1"),
        finding("AWS", "EBS Volume", "vol-2"), finding("AWS", "EBS Volume", "vol-3")},
       "service error: EC2 DeleteVolume: VolumeInUse: Volume vol-2 is currently attached to i-1 (HTTP 400) (while "
       "cleaning EBS "
       "Volume vol-2; cleaned before it: EBS Volume vol-1, Elastic IP sys-1)",
       {"ec2 DeleteVolume VolumeId=vol-1", "ec2 DeleteVolume VolumeId=vol-2"}},
      {{finding("AWS", "EBS Volume", "vol-1"), finding("AWS", "S3 Bucket", "bucket"),
        finding("AWS", "EBS Volume", "vol-3")},
       "Cleanup not supported for S3 Bucket (while cleaning S3 Bucket bucket; cleaned before it: EBS Volume vol-1)",
       {"ec2 DeleteVolume VolumeId=vol-1"}},
      {{finding("AWS", "ebs volume", "vol-1")},
       "Cleanup not supported for ebs volume (while cleaning ebs volume vol-1; cleaned before it: none)",
       {}},
  };
  for (const auto& c : cases) {
    exec("DELETE FROM cleanup_history");
    std::size_t before = requests().size();
    EXPECT_EQ(cleanup(c.findings), refused(c.error));
    auto all = requests();
    EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.requests) << c.error;
    std::string recorded;
    for (const auto& f : c.findings) {
      if (c.error.find("while cleaning " + f.resource_type + " " + f.id) != std::string::npos) break;
      recorded += (recorded.empty() ? "" : "|") + f.id;
    }
    EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history ORDER BY id"), recorded);
  }
}

TEST_F(CleanupTest, OtherProvidersAreSkippedAndSystemFindingsOnlyRecorded) {
  exec(
      "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
      "scanned_at) VALUES ('sys-1', 'System', 'global', 'Elastic IP', 'd', 3.6, 1)");
  EXPECT_EQ(cleanup({}), ok(R"({"total_savings":3.6,"wasted_resource_count":1,"cleanup_count":0,"history":[]})"));
  EXPECT_EQ(cleanup({finding("Cloudflare", "Zone", "z-1"), finding("aws", "EBS Volume", "vol-1")}),
            ok(R"({"total_savings":3.6,"wasted_resource_count":1,"cleanup_count":0,"history":[]})"));
  EXPECT_EQ(cleanup({finding("System", "Elastic IP", "sys-1", 3.6), finding("System", "Orphan", "gone", 40.0)}),
            ok(R"({"total_savings":0.0,"wasted_resource_count":0,"cleanup_count":2,"history":[)"
               R"([1760000000,3.6],[1760000000,43.6]]})"));
  EXPECT_TRUE(aws.calls().empty());
  EXPECT_EQ(rows("SELECT details AS v FROM audit_logs WHERE action = 'CLEANUP' ORDER BY id"),
            "Deleted Elastic IP (Saved $3.6)|Deleted Orphan (Saved $40)");
}

TEST_F(CleanupTest, ARecordThatFailsRollsBackAllThreeStatements) {
  exec(
      "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
      "scanned_at) VALUES ('sys-1', 'System', 'global', 'Elastic IP', 'd', 3.6, 1)");
  exec(
      "CREATE TRIGGER refuse_cleanup BEFORE INSERT ON audit_logs WHEN NEW.action = 'CLEANUP' "
      "BEGIN SELECT RAISE(ABORT, 'audit trail is read-only'); END");
  EXPECT_EQ(cleanup({finding("System", "Elastic IP", "sys-1", 3.6)}),
            refused("error returned from database: (code: 1811) audit trail is read-only (while cleaning Elastic IP "
                    "sys-1; cleaned before it: none)"));
  EXPECT_EQ(rows("SELECT COUNT(*) AS v FROM cleanup_history"), "0");
  EXPECT_EQ(rows("SELECT id AS v FROM scanned_resources"), "sys-1");
  EXPECT_EQ(rows("SELECT COUNT(*) AS v FROM audit_logs"), "0");
}

TEST_F(CleanupTest, DemonstrationModeSendsAndWritesNothing) {
  exec("PRAGMA wal_checkpoint(TRUNCATE)");
  const std::string before = file_bytes(db_path);
  auto demo = jobs::generate_demo_data();
  auto answer = cleanup({demo[0], demo[1], finding("AWS", "EBS Volume", "not-a-demo-finding")}, true);
  ASSERT_TRUE(answer.ok) << answer;
  auto stats = json::from_text<store::DashboardStats>(answer.json);
  auto generated = jobs::generate_demo_stats();
  double kept = 0;
  for (std::size_t i = 2; i < demo.size(); ++i) kept += demo[i].estimated_monthly_cost;
  EXPECT_DOUBLE_EQ(stats.total_savings, std::round(kept * 100) / 100);
  EXPECT_EQ(stats.wasted_resource_count, static_cast<std::int64_t>(demo.size()) - 2);
  EXPECT_EQ(stats.cleanup_count, generated.cleanup_count + 3);
  EXPECT_EQ(stats.history.size(), generated.history.size());
  EXPECT_TRUE(aws.calls().empty());
  EXPECT_EQ(file_bytes(db_path), before);
}

// A finding is deleted with the profile that found it, not with the keys that a scan of another
// profile has put in force meanwhile. Stored without its profile while the files hold two, it is
// refused: the newest scan's attribution keeps only the last profile of a key.
TEST_F(CleanupTest, TheProfileThatFoundItDeletesEvenWhileAnotherScanHoldsItsKeys) {
  std::filesystem::create_directories(dir / "home/.aws");
  std::ofstream(dir / "home/.aws/credentials") << "[first]\naws_access_key_id = AKIDFIRST\n"
                                                  "aws_secret_access_key = first-secret\n"
                                                  "[second]\naws_access_key_id = AKIDFAKETESTKEY\n"
                                                  "aws_secret_access_key = fake/secret+key/for+tests\n";
  answer_rereads_as_unused();
  aws.on_action("ec2", "DeleteVolume", "<DeleteVolumeResponse><return>true</return></DeleteVolumeResponse>");
  auto volume = finding("AWS", "EBS Volume", "vol-2");
  exec(
      "INSERT INTO scan_history (scanned_at, total_waste, resource_count, status, results_json, scan_meta) VALUES "
      "(5, 1, 1, 'completed', '[]', '{\"resource_attribution\":{\"AWS|eu-west-1|EBS Volume|vol-2|DELETE\":"
      "{\"account_id\":\"aws_local:first\",\"account_name\":\"AWS (first)\"}}}')");
  EXPECT_EQ(cleanup({volume}), refused("Scan again: more than one account could hold this resource. (while cleaning "
                                       "EBS Volume vol-2; cleaned before it: none)"));
  EXPECT_TRUE(aws.calls().empty());
  volume.account_id = "aws_local:second";
  volume.account_name = "AWS (second)";

  std::atomic<bool> holding{false};
  std::thread scan_of_first([&] {
    auto guard =
        accounts::apply_aws_env_with_guard(environment, std::nullopt, "AKIDFIRST", "first-secret", "us-east-1");
    holding = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  });
  while (!holding) std::this_thread::yield();
  auto answer = cleanup({volume});
  scan_of_first.join();

  EXPECT_TRUE(answer.ok) << answer;
  ASSERT_EQ(requests(), std::vector<std::string>{"ec2 DeleteVolume VolumeId=vol-2"});
  for (const auto& call : aws.calls()) EXPECT_EQ(scope(call), "AKIDFAKETESTKEY eu-west-1");
  EXPECT_TRUE(aws.signature_failures().empty());
  EXPECT_EQ(environment.get("AWS_ACCESS_KEY_ID"), std::nullopt);
  EXPECT_EQ(environment.get("AWS_PROFILE"), std::nullopt);
}

}  // namespace
}  // namespace veydrin::cleanup::testing
