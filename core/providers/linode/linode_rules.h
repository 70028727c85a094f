#pragma once
// The scan rules of Linode, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/linode.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::linode {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"lin_linode_idle", "Idle Linodes", "Check for offline Linode instances."},
    {"lin_vol_unused", "Unattached Volumes", "Find volumes not attached to any Linode."},
    {"lin_ip_unused", "Unused Reserved IPs", "Find reserved IPs not assigned to any Linode."},
    {"lin_nodebal_unused", "Idle NodeBalancers", "Check for NodeBalancers without backend nodes."},
    {"lin_snap_old", "Old Snapshots", "Find backups and snapshots older than the retention period."},
    {"lin_oversized", "Oversized Linodes", "Detect Linode instances larger than their workload needs."},
    {"lin_obj_unused", "Idle Object Storage", "Find Object Storage buckets with no objects or no recent activity."},
};
// clang-format on

}  // namespace veydrin::linode
