#pragma once
// The checks of Exoscale in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/exoscale/exoscale_scanner.h"

namespace veydrin::exoscale {

// clang-format off
inline constexpr CheckRow<ExoscaleScanner> kChecks[] = {
    {{"exo_instance_idle", "Idle Instances", "Find stopped Exoscale compute instances."},
     [](const ExoscaleScanner& s) { return s.judge_instances(); }, 1, 1,
     {"Exoscale {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"exo_volume_orphan", "Unattached Volumes", "Find Exoscale block volumes not attached to instances."},
     [](const ExoscaleScanner& s) { return s.judge_volumes(); }, 2, 2,
     {"Exoscale {}: Scanning Volumes..."}, kNoCleanupOperation},
    {{"exo_ip_unused", "Unused Public IPs", "Find Exoscale public IPs not attached to workloads."},
     [](const ExoscaleScanner& s) { return s.judge_public_ips(); }, 3, 3,
     {"Exoscale {}: Checking Public IPs..."}, kNoCleanupOperation},
    {{"exo_snapshot_old", "Old Snapshots", "Find Exoscale snapshots older than 30 days."},
     [](const ExoscaleScanner& s) { return s.judge_snapshots(); }, 4, 4,
     {"Exoscale {}: Scanning Snapshots..."}, kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Exoscale.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::exoscale
