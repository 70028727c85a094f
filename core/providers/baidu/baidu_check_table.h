#pragma once
// The checks of Baidu Cloud in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/baidu/baidu_scanner.h"
#include "core/providers/check_table.h"

namespace veydrin::baidu {

// clang-format off
inline constexpr CheckRow<BaiduScanner> kChecks[] = {
    {{"bd_bcc_idle", "Idle BCC Instances", "Check for stopped or idle BCC instances."},
     [](const BaiduScanner& s) { return s.scan_bcc(); }, 1, 1,
     {"Baidu {}: Scanning BCC Instances...", true, "bcc_idle", "bcc:ListInstances"}, kNoCleanupOperation},
    {{"bd_cds_orphan", "Unattached CDS Disks", "Find CDS disks not attached to instances."},
     [](const BaiduScanner& s) { return s.scan_cds(); }, 2, 2,
     {"Baidu {}: Scanning CDS Disks...", true, "cds_orphan", "bcc:ListVolumes"}, kNoCleanupOperation},
    {{"bd_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any instance."},
     [](const BaiduScanner& s) { return s.scan_eips(); }, 3, 3,
     {"Baidu {}: Checking EIPs...", true, "eip_unused", "bcc:ListEip"}, kNoCleanupOperation},
    {{"bd_blb_idle", "Idle BLB", "Check for load balancers without backend servers."},
     [](const BaiduScanner& s) { return s.scan_blb(); }, 4, 4,
     {"Baidu {}: Checking BLB...", true, "blb_idle", "blb:ListLoadBalancer"}, kNoCleanupOperation},
    {{"bd_bos_unused", "Idle BOS Buckets", "Find BOS buckets with no objects or no recent activity."},
     [](const BaiduScanner& s) { return s.scan_bos(); }, 5, 5,
     {"Baidu {}: Analyzing Storage (BOS)...", true, "bos_unused", "bos:ListBuckets+GetBucketLifecycle"},
     kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Baidu Cloud.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::baidu
