#pragma once
// The checks of Volcengine in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/volcengine/volcengine_scanner.h"

namespace veydrin::volcengine {

// clang-format off
inline constexpr CheckRow<VolcengineScanner> kChecks[] = {
    {{"volc_ecs_idle", "Idle ECS Instances", "Check for idle ECS instances."},
     [](const VolcengineScanner& s) { return s.scan_instances(); }, 1, 1,
     {"Volcengine {}: Scanning ECS..."}, kNoCleanupOperation},
    {{"volc_ebs_orphan", "Unattached EBS Volumes", "Find EBS volumes not attached to instances."},
     [](const VolcengineScanner& s) { return s.scan_ebs(); }, 2, 2,
     {"Volcengine {}: Scanning EBS..."}, kNoCleanupOperation},
    {{"volc_eip_unused", "Unused EIPs", "Find elastic IPs not bound to any instance."},
     [](const VolcengineScanner& s) { return s.scan_eips(); }, 3, 3,
     {"Volcengine {}: Checking EIPs..."}, kNoCleanupOperation},
    {{"volc_clb_idle", "Idle CLB", "Check for load balancers without backend servers."},
     [](const VolcengineScanner& s) { return s.scan_clb(); }, 4, 4,
     {"Volcengine {}: Checking CLB..."}, kNoCleanupOperation},
    {{"volc_redis_idle", "Idle Redis Instances", "Check for Redis instances with little or no usage."},
     [](const VolcengineScanner& s) { return s.scan_redis(); }, 5, 5,
     {"Volcengine {}: Checking Redis..."}, kNoDeleteAdvice},
    {{"volc_tos_unused", "Idle TOS Buckets", "Find TOS buckets with no objects or no recent activity."},
     [](const VolcengineScanner& s) { return s.scan_tos(); }, 6, 6,
     {"Volcengine {}: Checking TOS..."}, kNoCleanupOperation},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Volcengine.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::volcengine
