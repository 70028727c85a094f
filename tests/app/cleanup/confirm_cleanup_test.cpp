// The confirmed cleanup end to end: requests at the fake AWS endpoint, records in a real store.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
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

  std::string outcomes;
  for (const std::string& id : std::vector<std::string>{"vol-1", "203.0.113.7", "snap-1", "db-1", "nat-1", "ami-1"})
    outcomes += std::string(outcomes.empty() ? "" : ",") + R"({"id":")" + id + R"(","outcome":"cleaned","reason":""})";
  EXPECT_EQ(answer, ok(R"({"total_savings":2.5,"wasted_resource_count":1,"cleanup_count":6,"history":[)"
                       R"([1760000000,40.0],[1760000000,43.6],[1760000000,44.6],)"
                       R"([1760000000,45.6],[1760000000,46.6],[1760000000,46.85]],"outcomes":[)" +
                       outcomes + "]}"));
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
  aws.on_action("ec2", "DescribeAddressesAttribute",
                "<DescribeAddressesAttributeResponse><addressSet/></DescribeAddressesAttributeResponse>");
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

// A provider without a cleanup is not offered: nothing is sent or recorded, and its outcome names
// the console where the user can act instead.
TEST_F(CleanupTest, OtherProvidersAreNotOfferedAndSystemFindingsOnlyRecorded) {
  exec(
      "INSERT INTO scanned_resources (id, provider, region, resource_type, details, estimated_monthly_cost, "
      "scanned_at) VALUES ('sys-1', 'System', 'global', 'Elastic IP', 'd', 3.6, 1)");
  EXPECT_EQ(cleanup({}), ok(R"({"total_savings":3.6,"wasted_resource_count":1,"cleanup_count":0,"history":[],)"
                            R"("outcomes":[]})"));
  EXPECT_EQ(cleanup({finding("Cloudflare", "Zone", "z-1"), finding("aws", "EBS Volume", "vol-1")}),
            ok(R"({"total_savings":3.6,"wasted_resource_count":1,"cleanup_count":0,"history":[],"outcomes":[)"
               R"({"id":"z-1","outcome":"not_offered",)"
               R"("reason":"no cleanup here for this kind; remove it in the Cloudflare console"},)"
               R"({"id":"vol-1","outcome":"not_offered",)"
               R"("reason":"no cleanup here for this kind; remove it in the AWS console"}]})"));
  EXPECT_EQ(cleanup({finding("System", "Elastic IP", "sys-1", 3.6), finding("System", "Orphan", "gone", 40.0)}),
            ok(R"({"total_savings":0.0,"wasted_resource_count":0,"cleanup_count":2,"history":[)"
               R"([1760000000,3.6],[1760000000,43.6]],"outcomes":[)"
               R"({"id":"sys-1","outcome":"cleaned","reason":""},{"id":"gone","outcome":"cleaned","reason":""}]})"));
  EXPECT_TRUE(aws.calls().empty());
  EXPECT_EQ(rows("SELECT details AS v FROM audit_logs WHERE action = 'CLEANUP' ORDER BY id"),
            "Deleted Elastic IP (Saved $3.6)|Deleted Orphan (Saved $40)");
}

// Rows standing in for providers whose operations clean, leave (the fresh read shows the resource
// in use) or are refused, beside a provider that has no row at all (DigitalOcean) and one whose
// row offers nothing for the kind.
std::optional<CleanupResult> cleans(const CleanupContext&, const WastedResource&) {
  return CleanupResult{.cleaned = true};
}
std::optional<CleanupResult> leaves(const CleanupContext&, const WastedResource&) {
  return CleanupResult{.reason = "in use: attached to i-0abc"};
}
std::optional<CleanupResult> refuses(const CleanupContext&, const WastedResource&) {
  throw std::runtime_error("service error: DeleteVolume: VolumeInUse (HTTP 400)");
}
std::optional<CleanupResult> offers_nothing(const CleanupContext&, const WastedResource&) { return std::nullopt; }
const ProviderCleanupRow kStandInRows[] = {
    {"Cleans", cleans, {}}, {"Leaves", leaves, {}}, {"Refuses", refuses, {}}, {"Azure", offers_nothing, {}}};

TEST_F(CleanupTest, EachFindingSaysWhatHappenedToItAndAFailureNamesThoseBeforeIt) {
  const std::string droplet_reason = "no cleanup here for this kind; remove it in the DigitalOcean console";
  struct Case {
    std::vector<WastedResource> findings;
    std::string outcomes;  // the answer's, when it succeeds
    std::string error;     // the command's, when it fails
    std::string recorded;
  } cases[] = {
      {{finding("Cleans", "Volume", "v-1"), finding("DigitalOcean", "Droplet", "d-1"),
        finding("Leaves", "Volume", "v-2"), finding("Azure", "K8s Node Pool (AKS)", "c/np")},
       R"([{"id":"v-1","outcome":"cleaned","reason":""},)"
       R"({"id":"d-1","outcome":"not_offered","reason":")" +
           droplet_reason +
           R"("},{"id":"v-2","outcome":"left","reason":"in use: attached to i-0abc"},)"
           R"({"id":"c/np","outcome":"not_offered",)"
           R"("reason":"no cleanup here for this kind; remove it in the Azure console"}])",
       "",
       "v-1"},
      {{finding("Cleans", "Volume", "v-1"), finding("Leaves", "Volume", "v-2"),
        finding("DigitalOcean", "Droplet", "d-1"), finding("Refuses", "Volume", "v-3"),
        finding("Cleans", "Volume", "v-4")},
       "",
       "service error: DeleteVolume: VolumeInUse (HTTP 400) (while cleaning Volume v-3; cleaned before it: Volume "
       "v-1; left before it: Volume v-2 (in use: attached to i-0abc); not offered before it: Droplet d-1)",
       "v-1"},
      // Only what happened is listed: no cleaned finding is still said, the others are not.
      {{finding("Leaves", "Volume", "v-2"), finding("Refuses", "Volume", "v-3")},
       "",
       "service error: DeleteVolume: VolumeInUse (HTTP 400) (while cleaning Volume v-3; cleaned before it: none; "
       "left before it: Volume v-2 (in use: attached to i-0abc))",
       ""},
  };
  const CleanupEndpoints endpoints{&environment};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.findings.size());
    exec("DELETE FROM cleanup_history");
    try {
      const CleanupAnswer answer = confirm_cleanup(app, c.findings, false, endpoints, kStandInRows);
      EXPECT_EQ(c.error, "");
      EXPECT_EQ(json::to_json(answer.outcomes), c.outcomes);
      EXPECT_EQ(answer.cleanup_count, 1);
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(e.what(), c.error);
    }
    EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history ORDER BY id"), c.recorded);
  }
}

