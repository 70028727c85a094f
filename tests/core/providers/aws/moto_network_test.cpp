// The network, database, bucket and log checks against a local moto server holding resources
// made by boto3. Skipped where moto or boto3 is absent.
#include <gtest/gtest.h>

#include <algorithm>

#include "moto_server.h"

namespace veydrin::aws {
namespace {

class MotoNetwork : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = moto_.start("moto_network_fixture.py"); !why.empty()) GTEST_SKIP() << "skipped: " << why;
  }
  MotoServer moto_;
};

std::vector<std::string> ids(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.id + " " + f.details);
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(MotoNetwork, ChecksFindWhatBoto3Made) {
  Scanner s = moto_.scanner();

  std::vector<std::string> expected_ips{moto_.id("loose_ip") + " Unattached",
                                        moto_.id("stopped_ip") + " Attached to Stopped Instance"};
  std::sort(expected_ips.begin(), expected_ips.end());
  auto ips = ids(scan_elastic_ips(s).found);
  // The NAT gateway's address carries no instance: it counts as unattached too.
  ips.erase(std::remove_if(ips.begin(), ips.end(),
                           [&](const std::string& f) {
                             return f != expected_ips[0] && f != expected_ips[1] && f.ends_with(" Unattached");
                           }),
            ips.end());
  EXPECT_EQ(ips, expected_ips);

  // A gateway, and databases, made just now are left alone: their window is not yet behind them.
  EXPECT_TRUE(judged(scan_idle_nat_gateways(s)).empty());
  EXPECT_TRUE(scan_load_balancers(s).found.empty());

  EXPECT_EQ(ids(scan_stopped_rds_instances(s).found), std::vector<std::string>{"db-stopped Stopped Instance (50 GB)"});
  EXPECT_TRUE(judged(scan_idle_rds(s)).empty());

  // boto3 made the buckets seconds ago: only without a look-back are they judged at all.
  Scanner no_look_back = s;
  no_look_back.scan_policy.lookback_days = 0;
  EXPECT_TRUE(judged(scan_s3_buckets(s)).empty());
  auto buckets = judged(scan_s3_buckets(no_look_back));
  std::vector<std::string> bucket_findings;
  for (const auto& f : buckets) bucket_findings.push_back(f.id + " " + f.action_type);
  std::sort(bucket_findings.begin(), bucket_findings.end());
  EXPECT_EQ(bucket_findings, (std::vector<std::string>{"bucket-empty DELETE", "bucket-unmanaged ARCHIVE"}));

  EXPECT_TRUE(judged(scan_cloudwatch_logs(s)).empty());  // an empty group that stores nothing

  terminate_rds_instance(s, "db-stopped");
  EXPECT_TRUE(scan_stopped_rds_instances(s).found.empty());
  EXPECT_THROW(terminate_rds_instance(s, "db-stopped"), net::Error);
}

}  // namespace
}  // namespace veydrin::aws
