#pragma once
// The scan rules of Tencent Cloud, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/tencent.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::tencent {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"tc_cvm_idle", "Idle CVM Instances", "Check for stopped instances."},
    {"tc_cbs_orphan", "Unattached CBS Disks", "Find cloud block storage disks not attached to instances."},
    {"tc_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any instance."},
    {"tc_clb_idle", "Idle CLB", "Check for load balancers without backends or listeners."},
    {"tc_cdb_idle", "Idle CDB", "Check for stopped or low-connection CDB instances."},
    {"tc_cos_unused", "Idle COS Buckets", "Find COS buckets with no objects or no recent activity."},
};
// clang-format on

}  // namespace veydrin::tencent
