/*
 * Builds the scan report as JSON and posts it to the configured first-party routes until one gives
 * a usable answer. Routes that fail are put on a cooldown shared by the whole process, which moves
 * them to the back of the next attempt's order but never drops them. Sending checks the
 * recipients, builds the body, and leaves the choice of route to the post function. Failure is
 * reported by exception throughout.
 */
#include "app/notifications/report_email.h"

#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>

#include "app/jobs/scan_selection.h"
#include "app/store/unix_time.h"
#include "core/json/number_format.h"
#include "core/json/value.h"
#include "core/net/status_text.h"
#include "core/notify/notify_transport.h"
#include "core/text/utf8.h"

namespace veydrin::notifications {
namespace {

// Caps the rows in the payload, not the totals: with 120 findings the mail lists the first 50,
// while the count and the savings still cover all 120.
constexpr std::size_t kReportRows = 50;
constexpr std::string_view kReportPath = "/api/send-scan-report";

// The mutex guards the map; code that touches the map holds it. A route without an entry is ready
// for use.
struct Cooldowns {
  std::mutex mutex;
  std::map<std::string, std::int64_t> until;  // route -> Unix seconds
};

Cooldowns& cooldowns() {
  static Cooldowns table;
  return table;
}

// JSON has no NaN or infinity, so such a value is sent as null. One non-finite cost makes the
// total non-finite too.
json::Value finite_or_null(double value) { return std::isfinite(value) ? json::Value(value) : json::Value(nullptr); }

// Trims each address and drops the blank ones. There is no check of the address format and
// duplicates are kept.
std::vector<std::string> usable_recipients(const std::vector<std::string>& recipients) {
  std::vector<std::string> out;
  for (const std::string& recipient : recipients) {
    const std::string_view trimmed = text::trim(recipient);
    if (!trimmed.empty()) out.emplace_back(trimmed);
  }
  return out;
}

double total_savings(const std::vector<WastedResource>& findings) {
  double total = 0;
  for (const auto& finding : findings) total += finding.estimated_monthly_cost;
  return total;
}

}  // namespace

std::string build_scan_report_payload(const std::vector<std::string>& recipients, const std::string& scan_id,
                                      const std::vector<WastedResource>& findings) {
  const double total = total_savings(findings);
  json::Value rows = json::Value::array();
  for (std::size_t i = 0; i < findings.size() && i < kReportRows; ++i) {
    const WastedResource& finding = findings[i];
    rows.push_back(json::Value{{"action_type", finding.action_type},
                               {"details", finding.details},
                               {"estimated_monthly_cost", finite_or_null(finding.estimated_monthly_cost)},
                               {"provider", finding.provider},
                               {"region", finding.region},
                               {"resource_type", finding.resource_type}});
  }
  json::Value payload = json::Value::object();
  payload["findings"] = std::move(rows);
  payload["resources_found"] = findings.size();
  payload["scan_id"] = scan_id;
  payload["summary"] = "Scheduled scan " + scan_id + " completed with " + std::to_string(findings.size()) +
                       " findings and $" + json::format_fixed(total, 2) + "/mo potential savings.";
  payload["to"] = usable_recipients(recipients);
  payload["total_savings"] = finite_or_null(total);
  return json::dump(payload);
}

void send_scan_report_email(const std::vector<std::string>& recipients, const std::string& scan_id,
                            const std::vector<WastedResource>& findings, const net::Route& route) {
  // Uses the same filter as the payload, so a list of blanks is refused here instead of going out
  // with an empty "to".
  if (usable_recipients(recipients).empty()) throw std::runtime_error("No valid report recipients provided");
  const std::string body = build_scan_report_payload(recipients, scan_id, findings);
  net::Response answer;
  try {
    answer = post_first_party_api_json(std::string(kReportPath), body, route);
  } catch (const std::exception& failure) {
    throw std::runtime_error(std::string("Failed to call report API: ") + failure.what());
  }
  if (answer.ok()) return;
  // The remote body is outside text: one compact line, never a forged log line.
  throw std::runtime_error("Report API returned " + net::status_text(answer.status) + ": " +
                           jobs::compact_scan_error(text::to_valid_utf8(answer.body)));
}

net::Response post_first_party_api_json(const std::string& path, const std::string& body, const net::Route& route) {
  const notify::NotifyTransport transport = notify::notify_transport();
  const std::vector<std::string> routes = ordered_first_party_api_bases();
  std::vector<std::string> attempts;
  // Refused routes are never contacted. They are listed up front so that, if nothing works, the
  // final error also explains why they were passed over.
  for (const std::string& refused : notify::report_routes_in_force().refused)
    attempts.push_back(refused + " => not used: only https routes carry the report");
  for (std::size_t i = 0; i < routes.size(); ++i) {
    const std::string& base = routes[i];
    const bool later_route = i + 1 < routes.size();
    net::Request request;
    request.method = "POST";
    request.url = base + path;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body;
    request.route = route;
    request.limits.connect = transport.report_limits.connect;
    request.limits.total = transport.report_limits.total;
    // Reads at most 64 KiB of the answer, which is enough for an error text and keeps a large body
    // out of memory.
    request.max_answer_bytes = 64u << 10;
    net::Response answer;
    try {
      answer = net::HttpClient(net::ClientOptions{transport.extra_ca_file}).send(request);
    } catch (const net::Error& failure) {
      // Failing to create the handle is a local problem that another route would not cure, so it
      // ends the loop without blaming the route. Both the kind and the text must match; other
      // network errors move on to the next route.
      if (failure.kind() == net::ErrorKind::construction &&
          failure.what() == std::string_view("cannot create an HTTP handle"))
        throw std::runtime_error(std::string("Failed to initialize API client: ") + failure.what());
      mark_first_party_route_failed(base);
      attempts.push_back(notify::report_route_name(base) + " => network error: " + failure.what());
      continue;
    }
    const long s = answer.status;
    // Statuses that another route may not share. Others, such as 400 or 401, are returned at once
    // because the loop treats them as the API's real answer.
    const bool retryable = s == 403 || s == 404 || s == 405 || s == 429 || (s >= 500 && s <= 599);
    // The last route's answer is returned whatever its status, so the caller can report the actual
    // code and body instead of a bare list of attempts.
    if (retryable && later_route) {
      mark_first_party_route_failed(base);
      attempts.push_back(notify::report_route_name(base) + " => HTTP " + std::to_string(s));
      continue;
    }
    mark_first_party_route_healthy(base);
    return answer;
  }
  // Reached when there were no routes at all or when the last one ended in a network error.
  std::string joined;
  for (const std::string& attempt : attempts) joined += (joined.empty() ? "" : " | ") + attempt;
  throw std::runtime_error("All first-party API routes failed: " + joined);
}

// Ready routes come first and resting ones after them, each group in configured order: A, B, C
// with A resting gives B, C, A. With every route resting, all are still tried.
std::vector<std::string> ordered_first_party_api_bases() {
  const std::vector<std::string> configured = notify::configured_report_routes();
  const std::int64_t now = store::unix_now();
  std::vector<std::string> ready, resting;
  {
    auto& table = cooldowns();
    std::lock_guard lock(table.mutex);
    // A route is ready again from the very second its cooldown ends, since only a later time
    // counts as resting. Expired entries stay in the map until they are overwritten or erased.
    for (const std::string& route : configured) {
      const auto found = table.until.find(route);
      (found != table.until.end() && found->second > now ? resting : ready).push_back(route);
    }
  }
  ready.insert(ready.end(), resting.begin(), resting.end());
  return ready;
}

void mark_first_party_route_failed(const std::string& route) {
  const std::int64_t until = store::unix_now() + kRouteCooldownSeconds;
  auto& table = cooldowns();
  std::lock_guard lock(table.mutex);
  // Each new failure overwrites the entry, so the cooldown runs from the latest failure and does
  // not add up.
  table.until[route] = until;
}

void mark_first_party_route_healthy(const std::string& route) {
  auto& table = cooldowns();
  std::lock_guard lock(table.mutex);
  table.until.erase(route);
}

void clear_first_party_route_cooldowns() {
  auto& table = cooldowns();
  std::lock_guard lock(table.mutex);
  table.until.clear();
}

}  // namespace veydrin::notifications
