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
  auto ips = ids(scan_elastic_ips(s));
  // The NAT gateway's address carries no instance: it counts as unattached too.
  ips.erase(std::remove_if(ips.begin(), ips.end(),
                           [&](const std::string& f) {
                             return f != expected_ips[0] && f != expected_ips[1] && f.ends_with(" Unattached");
                           }),
            ips.end());
  EXPECT_EQ(ips, expected_ips);

  EXPECT_EQ(ids(judged(scan_idle_nat_gateways(s))),
            std::vector<std::string>{moto_.id("nat") + " Idle Traffic (Max 0.00 MB)"});
  EXPECT_TRUE(scan_load_balancers(s).empty());

  EXPECT_EQ(ids(scan_stopped_rds_instances(s)), std::vector<std::string>{"db-stopped Stopped Instance (50 GB)"});
  auto idle_or_new = scan_idle_rds(s);
  ASSERT_EQ(idle_or_new.unjudged.size(), 1u);  // no datapoint yet: unknown, not idle
  EXPECT_EQ(idle_or_new.unjudged[0].request, "db-new DatabaseConnections");
  const auto& idle = idle_or_new.found;
  ASSERT_EQ(idle.size(), 1u);
  EXPECT_EQ(idle[0].details, "Zero Connections (7 days), Class: db.t3.micro");
  EXPECT_DOUBLE_EQ(idle[0].estimated_monthly_cost, 15.0);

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
  EXPECT_TRUE(scan_stopped_rds_instances(s).empty());
  EXPECT_THROW(terminate_rds_instance(s, "db-stopped"), net::Error);
}

}  // namespace
}  // namespace veydrin::aws
