// The AWS cleanup against moto, an independent AWS mock: resources made through boto3 are
// scanned, confirmed for cleanup and checked gone through boto3. Skipped where Python lacks
// moto or boto3.
#include <gtest/gtest.h>

#include "tests/app/cleanup/cleanup_fixture.h"
#include "tests/core/providers/aws/moto_server.h"

namespace veydrin::cleanup::testing {
namespace {

TEST_F(CleanupTest, MotoResourcesAreScannedAndOnlyWhatIsStillUnusedIsDeleted) {
  aws::MotoServer moto;
  if (auto why = moto.start("moto_cleanup_fixture.py"); !why.empty()) GTEST_SKIP() << "skipped: " << why;
  CleanupEndpoints endpoints{&environment};
  for (const char* prefix : {"ec2", "elasticloadbalancing", "rds", "monitoring", "autoscaling"})
    endpoints.endpoints.set("aws", prefix, moto.endpoint());
  install_cleanup_endpoints(std::move(endpoints));
  environment.set("AWS_ACCESS_KEY_ID", "testing");
  environment.set("AWS_SECRET_ACCESS_KEY", "testing");

  // What a scan a window from now would report of them, then the kinds it does not judge idle on
  // a fresh account.
  auto scanner = moto.scanner({2.0, 5.0, -1});
  std::vector<WastedResource> findings;
  for (auto found : {aws::scan_ebs_volumes(scanner).found, aws::scan_elastic_ips(scanner).found,
                     aws::scan_stopped_rds_instances(scanner).found})
    findings.insert(findings.end(), found.begin(), found.end());
  std::vector<std::string> found_ids;
  for (const auto& f : findings) found_ids.push_back(f.id);
  for (const char* key : {"volume", "address", "parked_address", "db"})
    EXPECT_NE(std::find(found_ids.begin(), found_ids.end(), moto.id(key)), found_ids.end()) << key;
  findings.push_back(finding("AWS", "NAT Gateway", moto.id("nat"), 32.4, "us-east-1"));
  findings.push_back(finding("AWS", "Old AMI", moto.id("image"), 0.5, "us-east-1"));
  findings.push_back(finding("AWS", "Load Balancer", moto.id("lb"), 16.2, "us-east-1"));

  // The cleanup reads each again now: made minutes ago (the volume, the gateway, the image, the
  // database) or on an instance stopped minutes ago (the parked address) is left, and so is the
  // load balancer, which nothing judges; only the address on nothing is released. (The snapshot
  // is left out: the peer does not serve DescribeLockedSnapshots.)
  auto answer = cleanup(findings);
  ASSERT_TRUE(answer.ok) << answer;
  EXPECT_EQ(rows("SELECT resource_id AS v FROM cleanup_history"), moto.id("address"));

  json::Value ids = json::Value::object();
  for (const char* key : {"volume", "snapshot", "address", "parked_address", "nat", "image", "lb", "db"})
    ids[key] = moto.id(key);
  auto left = veydrin::testing::run_program({"python3", std::string(VEYDRIN_AWS_TEST_DIR) + "/moto_cleanup_fixture.py",
                                             moto.endpoint(), "check", ids.dump()});
  ASSERT_EQ(left.exit_code, 0) << left.err;
  EXPECT_EQ(left.out, "[\"volume\", \"snapshot\", \"parked_address\", \"nat\", \"image\", \"lb\", \"db\"]\n");
}

}  // namespace
}  // namespace veydrin::cleanup::testing
