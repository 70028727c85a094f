#pragma once
// The scan rules of Volcengine, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/volcengine.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::volcengine {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"volc_ecs_idle", "Idle ECS Instances", "Check for idle ECS instances."},
    {"volc_ebs_orphan", "Unattached EBS Volumes", "Find EBS volumes not attached to instances."},
    {"volc_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any instance."},
    {"volc_clb_idle", "Idle CLB", "Check for load balancers without backend servers."},
    {"volc_redis_idle", "Idle Redis Instances", "Check for Redis instances with little or no usage."},
    {"volc_tos_unused", "Idle TOS Buckets", "Find TOS buckets with no objects or no recent activity."},
};
// clang-format on

}  // namespace veydrin::volcengine
