#pragma once
// Linode's checks in one table, in the order the rule catalogue seeds their rules: each with its
// rule, its place in the scanner's whole scan and among the scan's steps, and what its step
// announces. The whole scan looks at oversized instances right after the instances; the steps
// leave them for after the snapshots.
#include "core/providers/check_table.h"
#include "core/providers/linode/linode_scanner.h"

namespace veydrin::linode {

// clang-format off
inline constexpr CheckRow<LinodeScanner> kChecks[] = {
    {{"lin_linode_idle", "Idle Linodes", "Check for offline Linode instances."},
     [](const LinodeScanner& s) { return s.scan_instances(); }, 1, 1, {"Linode {}: Scanning Instances..."},
     kNoCleanupOperation},
    {{"lin_vol_unused", "Unattached Volumes", "Find volumes not attached to any Linode."},
     [](const LinodeScanner& s) { return s.scan_volumes(); }, 3, 2, {"Linode {}: Checking Volumes..."},
     kNoCleanupOperation},
    {{"lin_ip_unused", "Unused Reserved IPs", "Find reserved IPs not assigned to any Linode."},
     [](const LinodeScanner& s) { return s.scan_ips(); }, 4, 3, {"Linode {}: Checking Reserved IPs..."},
     kNoCleanupOperation},
    {{"lin_nodebal_unused", "Idle NodeBalancers", "Check for NodeBalancers without backend nodes."},
     [](const LinodeScanner& s) { return s.scan_nodebalancers(); }, 5, 4, {"Linode {}: Checking NodeBalancers..."},
     kNoCleanupOperation},
    {{"lin_snap_old", "Old Snapshots", "Find backups and snapshots older than the retention period."},
     [](const LinodeScanner& s) { return s.scan_snapshots(); }, 6, 5, {"Linode {}: Checking Snapshots..."},
     kNoCleanupOperation},
    {{"lin_oversized", "Oversized Linodes", "Detect Linode instances larger than their workload needs."},
     [](const LinodeScanner& s) { return s.scan_oversized_instances(); }, 2, 6,
     {"Linode {}: Finding Oversized Instances..."}, kNoDeleteAdvice},
    {{"lin_obj_unused", "Idle Object Storage", "Find Object Storage buckets with no objects or no recent activity."},
     [](const LinodeScanner& s) { return s.scan_buckets(); }, 7, 7, {"Linode {}: Checking Object Storage..."},
     kNoDeleteAdvice},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Linode.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::linode
