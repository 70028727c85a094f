#pragma once
// DigitalOcean's checks in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what its
// step announces.
#include "core/providers/check_table.h"
#include "core/providers/digitalocean/digitalocean_scanner.h"

namespace veydrin::digitalocean {

// clang-format off
inline constexpr CheckRow<DigitalOceanScanner> kChecks[] = {
    {{"dig_droplet_idle", "Idle Droplets", "Check for powered off Droplets."},
     [](const DigitalOceanScanner& s) { return s.scan_droplets(); }, 1, 1, {"DigitalOcean {}: Scanning Droplets..."},
     kNoCleanupOperation},
    {{"dig_vol_unused", "Unattached Volumes", "Find volumes not attached to any Droplet."},
     [](const DigitalOceanScanner& s) { return s.scan_volumes(); }, 2, 2, {"DigitalOcean {}: Checking Volumes..."},
     kNoCleanupOperation},
    {{"dig_ip_unused", "Unused Floating IPs", "Find floating IPs not assigned to any Droplet."},
     [](const DigitalOceanScanner& s) { return s.scan_ips(); }, 3, 3, {"DigitalOcean {}: Checking Floating IPs..."},
     kNoCleanupOperation},
    {{"dig_lb_idle", "Idle Load Balancers", "Check for load balancers without Droplets."},
     [](const DigitalOceanScanner& s) { return s.scan_load_balancers(); }, 4, 4,
     {"DigitalOcean {}: Checking Load Balancers..."}, kNoCleanupOperation},
    {{"dig_snap_old", "Old Snapshots", "Find snapshots older than the retention period."},
     [](const DigitalOceanScanner& s) { return s.scan_snapshots(); }, 5, 5, {"DigitalOcean {}: Checking Snapshots..."},
     kNoCleanupOperation},
    {{"dig_spaces_unused", "Idle Spaces", "Find Spaces buckets with no objects or no recent activity."},
     [](const DigitalOceanScanner& s) { return s.scan_cdn_endpoints(); }, 6, 6,
     {"DigitalOcean {}: Analyzing Spaces (CDN)..."}, kNoDeleteAdvice},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for DigitalOcean.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::digitalocean
