#include "app/scan/aws_steps.h"

namespace veydrin::scan {
namespace {

using enum FailureReport;

constexpr Step<aws::Scanner> kAwsSteps[] = {
    {{"aws_ebs_unattached", "", record, "ebs", "ec2:DescribeVolumes"},
     [](const aws::Scanner& s) { return s.scan_ebs_volumes(); }},
    {{"aws_eip_unused", "AWS {}: Analyzing Elastic IPs...", record, "eip", "ec2:DescribeAddresses"},
     [](const aws::Scanner& s) { return s.scan_elastic_ips(); }},
    {{"aws_snapshot_old", "AWS {}: Checking Snapshots...", record, "snapshot", "ec2:DescribeSnapshots"},
     [](const aws::Scanner& s) { return s.scan_snapshots(s.scan_policy.lookback_days); }},
    // Lists the load balancers and never reports one: only the listing's failure shows.
    {{"aws_elb_idle", "AWS {}: Inspecting Load Balancers...", record, "elb",
      "elasticloadbalancing:DescribeLoadBalancers"},
     [](const aws::Scanner& s) { return s.scan_load_balancers(); }},
    // aws_rds_idle gates both database steps: stopped here, idle below.
    {{"aws_rds_idle", "AWS {}: Finding Stopped RDS...", record, "rds_stop", "rds:DescribeDBInstances"},
     [](const aws::Scanner& s) { return s.scan_stopped_rds_instances(); }},
    {{"aws_ec2_idle", "AWS {}: Identifying Idle EC2...", record, "ec2_idle",
      "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return s.scan_idle_instances(); }},
    {{"aws_rds_idle", "AWS {}: Checking Idle RDS...", record, "rds_idle",
      "rds:DescribeDBInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return s.scan_idle_rds(); }},
    {{"aws_nat_idle", "AWS {}: Scanning NAT Gateways...", record, "nat", "ec2:DescribeNatGateways"},
     [](const aws::Scanner& s) { return s.scan_idle_nat_gateways(); }},
    {{"aws_ami_old", "AWS {}: Cleaning up AMIs...", record, "ami", "ec2:DescribeImages"},
     [](const aws::Scanner& s) { return s.scan_old_amis(); }},
    {{"aws_ebs_underutilized", "AWS {}: Checking Volume IOPS...", record, "ebs_low_iops",
      "ec2:DescribeVolumes+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return s.scan_underutilized_ebs(); }},
    {{"aws_ec2_oversized", "AWS {}: Finding Oversized EC2...", record, "ec2_oversized",
      "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return s.scan_oversized_instances(); }},
    {{"aws_s3_no_lifecycle", "AWS {}: Checking S3 Lifecycle...", record, "s3_lifecycle",
      "s3:ListBuckets+s3:GetBucketLifecycleConfiguration"},
     [](const aws::Scanner& s) { return s.scan_s3_buckets(); }},
    {{"aws_log_retention", "AWS {}: Analyzing CloudWatch Logs...", record, "cw_logs", "logs:DescribeLogGroups"},
     [](const aws::Scanner& s) { return s.scan_cloudwatch_logs(); }},
    // The EKS steps follow here when the cluster checks land.
};

}  // namespace

std::span<const Step<aws::Scanner>> aws_steps() { return kAwsSteps; }

}  // namespace veydrin::scan
