#pragma once
// The scan rules of AWS, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/aws.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::aws {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"aws_ec2_idle", "Idle EC2 Instances", "Check for stopped or low-usage EC2 instances.", "{\"cpu_threshold\": 2.0}"},
    {"aws_ebs_unattached", "Unattached EBS Volumes", "Identify volumes not attached to any instance."},
    {"aws_eip_unused", "Unused Elastic IPs", "Find allocated IPs not associated with a running instance."},
    {"aws_snapshot_old", "Old Snapshots", "List snapshots older than configured days.", "{\"days\": 30}"},
    {"aws_elb_idle", "Idle Load Balancers", "Check for ELBs with no targets or low request count."},
    {"aws_rds_idle", "Idle/Stopped RDS", "Identify stopped or low-connection RDS instances."},
    {"aws_nat_idle", "Idle NAT Gateways", "Check for NAT Gateways with little to no traffic."},
    {"aws_ami_old", "Old AMIs", "Identify old machine images safe for cleanup."},
    {"aws_ebs_underutilized", "Underutilized EBS", "Find EBS volumes with low real utilization."},
    {"aws_ec2_oversized", "Oversized EC2 Instances", "Detect oversized EC2 instances for rightsizing recommendations."},
    {"aws_s3_no_lifecycle", "S3 Buckets without Lifecycle", "Detect S3 buckets missing lifecycle policies."},
    {"aws_log_retention", "CloudWatch Logs Cleanup", "Detect log groups with oversized retention cost."},
    {"aws_eks_node_idle", "EKS Node Baseline Review", "Detect EKS-tagged nodes with sustained low utilization for node-group rightsizing review.", "{\"cpu_threshold\": 2.0}"},
    {"aws_eks_nodegroup_floor_risk", "EKS NodeGroup Floor Risk", "Detect EKS node groups with high baseline floor and low average utilization."},
    {"aws_eks_orphan_pv", "EKS Orphan PV Volumes", "Detect unattached Kubernetes-tagged EBS volumes likely left by stale PV/PVC lifecycle."},
    {"aws_eks_orphan_eni", "EKS Orphan Network Interfaces", "Detect available ENIs with Kubernetes/EKS footprint that are likely stale CNI attachments."},
    {"aws_eks_owner_gap", "EKS Ownership Tag Gaps", "Detect EKS nodes without owner/team/cost tags, blocking chargeback and lifecycle accountability."},
    {"aws_eks_requests_limits_drift", "EKS Requests/Limits Drift Proxy", "Detect EKS node groups with heavy instance classes, persistent floor, and low utilization as a proxy for requests/limits imbalance."},
};
// clang-format on

}  // namespace veydrin::aws
