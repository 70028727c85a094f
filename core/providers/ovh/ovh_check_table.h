#pragma once
// The checks of OVHcloud in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/ovh/ovh_scanner.h"

namespace veydrin::ovh {

// clang-format off
inline constexpr CheckRow<OvhScanner> kChecks[] = {
    {{"ovh_instance_idle", "Idle Instances", "Find stopped/shelved OVH Public Cloud instances."},
     [](const OvhScanner& s) { return s.judge_instances(); }, 1, 1,
     {"OVHcloud {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"ovh_volume_orphan", "Unattached Volumes", "Find OVH block volumes not attached to instances."},
     [](const OvhScanner& s) { return s.judge_volumes(); }, 2, 2,
     {"OVHcloud {}: Scanning Volumes..."}, kNoCleanupOperation},
    {{"ovh_ip_unused", "Unused Public IPs", "Find OVH Public IPs that are not routed to workloads."},
     [](const OvhScanner& s) { return s.judge_ips(); }, 3, 3,
     {"OVHcloud {}: Checking Public IPs..."}, kNoCleanupOperation},
    {{"ovh_snapshot_old", "Old Snapshots", "Find OVH snapshots older than 30 days."},
     [](const OvhScanner& s) { return s.judge_snapshots(); }, 4, 4,
     {"OVHcloud {}: Scanning Snapshots..."}, kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for OVHcloud.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::ovh
