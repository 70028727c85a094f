#pragma once
// The scan rules of Scaleway, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/scaleway.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::scaleway {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"scw_server_idle", "Idle Instances", "Find stopped Scaleway instances."},
    {"scw_volume_orphan", "Unattached Volumes", "Find Scaleway block volumes not attached to instances."},
    {"scw_ip_unused", "Unused Public IPs", "Find Scaleway public IPs not assigned to instances."},
    {"scw_snapshot_old", "Old Snapshots", "Find Scaleway snapshots older than 30 days."},
};
// clang-format on

}  // namespace veydrin::scaleway
