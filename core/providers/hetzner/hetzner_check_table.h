#pragma once
// The checks of Hetzner in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/hetzner/hetzner_scanner.h"

namespace veydrin::hetzner {

// clang-format off
inline constexpr CheckRow<HetznerScanner> kChecks[] = {
    {{"hetzner_server_idle", "Idle Servers", "Find stopped Hetzner Cloud servers."},
     [](const HetznerScanner& s) { return s.judge_servers(); }, 1, 1,
     {"Hetzner {}: Scanning Servers..."}, kNoCleanupOperation},
    {{"hetzner_volume_orphan", "Unattached Volumes", "Find Hetzner volumes not attached to servers."},
     [](const HetznerScanner& s) { return s.judge_volumes(); }, 2, 2,
     {"Hetzner {}: Scanning Volumes..."}, kNoCleanupOperation},
    {{"hetzner_ip_unused", "Unused Floating IPs", "Find Hetzner floating IPs not assigned to servers."},
     [](const HetznerScanner& s) { return s.judge_floating_ips(); }, 3, 3,
     {"Hetzner {}: Checking Floating IPs..."}, kNoCleanupOperation},
    {{"hetzner_snapshot_old", "Old Snapshots", "Find Hetzner snapshots older than 30 days."},
     [](const HetznerScanner& s) { return s.judge_snapshots(); }, 4, 4,
     {"Hetzner {}: Scanning Snapshots..."}, kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Hetzner.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::hetzner
