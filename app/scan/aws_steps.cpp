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
    {{"aws_eks_node_idle", "AWS {}: Reviewing EKS Node Baseline...", record, "eks_node",
      "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return s.scan_eks_idle_nodes(); }},
    {{"aws_eks_nodegroup_floor_risk", "AWS {}: Reviewing EKS NodeGroup Floor Risk...", record, "eks_nodegroup_floor",
      "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return s.scan_eks_nodegroup_floor_risk(); }},
    {{"aws_eks_orphan_pv", "AWS {}: Scanning EKS Orphan PV Volumes...", record, "eks_orphan_pv", "ec2:DescribeVolumes"},
     [](const aws::Scanner& s) { return s.scan_eks_orphan_pv_volumes(); }},
    {{"aws_eks_orphan_eni", "AWS {}: Scanning EKS Orphan ENIs...", record, "eks_orphan_eni",
      "ec2:DescribeNetworkInterfaces"},
     [](const aws::Scanner& s) { return s.scan_eks_orphan_enis(); }},
    {{"aws_eks_owner_gap", "AWS {}: Auditing EKS Ownership Tags...", record, "eks_owner_gap", "ec2:DescribeInstances"},
     [](const aws::Scanner& s) { return s.scan_eks_missing_owner_tags(); }},
    {{"aws_eks_requests_limits_drift", "AWS {}: Detecting EKS Requests/Limits Drift...", record, "eks_req_limit_drift",
      "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return s.scan_eks_requests_limits_drift_proxy(); }},
};

}  // namespace

std::span<const Step<aws::Scanner>> aws_steps() { return kAwsSteps; }

}  // namespace veydrin::scan
