#pragma once
// The scan rules of DigitalOcean, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/digitalocean.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::digitalocean {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"dig_droplet_idle", "Idle Droplets", "Check for powered off Droplets."},
    {"dig_vol_unused", "Unattached Volumes", "Find volumes not attached to any Droplet."},
    {"dig_ip_unused", "Unused Floating IPs", "Find floating IPs not assigned to any Droplet."},
    {"dig_lb_idle", "Idle Load Balancers", "Check for load balancers without Droplets."},
    {"dig_snap_old", "Old Snapshots", "Find snapshots older than the retention period."},
    {"dig_spaces_unused", "Idle Spaces", "Find Spaces buckets with no objects or no recent activity."},
};
// clang-format on

}  // namespace veydrin::digitalocean
