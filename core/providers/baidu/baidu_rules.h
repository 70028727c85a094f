#pragma once
// The scan rules of Baidu Cloud, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/baidu.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::baidu {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"bd_bcc_idle", "Idle BCC Instances", "Check for stopped or idle BCC instances."},
    {"bd_cds_orphan", "Unattached CDS Disks", "Find CDS disks not attached to instances."},
    {"bd_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any instance."},
    {"bd_blb_idle", "Idle BLB", "Check for load balancers without backend servers."},
    {"bd_bos_unused", "Idle BOS Buckets", "Find BOS buckets with no objects or no recent activity."},
};
// clang-format on

}  // namespace veydrin::baidu
