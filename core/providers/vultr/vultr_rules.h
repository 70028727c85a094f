#pragma once
// The scan rules of Vultr, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/vultr.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::vultr {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"vultr_vps_idle", "Idle Instances", "Check for stopped VPS."},
    {"vultr_blk_unused", "Unattached Block Storage", "Find block storage not attached to any instance."},
    {"vultr_snap_old", "Old Snapshots", "Find snapshots older than the retention period."},
    {"vultr_ip_unused", "Unused Reserved IPs", "Find reserved IPs not attached to any instance."},
    {"vultr_lb_idle", "Idle Load Balancers", "Check for load balancers without attached instances."},
    {"vultr_obj_unused", "Idle Object Storage", "Find Object Storage buckets with no objects or no recent activity."},
};
// clang-format on

}  // namespace veydrin::vultr
