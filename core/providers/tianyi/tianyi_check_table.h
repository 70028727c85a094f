#pragma once
// The checks of Tianyi Cloud in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/tianyi/tianyi_scanner.h"

namespace veydrin::tianyi {

// clang-format off
inline constexpr CheckRow<TianyiScanner> kChecks[] = {
    {{"tianyi_host_idle", "Idle Cloud Hosts", "Find stopped or offline Tianyi cloud hosts."},
     [](const TianyiScanner& s) { return s.judge_host(); }, 2, 1,
     {"Tianyi {}: Scanning Cloud Hosts..."}, kNoCleanupOperation},
    {{"tianyi_disk_orphan", "Unattached Hard Disks", "Find hard disks not attached to any cloud host."},
     [](const TianyiScanner& s) { return s.judge_disk(); }, 3, 2,
     {"Tianyi {}: Scanning Hard Disks..."}, kNoCleanupOperation},
    {{"tianyi_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any cloud host."},
     [](const TianyiScanner& s) { return s.scan_eip(); }, 4, 3,
     {"Tianyi {}: Checking EIPs..."}, kNoCleanupOperation},
    {{"tianyi_lb_idle", "Idle Load Balancers", "Check for load balancers without backend hosts."},
     [](const TianyiScanner& s) { return s.scan_lb(); }, 5, 4,
     {"Tianyi {}: Checking Load Balancers..."}, kNoCleanupOperation},
    {{"tianyi_oos_unused", "Idle OOS Buckets", "Find OOS buckets with no objects or no recent activity."},
     [](const TianyiScanner& s) { return s.scan_oos(); }, 1, 5,
     {"Tianyi {}: Scanning OOS Buckets..."}, kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Tianyi Cloud.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::tianyi
