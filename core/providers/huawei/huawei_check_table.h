#pragma once
// The checks of Huawei Cloud in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/huawei/huawei_scanner.h"

namespace veydrin::huawei {

// clang-format off
inline constexpr CheckRow<HuaweiScanner> kChecks[] = {
    {{"hw_ecs_idle", "Idle ECS Instances", "Check for idle or stopped ECS instances."},
     [](const HuaweiScanner& s) { return s.scan_ecs(); }, 1, 1,
     {"Huawei {}: Scanning ECS...", true, "ecs_idle", "ecs:ListServersDetails"}, kNoCleanupOperation},
    {{"hw_evs_orphan", "Unattached EVS Disks", "Find EVS disks not attached to instances."},
     [](const HuaweiScanner& s) { return s.scan_evs(); }, 2, 2,
     {"Huawei {}: Scanning EVS Disks...", true, "evs_orphan", "evs:ListVolumes"}, kNoCleanupOperation},
    {{"hw_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any instance."},
     [](const HuaweiScanner& s) { return s.scan_eips(); }, 3, 3,
     {"Huawei {}: Checking EIPs...", true, "eip_unused", "vpc:ListPublicips"}, kNoCleanupOperation},
    {{"hw_rds_idle", "Idle RDS Instances", "Check for stopped or low-connection RDS instances."},
     [](const HuaweiScanner& s) { return s.scan_rds(); }, 4, 4,
     {"Huawei {}: Checking RDS...", true, "rds_idle", "rds:ListInstances"}, kNoCleanupOperation},
    {{"hw_elb_idle", "Idle Load Balancers", "Check for load balancers without backend servers or traffic."},
     [](const HuaweiScanner& s) { return s.scan_load_balancers(); }, 5, 5,
     {"Huawei {}: Checking Load Balancers...", true, "elb_idle", "elb:ListLoadBalancers"}, kNoCleanupOperation},
    {{"hw_obs_unused", "OBS Buckets without Lifecycle", "Find OBS buckets missing lifecycle rules."},
     [](const HuaweiScanner& s) { return s.scan_obs(); }, 6, 6,
     {"Huawei {}: Checking OBS Lifecycle...", true, "obs_unused", "obs:ListBuckets+GetBucketLifecycle"},
     kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Huawei Cloud.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::huawei
