#pragma once
// The scan rules of Alibaba Cloud, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/alibaba.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::alibaba {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"ali_disk_orphan", "Orphaned ECS Disks", "Find available disks not attached to instances."},
    {"ali_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any instance."},
    {"ali_oss_unused", "Empty/Idle OSS Buckets", "Find OSS buckets with no objects or no recent activity."},
    {"ali_slb_idle", "Idle SLB", "Check for load balancers without backend servers or traffic."},
    {"ali_snapshot_old", "Old Snapshots", "Find snapshots older than the retention period."},
    {"ali_rds_idle", "Idle RDS", "Check for stopped or low-connection RDS instances."},
};
// clang-format on

}  // namespace veydrin::alibaba
