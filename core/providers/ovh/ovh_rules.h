#pragma once
// The scan rules of OVHcloud, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/ovh.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::ovh {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"ovh_instance_idle", "Idle Instances", "Find stopped/shelved OVH Public Cloud instances."},
    {"ovh_volume_orphan", "Unattached Volumes", "Find OVH block volumes not attached to instances."},
    {"ovh_ip_unused", "Unused Public IPs", "Find OVH Public IPs that are not routed to workloads."},
    {"ovh_snapshot_old", "Old Snapshots", "Find OVH snapshots older than 30 days."},
};
// clang-format on

}  // namespace veydrin::ovh
