#pragma once
// The checks of IBM Cloud in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/ibm/ibm_scanner.h"

namespace veydrin::ibm {

// clang-format off
inline constexpr CheckRow<IbmScanner> kChecks[] = {
    {{"ibm_vpc_idle", "Idle VPC Instances", "Check for stopped instances."},
     [](const IbmScanner& s) { return s.scan_instances(); }, 1, 1,
     {"IBM {}: Scanning VPC Instances..."}, kNoCleanupOperation},
    {{"ibm_fip_unused", "Unused Floating IPs", "Find floating IPs not bound to any instance."},
     [](const IbmScanner& s) { return s.scan_floating_ips(); }, 2, 2,
     {"IBM {}: Checking Floating IPs..."}, kNoCleanupOperation},
    {{"ibm_block_orphan", "Orphaned Block Storage", "Find block storage volumes not attached to any instance."},
     [](const IbmScanner& s) { return s.scan_block_storage(); }, 3, 3,
     {"IBM {}: Checking Block Storage..."}, kNoCleanupOperation},
    {{"ibm_lb_idle", "Idle Load Balancers", "Check for load balancers without active members."},
     [](const IbmScanner& s) { return s.scan_load_balancers(); }, 4, 4,
     {"IBM {}: Checking Load Balancers..."}, kNoCleanupOperation},
    {{"ibm_snap_old", "Old Snapshots", "Find snapshots older than the retention period."},
     [](const IbmScanner& s) { return s.scan_snapshots(); }, 5, 5,
     {"IBM {}: Checking Snapshots..."}, kNoCleanupOperation},
    {{"ibm_cos_unused", "Idle COS Buckets", "Find COS buckets with no objects or no recent activity."},
     [](const IbmScanner& s) { return s.scan_cos(); }, 6, 6,
     {"IBM {}: Checking COS Buckets..."}, kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for IBM Cloud.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::ibm
