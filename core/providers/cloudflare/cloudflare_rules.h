#pragma once
// The scan rules of Cloudflare, in the order the rule catalogue seeds them; the steps of its
// description (app/providers/cloudflare.cpp) name them by id.
#include "core/model/scan_rule.h"

namespace veydrin::cloudflare {

// clang-format off
inline constexpr ScanRule kRules[] = {
    {"cloudflare_dns_exposed", "Exposed DNS Records", "Check for A records pointing to private IPs."},
    {"cloudflare_r2_unused", "R2 Buckets Review", "List R2 buckets for lifecycle and usage review."},
    {"cloudflare_tunnel_unused", "Unused Tunnels", "Find inactive Cloudflare tunnels."},
    {"cloudflare_worker_unused", "Unused Workers", "Find workers with no active usage."},
    {"cloudflare_pages_unused", "Unused Pages Projects", "Find pages projects with low activity."},
};
// clang-format on

}  // namespace veydrin::cloudflare
