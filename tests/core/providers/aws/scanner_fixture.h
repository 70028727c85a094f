#pragma once
// A scanner whose clients all point at one fake AWS endpoint, with a fixed clock.
#include <chrono>

#include "core/providers/aws/checks.h"
#include "tests/support/fake_aws.h"
#include "tests/support/fake_aws_answers.h"
#include "tests/support/printers.h"

namespace veydrin::aws {

// 2024-03-01T00:00:00Z
inline constexpr std::int64_t kFixedNow = 1709251200;

inline AwsSettings fake_settings(const testing::FakeAws& fake) {
  AwsSettings settings;
  settings.credentials = fake.credentials();
  settings.region = "us-east-1";
  for (const char* prefix : {"ec2", "monitoring", "rds", "elasticloadbalancing", "s3", "autoscaling"})
    settings.endpoints[prefix] = fake.base_url();
  settings.limits = {std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)};
  settings.clock = [] { return std::chrono::system_clock::from_time_t(kFixedNow); };
  return settings;
}

inline Scanner fake_scanner(const testing::FakeAws& fake, ScanPolicy policy = {2.0, 5.0, 7},
                            std::vector<Policy> policies = {}) {
  return Scanner::create(load_aws_config(fake_settings(fake), env::Environment{}), std::move(policies), policy);
}

// The first value of a decoded request parameter, or "<absent>".
inline std::string param(const testing::FakeAwsCall& call, const std::string& name) {
  for (const auto& [k, v] : call.params)
    if (k == name) return v;
  return "<absent>";
}

// GetMetricStatistics datapoints of the statistic the call asks for ("Maximum", "Sum").
inline testing::FakeResponse datapoints_as_asked(const testing::FakeAwsCall& call, const std::vector<double>& values) {
  return testing::FakeResponse::text(
      200, testing::metric_datapoints_xml(param(call, "Statistics.member.1"), "Count", values));
}

// A DescribeReservedDBInstances answer (RDS API 2014-10-31, ReservedDBInstanceMessage), one
// entry per item's members.
inline std::string rds_reserved_instances_xml(const std::vector<std::string>& reservations) {
  std::string xml =
      "<DescribeReservedDBInstancesResponse xmlns=\"http://rds.amazonaws.com/doc/2014-10-31/\">"
      "<DescribeReservedDBInstancesResult><ReservedDBInstances>";
  for (const auto& r : reservations) xml += "<ReservedDBInstance>" + r + "</ReservedDBInstance>";
  return xml +
         "</ReservedDBInstances></DescribeReservedDBInstancesResult><ResponseMetadata><RequestId>r</RequestId>"
         "</ResponseMetadata></DescribeReservedDBInstancesResponse>";
}

// Empty answers, in the services' layouts, for every companion listing the checks read beside
// their resources: launch templates, Auto Scaling, fleets, snapshot locks and fast restores,
// route tables, addresses' reverse DNS records, reserved DB instances; DescribeInstanceAttribute
// says an instance is not protected from termination. A test scripts over the ones it feeds.
inline void script_quiet_companions(testing::FakeAws& fake) {
  using testing::ec2_set_xml;
  for (auto [action, set] :
       {std::pair{"DescribeLaunchTemplates", "launchTemplates"},
        std::pair{"DescribeLaunchTemplateVersions", "launchTemplateVersionSet"},
        std::pair{"DescribeFleets", "fleetSet"}, std::pair{"DescribeSpotFleetRequests", "spotFleetRequestConfigSet"},
        std::pair{"DescribeLockedSnapshots", "snapshotSet"},
        std::pair{"DescribeFastSnapshotRestores", "fastSnapshotRestoreSet"},
        std::pair{"DescribeRouteTables", "routeTableSet"}, std::pair{"DescribeAddressesAttribute", "addressSet"}})
    fake.on_action("ec2", action, ec2_set_xml(action, set, {}));
  fake.on_action("ec2", "DescribeInstanceAttribute", [](const testing::FakeAwsCall& call) {
    return testing::FakeResponse::text(200, "<DescribeInstanceAttributeResponse><requestId>r</requestId><instanceId>" +
                                                param(call, "InstanceId") +
                                                "</instanceId><disableApiTermination><value>false</value>"
                                                "</disableApiTermination></DescribeInstanceAttributeResponse>");
  });
  fake.on_action("autoscaling", "DescribeLaunchConfigurations", testing::autoscaling_launch_configurations_xml({}));
  fake.on_action("autoscaling", "DescribeAutoScalingGroups",
                 "<DescribeAutoScalingGroupsResponse xmlns=\"http://autoscaling.amazonaws.com/doc/2011-01-01/\">"
                 "<DescribeAutoScalingGroupsResult><AutoScalingGroups/></DescribeAutoScalingGroupsResult>"
                 "<ResponseMetadata><RequestId>r</RequestId></ResponseMetadata></DescribeAutoScalingGroupsResponse>");
  fake.on_action("rds", "DescribeReservedDBInstances", rds_reserved_instances_xml({}));
}

}  // namespace veydrin::aws
