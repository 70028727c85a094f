#pragma once
// The checks of Alibaba Cloud in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/alibaba/alibaba_scanner.h"
#include "core/providers/check_table.h"

namespace veydrin::alibaba {

// clang-format off
inline constexpr CheckRow<AlibabaScanner> kChecks[] = {
    {{"ali_disk_orphan", "Orphaned ECS Disks", "Find available disks not attached to instances."},
     [](const AlibabaScanner& s) { return s.scan_disks(); }, 1, 1,
     {"Alibaba {}: Scanning Disks...", true, "ecs_disk_orphan", "ecs:DescribeDisks"}, kNoCleanupOperation},
    {{"ali_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any instance."},
     [](const AlibabaScanner& s) { return s.scan_eips(); }, 2, 2,
     {"Alibaba {}: Scanning EIPs...", true, "eip_unused", "vpc:DescribeEipAddresses"}, kNoCleanupOperation},
    {{"ali_oss_unused", "Empty/Idle OSS Buckets", "Find OSS buckets with no objects or no recent activity."},
     [](const AlibabaScanner& s) { return s.scan_oss_buckets(); }, 3, 3,
     {"Alibaba {}: Checking OSS...", true, "oss_unused", "oss:ListBuckets+GetBucketLifecycle"}, kNoCleanupOperation},
    {{"ali_slb_idle", "Idle SLB", "Check for load balancers without backend servers or traffic."},
     [](const AlibabaScanner& s) { return s.scan_slb(); }, 5, 5,
     {"Alibaba {}: Checking SLB...", true, "slb_idle", "slb:DescribeLoadBalancers"}, kNoCleanupOperation},
    {{"ali_snapshot_old", "Old Snapshots", "Find snapshots older than the retention period."},
     [](const AlibabaScanner& s) { return s.scan_snapshots(); }, 4, 4,
     {"Alibaba {}: Scanning Snapshots...", true, "snapshot_old", "ecs:DescribeSnapshots"}, kNoCleanupOperation},
    {{"ali_rds_idle", "Idle RDS", "Check for stopped or low-connection RDS instances."},
     [](const AlibabaScanner& s) { return s.scan_rds(); }, 6, 6,
     {"Alibaba {}: Checking RDS...", true, "rds_idle", "rds:DescribeDBInstances+cms:QueryMetric"}, kNoDeleteAdvice},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Alibaba Cloud.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::alibaba
