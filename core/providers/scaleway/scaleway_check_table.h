#pragma once
// The checks of Scaleway in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/scaleway/scaleway_scanner.h"

namespace veydrin::scaleway {

// clang-format off
inline constexpr CheckRow<ScalewayScanner> kChecks[] = {
    {{"scw_server_idle", "Idle Instances", "Find stopped Scaleway instances."},
     [](const ScalewayScanner& s) { return s.judge_servers(); }, 1, 1,
     {"Scaleway {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"scw_volume_orphan", "Unattached Volumes", "Find Scaleway block volumes not attached to instances."},
     [](const ScalewayScanner& s) { return s.judge_volumes(); }, 2, 2,
     {"Scaleway {}: Scanning Volumes..."}, kNoCleanupOperation},
    {{"scw_ip_unused", "Unused Public IPs", "Find Scaleway public IPs not assigned to instances."},
     [](const ScalewayScanner& s) { return s.judge_ips(); }, 3, 3,
     {"Scaleway {}: Checking Public IPs..."}, kNoCleanupOperation},
    {{"scw_snapshot_old", "Old Snapshots", "Find Scaleway snapshots older than 30 days."},
     [](const ScalewayScanner& s) { return s.judge_snapshots(); }, 4, 4,
     {"Scaleway {}: Scanning Snapshots..."}, kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Scaleway.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::scaleway