// The window reads what the cleanup offers from the same rows the command runs: each kind of
// the three clouds with operations, and every kind of the program's own findings.
TEST_F(CleanupTest, TheOffersAreTheKindsTheRowsTake) {
  const Answer answer = call("get_cleanup_offers");
  ASSERT_TRUE(answer.ok) << answer;
  EXPECT_NE(answer.json.find(R"({"provider":"System"})"), std::string::npos) << answer;
  std::map<std::string, std::vector<std::string>> kinds;
  for (const auto& offer : json::from_text<std::vector<CleanupOffer>>(answer.json))
    kinds[offer.provider].push_back(offer.resource_type.value_or("*"));
  EXPECT_EQ(
      kinds,
      (std::map<std::string, std::vector<std::string>>{
          {"AWS",
           {"EBS Volume", "Elastic IP", "EBS Snapshot", "Load Balancer", "RDS Instance", "NAT Gateway", "Old AMI"}},
          {"Azure",
           {"Virtual Machine", "Managed Disk", "Public IP", "Network Interface", "SQL Database", "Snapshot",
            "App Service Plan", "Storage Account", "K8s Orphan PV (AKS)", "K8s Orphan IP (AKS)"}},
          {"GCP", {"Persistent Disk", "External IP"}},
          {"System", {"*"}},
      }));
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
  EXPECT_EQ(json::to_json(json::from_text<CleanupAnswer>(answer.json).outcomes),
            R"([{"id":")" + demo[0].id + R"(","outcome":"cleaned","reason":""},{"id":")" + demo[1].id +
                R"(","outcome":"cleaned","reason":""},{"id":"not-a-demo-finding","outcome":"cleaned","reason":""}])");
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
