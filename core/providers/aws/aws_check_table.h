#pragma once
// The checks of AWS in one table, in the order the rule catalogue seeds their rules: each with
// its rule, its place in the scanner's whole scan and among the scan's steps, and what its step
// announces and how its failure is kept, and what a confirmed cleanup does with its findings.
// aws_rds_idle gates two checks, stopped databases and idle ones. The whole scan leaves the log
// check out.
#include "core/providers/aws/checks.h"
#include "core/providers/check_table.h"

namespace veydrin::aws {

// clang-format off
inline constexpr CheckRow<Scanner> kChecks[] = {
    {{"aws_ec2_idle", "Idle EC2 Instances", "Check for stopped or low-usage EC2 instances.", "{\"cpu_threshold\": 2.0}"},
     scan_idle_instances, 6, 6,
     {"AWS {}: Identifying Idle EC2...", true, "ec2_idle", "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     kNoCleanupOperation},
    // The first step announces nothing: the profile's "Validating credentials..." event stands for it.
    {{"aws_ebs_unattached", "Unattached EBS Volumes", "Identify volumes not attached to any instance."},
     scan_ebs_volumes, 1, 1,
     {"", true, "ebs", "ec2:DescribeVolumes"},
     kEbsVolume},
    {{"aws_eip_unused", "Unused Elastic IPs", "Find allocated IPs not associated with a running instance."},
     scan_elastic_ips, 2, 2,
     {"AWS {}: Analyzing Elastic IPs...", true, "eip", "ec2:DescribeAddresses"},
     kElasticIp},
    {{"aws_snapshot_old", "Old Snapshots", "List snapshots older than configured days.", "{\"days\": 30}"},
     [](const Scanner& s) { return scan_snapshots(s, s.scan_policy.lookback_days); }, 3, 3,
     {"AWS {}: Checking Snapshots...", true, "snapshot", "ec2:DescribeSnapshots"},
     kEbsSnapshot},
    // Lists the load balancers and never reports one: only the listing's failure shows. Its
    // operation stays for "Load Balancer" findings confirmed for cleanup: it reads the load
    // balancer again and, as nothing judges one unused, leaves it.
    {{"aws_elb_idle", "Idle Load Balancers", "Check for ELBs with no targets or low request count."},
     scan_load_balancers, 4, 4,
     {"AWS {}: Inspecting Load Balancers...", true, "elb", "elasticloadbalancing:DescribeLoadBalancers"},
     kLoadBalancer},
    {{"aws_rds_idle", "Idle/Stopped RDS", "Identify stopped or low-connection RDS instances."},
     scan_stopped_rds_instances, 5, 5,
     {"AWS {}: Finding Stopped RDS...", true, "rds_stop", "rds:DescribeDBInstances"},
     kNoDeleteAdvice},  // RDS starts a stopped instance again on its own: for review
    {{"aws_rds_idle"},
     scan_idle_rds, 8, 7,
     {"AWS {}: Checking Idle RDS...", true, "rds_idle", "rds:DescribeDBInstances+cloudwatch:GetMetricStatistics"},
     kRdsInstance},
    {{"aws_nat_idle", "Idle NAT Gateways", "Check for NAT Gateways with little to no traffic."},
     scan_idle_nat_gateways, 9, 8,
     {"AWS {}: Scanning NAT Gateways...", true, "nat", "ec2:DescribeNatGateways"},
     kNatGateway},
    {{"aws_ami_old", "Old AMIs", "Identify old machine images safe for cleanup."},
     scan_old_amis, 10, 9,
     {"AWS {}: Cleaning up AMIs...", true, "ami", "ec2:DescribeImages"},
     kOldImage},
    {{"aws_ebs_underutilized", "Underutilized EBS", "Find EBS volumes with low real utilization."},
     scan_underutilized_ebs, 11, 10,
     {"AWS {}: Checking Volume IOPS...", true, "ebs_low_iops", "ec2:DescribeVolumes+cloudwatch:GetMetricStatistics"},
     kNoDeleteAdvice},  // attached and in use: the low figures are for review
    {{"aws_ec2_oversized", "Oversized EC2 Instances", "Detect oversized EC2 instances for rightsizing recommendations."},
     scan_oversized_instances, 7, 11,
     {"AWS {}: Finding Oversized EC2...", true, "ec2_oversized", "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     kNoDeleteAdvice},
    {{"aws_s3_no_lifecycle", "S3 Buckets without Lifecycle", "Detect S3 buckets missing lifecycle policies."},
     scan_s3_buckets, 12, 12,
     {"AWS {}: Checking S3 Lifecycle...", true, "s3_lifecycle", "s3:ListBuckets+s3:GetBucketLifecycleConfiguration"},
     kNoCleanupOperation},
    {{"aws_log_retention", "CloudWatch Logs Cleanup", "Detect log groups with oversized retention cost."},
     scan_cloudwatch_logs, 0, 13,
     {"AWS {}: Analyzing CloudWatch Logs...", true, "cw_logs", "logs:DescribeLogGroups"},
     kNoDeleteAdvice},
    {{"aws_eks_node_idle", "EKS Node Baseline Review", "Detect EKS-tagged nodes with sustained low utilization for node-group rightsizing review.", "{\"cpu_threshold\": 2.0}"},
     scan_eks_idle_nodes, 13, 14,
     {"AWS {}: Reviewing EKS Node Baseline...", true, "eks_node", "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     kNoDeleteAdvice},
    {{"aws_eks_nodegroup_floor_risk", "EKS NodeGroup Floor Risk", "Detect EKS node groups with high baseline floor and low average utilization."},
     scan_eks_nodegroup_floor_risk, 14, 15,
     {"AWS {}: Reviewing EKS NodeGroup Floor Risk...", true, "eks_nodegroup_floor", "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     kNoDeleteAdvice},
    {{"aws_eks_orphan_pv", "EKS Orphan PV Volumes", "Detect unattached Kubernetes-tagged EBS volumes likely left by stale PV/PVC lifecycle."},
     scan_eks_orphan_pv_volumes, 15, 16,
     {"AWS {}: Scanning EKS Orphan PV Volumes...", true, "eks_orphan_pv", "ec2:DescribeVolumes"},
     kNoCleanupOperation},
    {{"aws_eks_orphan_eni", "EKS Orphan Network Interfaces", "Detect available ENIs with Kubernetes/EKS footprint that are likely stale CNI attachments."},
     scan_eks_orphan_enis, 16, 17,
     {"AWS {}: Scanning EKS Orphan ENIs...", true, "eks_orphan_eni", "ec2:DescribeNetworkInterfaces"},
     kNoCleanupOperation},
    {{"aws_eks_owner_gap", "EKS Ownership Tag Gaps", "Detect EKS nodes without owner/team/cost tags, blocking chargeback and lifecycle accountability."},
     scan_eks_missing_owner_tags, 17, 18,
     {"AWS {}: Auditing EKS Ownership Tags...", true, "eks_owner_gap", "ec2:DescribeInstances"},
     kNoDeleteAdvice},
    {{"aws_eks_requests_limits_drift", "EKS Requests/Limits Drift Proxy", "Detect EKS node groups with heavy instance classes, persistent floor, and low utilization as a proxy for requests/limits imbalance."},
     scan_eks_requests_limits_drift_proxy, 18, 19,
     {"AWS {}: Detecting EKS Requests/Limits Drift...", true, "eks_req_limit_drift", "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     kNoDeleteAdvice},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));
static_assert(cleanup_kinds_are_distinct(kChecks));

// The rules the catalogue seeds for AWS.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::aws
