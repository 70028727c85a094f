#pragma once
// The report e-mail: the program does not send mail itself; it posts the report to the report
// e-mail service's "/api/send-scan-report", trying the configured https routes in turn and
// resting a route that just failed for 45 seconds (one process-wide table, locked only for
// single lookups and updates, never across a network wait). No redirect is followed and TLS is
// always verified.
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/wasted_resource.h"
#include "core/net/http_client.h"

namespace veydrin::notifications {

inline constexpr std::int64_t kRouteCooldownSeconds = 45;

// Posts the report for `findings` (the first 50 as rows, all of them counted) to `recipients`
// (trimmed, blanks dropped). Throws std::runtime_error with the failure text: "No valid report
// recipients provided", "Failed to call report API: ...", or "Report API returned {status}:
// {compacted body}". `route` is the way out the caller resolved (a channel's, or the global one).
void send_scan_report_email(const std::vector<std::string>& recipients, const std::string& scan_id,
                            const std::vector<WastedResource>& findings, const net::Route& route);

// The request body: compact JSON, keys in byte order.
std::string build_scan_report_payload(const std::vector<std::string>& recipients, const std::string& scan_id,
                                      const std::vector<WastedResource>& findings);

// The answer of the route that ended the attempt; throws std::runtime_error "Failed to
// initialize API client: ..." or "All first-party API routes failed: {route => why | ...}", each
// route named by its origin only (its path or query may carry the relay's key).
net::Response post_first_party_api_json(const std::string& path, const std::string& body, const net::Route& route);

// The configured routes, those resting after the others (all of them when all rest).
std::vector<std::string> ordered_first_party_api_bases();
void mark_first_party_route_failed(const std::string& route);
void mark_first_party_route_healthy(const std::string& route);
// Forgets every rest (for tests).
void clear_first_party_route_cooldowns();

}  // namespace veydrin::notifications
