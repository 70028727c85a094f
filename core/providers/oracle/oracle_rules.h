#pragma once
// The scan rules of Oracle Cloud, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/oracle.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::oracle {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"oracle_compute_idle", "Idle Compute", "Check for stopped OCI instances."},
    {"oracle_boot_orphan", "Orphaned Boot Volumes", "Find boot volumes not attached to any instance."},
    {"oracle_block_orphan", "Unattached Block Volumes", "Find block volumes not attached to any instance."},
    {"oracle_lb_idle", "Idle Load Balancers", "Check for load balancers without healthy backends."},
    {"oracle_ip_unused", "Unused Reserved IPs", "Find reserved public IPs not assigned to any resource."},
    {"oracle_obj_unused", "Idle Object Storage", "Find Object Storage buckets with no objects."},
};
// clang-format on

}  // namespace veydrin::oracle
