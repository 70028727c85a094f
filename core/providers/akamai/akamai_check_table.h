#pragma once
// The checks of Akamai in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/akamai/akamai_scanner.h"
#include "core/providers/check_table.h"

namespace veydrin::akamai {

// clang-format off
inline constexpr CheckRow<AkamaiScanner> kChecks[] = {
    {{"akamai_instance_idle", "Idle Instances", "Check for stopped Akamai Connected Cloud instances."},
     [](const AkamaiScanner& s) { return s.scan_instances(); }, 1, 1,
     {"Akamai {}: Scanning Instances..."}, kNoCleanupOperation},
    {{"akamai_volume_orphan", "Unattached Volumes", "Find volumes not attached to any instance."},
     [](const AkamaiScanner& s) { return s.scan_volumes(); }, 3, 2,
     {"Akamai {}: Checking Volumes..."}, kNoCleanupOperation},
    {{"akamai_ip_unused", "Unused Reserved IPs", "Find reserved IPs not assigned to any instance."},
     [](const AkamaiScanner& s) { return s.scan_ips(); }, 4, 3,
     {"Akamai {}: Checking Reserved IPs..."}, kNoCleanupOperation},
    {{"akamai_lb_idle", "Idle NodeBalancers", "Check for NodeBalancers without backend nodes."},
     [](const AkamaiScanner& s) { return s.scan_nodebalancers(); }, 5, 4,
     {"Akamai {}: Checking NodeBalancers..."}, kNoCleanupOperation},
    {{"akamai_snapshot_old", "Old Snapshots", "Find snapshots older than the retention period."},
     [](const AkamaiScanner& s) { return s.scan_snapshots(); }, 6, 5,
     {"Akamai {}: Checking Snapshots..."}, kNoCleanupOperation},
    {{"akamai_instance_oversized", "Oversized Instances", "Detect instances larger than their workload needs."},
     [](const AkamaiScanner& s) { return s.scan_oversized_instances(); }, 2, 6,
     {"Akamai {}: Finding Oversized Instances..."}, kNoDeleteAdvice},
    {{"akamai_obj_unused", "Idle Object Storage", "Find Object Storage buckets with no objects or no recent activity."},
     [](const AkamaiScanner& s) { return s.scan_buckets(); }, 7, 7,
     {"Akamai {}: Checking Object Storage..."}, kNoDeleteAdvice},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Akamai.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::akamai
