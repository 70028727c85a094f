#pragma once
// The checks of IONOS in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/ionos/ionos_scanner.h"

namespace veydrin::ionos {

// clang-format off
inline constexpr CheckRow<IonosScanner> kChecks[] = {
    {{"ionos_instance_idle", "Idle Instances", "Find stopped IONOS Cloud servers."},
     [](const IonosScanner& s) { return s.judge_servers(); }, 1, 1,
     {"IONOS {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"ionos_volume_orphan", "Unattached Volumes", "Find IONOS block volumes not attached to servers."},
     [](const IonosScanner& s) { return s.judge_volumes(); }, 2, 2,
     {"IONOS {}: Scanning Volumes..."}, kNoCleanupOperation},
    {{"ionos_ipblock_unused", "Unused IP Blocks", "Find IONOS IP blocks without assigned addresses."},
     [](const IonosScanner& s) { return s.judge_ipblocks(); }, 3, 3,
     {"IONOS {}: Checking IP Blocks..."}, kNoCleanupOperation},
    {{"ionos_snapshot_old", "Old Snapshots", "Find IONOS snapshots older than 30 days."},
     [](const IonosScanner& s) { return s.judge_snapshots(); }, 4, 4,
     {"IONOS {}: Scanning Snapshots..."}, kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for IONOS.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::ionos
