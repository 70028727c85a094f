#pragma once
// The scan rules of Huawei Cloud, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/huawei.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::huawei {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"hw_ecs_idle", "Idle ECS Instances", "Check for idle or stopped ECS instances."},
    {"hw_evs_orphan", "Unattached EVS Disks", "Find EVS disks not attached to instances."},
    {"hw_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any instance."},
    {"hw_rds_idle", "Idle RDS Instances", "Check for stopped or low-connection RDS instances."},
    {"hw_elb_idle", "Idle Load Balancers", "Check for load balancers without backend servers or traffic."},
    {"hw_obs_unused", "OBS Buckets without Lifecycle", "Find OBS buckets missing lifecycle rules."},
};
// clang-format on

}  // namespace veydrin::huawei
