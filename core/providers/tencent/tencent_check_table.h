#pragma once
// The checks of Tencent Cloud in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/tencent/tencent_scanner.h"

namespace veydrin::tencent {

// clang-format off
inline constexpr CheckRow<TencentScanner> kChecks[] = {
    {{"tc_cvm_idle", "Idle CVM Instances", "Check for stopped instances."},
     [](const TencentScanner& s) { return s.scan_cvm(); }, 1, 1,
     {"Tencent {}: Scanning CVM...", true, "cvm_idle", "cvm:DescribeInstances"}, kNoCleanupOperation},
    {{"tc_cbs_orphan", "Unattached CBS Disks", "Find cloud block storage disks not attached to instances."},
     [](const TencentScanner& s) { return s.scan_cbs(); }, 2, 2,
     {"Tencent {}: Scanning CBS Disks...", true, "cbs_orphan", "cbs:DescribeDisks"}, kNoCleanupOperation},
    {{"tc_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any instance."},
     [](const TencentScanner& s) { return s.scan_eips(); }, 5, 3,
     {"Tencent {}: Checking EIPs...", true, "eip_unused", "vpc:DescribeAddresses"}, kNoCleanupOperation},
    {{"tc_clb_idle", "Idle CLB", "Check for load balancers without backends or listeners."},
     [](const TencentScanner& s) { return s.scan_clb(); }, 3, 4,
     {"Tencent {}: Checking CLB...", true, "clb_idle", "clb:DescribeLoadBalancers"}, kNoCleanupOperation},
    {{"tc_cdb_idle", "Idle CDB", "Check for stopped or low-connection CDB instances."},
     [](const TencentScanner& s) { return s.scan_cdb(); }, 4, 5,
     {"Tencent {}: Checking CDB...", true, "cdb_idle", "cdb:DescribeDBInstances"}, kNoCleanupOperation},
    {{"tc_cos_unused", "Idle COS Buckets", "Find COS buckets with no objects or no recent activity."},
     [](const TencentScanner& s) { return s.scan_cos(); }, 6, 6,
     {"Tencent {}: Checking COS Buckets...", true, "cos_unused", "cos:ListBuckets+GetBucketLifecycle"},
     kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Tencent Cloud.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::tencent
