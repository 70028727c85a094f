#pragma once
// The scan rules of Akamai, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/akamai.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::akamai {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"akamai_instance_idle", "Idle Instances", "Check for stopped Akamai Connected Cloud instances."},
    {"akamai_volume_orphan", "Unattached Volumes", "Find volumes not attached to any instance."},
    {"akamai_ip_unused", "Unused Reserved IPs", "Find reserved IPs not assigned to any instance."},
    {"akamai_lb_idle", "Idle NodeBalancers", "Check for NodeBalancers without backend nodes."},
    {"akamai_snapshot_old", "Old Snapshots", "Find snapshots older than the retention period."},
    {"akamai_instance_oversized", "Oversized Instances", "Detect instances larger than their workload needs."},
    {"akamai_obj_unused", "Idle Object Storage", "Find Object Storage buckets with no objects or no recent activity."},
};
// clang-format on

}  // namespace veydrin::akamai
