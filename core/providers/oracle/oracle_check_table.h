#pragma once
// The checks of Oracle Cloud in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/oracle/oracle_scanner.h"

namespace veydrin::oracle {

// clang-format off
inline constexpr CheckRow<OracleScanner> kChecks[] = {
    {{"oracle_compute_idle", "Idle Compute", "Check for stopped OCI instances."},
     [](const OracleScanner& s) { return s.scan_instances(); }, 1, 1,
     {"Oracle {}: Scanning Compute..."}, kNoCleanupOperation},
    {{"oracle_boot_orphan", "Orphaned Boot Volumes", "Find boot volumes not attached to any instance."},
     [](const OracleScanner& s) { return s.scan_boot_volumes(); }, 2, 2,
     {"Oracle {}: Checking Boot Volumes..."}, kNoCleanupOperation},
    {{"oracle_block_orphan", "Unattached Block Volumes", "Find block volumes not attached to any instance."},
     [](const OracleScanner& s) { return s.scan_block_volumes(); }, 3, 3,
     {"Oracle {}: Checking Block Volumes..."}, kNoCleanupOperation},
    {{"oracle_lb_idle", "Idle Load Balancers", "Check for load balancers without healthy backends."},
     [](const OracleScanner& s) { return s.scan_load_balancers(); }, 4, 4,
     {"Oracle {}: Checking Load Balancers..."}, kNoCleanupOperation},
    {{"oracle_ip_unused", "Unused Reserved IPs", "Find reserved public IPs not assigned to any resource."},
     [](const OracleScanner& s) { return s.scan_reserved_ips(); }, 5, 5,
     {"Oracle {}: Checking Reserved IPs..."}, kNoCleanupOperation},
    {{"oracle_obj_unused", "Idle Object Storage", "Find Object Storage buckets with no objects."},
     [](const OracleScanner& s) { return s.scan_object_storage(); }, 6, 6,
     {"Oracle {}: Scanning Object Storage..."}, kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Oracle Cloud.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::oracle
