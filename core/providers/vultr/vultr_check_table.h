#pragma once
// Vultr's checks in one table, in the order the rule catalogue seeds their rules: each with its
// rule, its place in the scanner's whole scan and among the scan's steps, and what its step
// announces.
#include "core/providers/check_table.h"
#include "core/providers/vultr/vultr_scanner.h"

namespace veydrin::vultr {

// clang-format off
inline constexpr CheckRow<VultrScanner> kChecks[] = {
    {{"vultr_vps_idle", "Idle Instances", "Check for stopped VPS."},
     [](const VultrScanner& s) { return s.scan_instances(); }, 1, 1, {"Vultr {}: Scanning Instances..."},
     kNoCleanupOperation},
    {{"vultr_blk_unused", "Unattached Block Storage", "Find block storage not attached to any instance."},
     [](const VultrScanner& s) { return s.scan_blocks(); }, 2, 2, {"Vultr {}: Checking Block Storage..."},
     kNoCleanupOperation},
    {{"vultr_snap_old", "Old Snapshots", "Find snapshots older than the retention period."},
     [](const VultrScanner& s) { return s.scan_snapshots(); }, 3, 3, {"Vultr {}: Checking Snapshots..."},
     kNoCleanupOperation},
    {{"vultr_ip_unused", "Unused Reserved IPs", "Find reserved IPs not attached to any instance."},
     [](const VultrScanner& s) { return s.scan_reserved_ips(); }, 4, 4, {"Vultr {}: Checking Reserved IPs..."},
     kNoCleanupOperation},
    {{"vultr_lb_idle", "Idle Load Balancers", "Check for load balancers without attached instances."},
     [](const VultrScanner& s) { return s.scan_load_balancers(); }, 5, 5, {"Vultr {}: Checking Load Balancers..."},
     kNoCleanupOperation},
    {{"vultr_obj_unused", "Idle Object Storage", "Find Object Storage buckets with no objects or no recent activity."},
     [](const VultrScanner& s) { return s.scan_object_storage(); }, 6, 6, {"Vultr {}: Analyzing Object Storage..."},
     kNoDeleteAdvice},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Vultr.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::vultr
