#pragma once
// The checks of Cloudflare in one table, in the order the rule catalogue seeds their rules: each
// with its rule, its place in the scanner's whole scan and among the scan's steps, and what
// its step announces and how its failure is kept.
#include "core/providers/check_table.h"
#include "core/providers/cloudflare/cloudflare_scanner.h"

namespace veydrin::cloudflare {

// clang-format off
inline constexpr CheckRow<CloudflareScanner> kChecks[] = {
    {{"cloudflare_dns_exposed", "Exposed DNS Records", "Check for A records pointing to private IPs."},
     [](const CloudflareScanner& s) { return s.scan_dns(); }, 1, 1,
     {"Cloudflare {}: Checking DNS..."}, kNoDeleteAdvice},
    {{"cloudflare_r2_unused", "R2 Buckets Review", "List R2 buckets for lifecycle and usage review."},
     [](const CloudflareScanner& s) { return s.scan_r2(); }, 2, 2,
     {"Cloudflare {}: Checking R2 Buckets..."}, kNoDeleteAdvice},
    {{"cloudflare_tunnel_unused", "Unused Tunnels", "Find inactive Cloudflare tunnels."},
     [](const CloudflareScanner& s) { return s.scan_tunnels(); }, 3, 3,
     {"Cloudflare {}: Checking Tunnels..."}, kNoCleanupOperation},
    {{"cloudflare_worker_unused", "Unused Workers", "Find workers with no active usage."},
     [](const CloudflareScanner& s) { return s.scan_workers(); }, 4, 4,
     {"Cloudflare {}: Checking Workers..."}, kNoCleanupOperation},
    {{"cloudflare_pages_unused", "Unused Pages Projects", "Find pages projects with low activity."},
     [](const CloudflareScanner& s) { return s.scan_pages(); }, 5, 5,
     {"Cloudflare {}: Checking Pages..."}, kNoDeleteAdvice},
};
// clang-format on
static_assert(positions_are_in_sequence(kChecks));

// The rules the catalogue seeds for Cloudflare.
inline constexpr auto kRules = rules_of(kChecks);

}  // namespace veydrin::cloudflare
