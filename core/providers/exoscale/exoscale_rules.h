#pragma once
// The scan rules of Exoscale, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/exoscale.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::exoscale {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"exo_instance_idle", "Idle Instances", "Find stopped Exoscale compute instances."},
    {"exo_volume_orphan", "Unattached Volumes", "Find Exoscale block volumes not attached to instances."},
    {"exo_ip_unused", "Unused Public IPs", "Find Exoscale public IPs not attached to workloads."},
    {"exo_snapshot_old", "Old Snapshots", "Find Exoscale snapshots older than 30 days."},
};
// clang-format on

}  // namespace veydrin::exoscale
