#pragma once
// The scan rules of IONOS, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/ionos.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::ionos {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"ionos_instance_idle", "Idle Instances", "Find stopped IONOS Cloud servers."},
    {"ionos_volume_orphan", "Unattached Volumes", "Find IONOS block volumes not attached to servers."},
    {"ionos_ipblock_unused", "Unused IP Blocks", "Find IONOS IP blocks without assigned addresses."},
    {"ionos_snapshot_old", "Old Snapshots", "Find IONOS snapshots older than 30 days."},
};
// clang-format on

}  // namespace veydrin::ionos
