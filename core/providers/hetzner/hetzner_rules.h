#pragma once
// The scan rules of Hetzner, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/hetzner.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::hetzner {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"hetzner_server_idle", "Idle Servers", "Find stopped Hetzner Cloud servers."},
    {"hetzner_volume_orphan", "Unattached Volumes", "Find Hetzner volumes not attached to servers."},
    {"hetzner_ip_unused", "Unused Floating IPs", "Find Hetzner floating IPs not assigned to servers."},
    {"hetzner_snapshot_old", "Old Snapshots", "Find Hetzner snapshots older than 30 days."},
};
// clang-format on

}  // namespace veydrin::hetzner
