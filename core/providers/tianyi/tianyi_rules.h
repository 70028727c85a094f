#pragma once
// The scan rules of Tianyi Cloud, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/tianyi.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::tianyi {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"tianyi_host_idle", "Idle Cloud Hosts", "Find stopped or offline Tianyi cloud hosts."},
    {"tianyi_disk_orphan", "Unattached Hard Disks", "Find hard disks not attached to any cloud host."},
    {"tianyi_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any cloud host."},
    {"tianyi_lb_idle", "Idle Load Balancers", "Check for load balancers without backend hosts."},
    {"tianyi_oos_unused", "Idle OOS Buckets", "Find OOS buckets with no objects or no recent activity."},
};
// clang-format on

}  // namespace veydrin::tianyi
