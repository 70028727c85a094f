#pragma once
// The scan rules of IBM Cloud, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/ibm.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::ibm {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"ibm_vpc_idle", "Idle VPC Instances", "Check for stopped instances."},
    {"ibm_fip_unused", "Unused Floating IPs", "Find floating IPs not bound to any instance."},
    {"ibm_block_orphan", "Orphaned Block Storage", "Find block storage volumes not attached to any instance."},
    {"ibm_lb_idle", "Idle Load Balancers", "Check for load balancers without active members."},
    {"ibm_snap_old", "Old Snapshots", "Find snapshots older than the retention period."},
    {"ibm_cos_unused", "Idle COS Buckets", "Find COS buckets with no objects or no recent activity."},
};
// clang-format on

}  // namespace veydrin::ibm
