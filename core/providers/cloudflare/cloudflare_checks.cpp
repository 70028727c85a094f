// Tunnels, Workers and Pages: what no route, schedule, domain or recent deployment uses.
#include <stdexcept>

#include "core/json/codec.h"
#include "core/net/error_answer.h"
#include "core/net/url.h"
#include "core/providers/cloudflare/cloudflare_records.h"
#include "core/providers/cloudflare/cloudflare_scanner.h"
#include "core/text/utf8.h"

namespace veydrin::cloudflare {
namespace {

constexpr std::int64_t kStaleDays = 30;

std::string days_text(std::optional<std::int64_t> days) {
  return days ? std::to_string(*days) + " days" : std::string("none");
}

using json::member;

std::optional<std::int64_t> latest_deploy_days(const json::Value& answer, const Instant& now) {
  const auto* result = member(answer, "result");
  if (!result) return std::nullopt;
  auto latest = latest_timestamp_in_value(*result);
  if (!latest) return std::nullopt;
  return age_days_from_datetime(*latest, now);
}

bool stale(std::optional<std::int64_t> days) { return !days || *days >= kStaleDays; }

}  // namespace

std::vector<WastedResource> CloudflareScanner::scan_tunnels() const {
  // Deleted tunnels stay listable (with deleted_at); they are asked away and passed over.
  std::vector<WastedResource> out;
  for (const auto& tunnel : fetch_items<Tunnel>(account_path() + "/tunnels?is_deleted=false")) {
    if (tunnel.deleted_at) continue;
    std::string status = text::to_lower_ascii(tunnel.status.value_or(""));
    if (status != "down" && status != "inactive") continue;
    out.push_back({tunnel.id, "Cloudflare", "Global", "Argo Tunnel", "Inactive Tunnel: " + tunnel.name.value_or(""),
                   0.0, "DELETE"});
  }
  return out;
}

std::map<std::string, std::uint32_t> CloudflareScanner::list_worker_route_usage() const {
  std::map<std::string, std::uint32_t> usage;
  for (const auto& zone : fetch_items<Zone>("/client/v4/zones"))
    for (const auto& route :
         fetch_items<WorkerRoute>("/client/v4/zones/" + net::percent_encode(zone.id) + "/workers/routes"))
      if (route.script && !text::is_blank(*route.script)) usage[*route.script] += 1;
  return usage;
}

std::size_t CloudflareScanner::get_worker_schedule_count(std::string_view script_id) const {
  json::Value answer = fetch_json(account_path() + "/workers/scripts/" + net::percent_encode(script_id) + "/schedules");
  const auto* result = member(answer, "result");
  if (result && result->is_array()) return result->size();
  if (result)
    if (const auto* schedules = member(*result, "schedules"); schedules && schedules->is_array())
      return schedules->size();
  return 0;
}

std::optional<std::int64_t> CloudflareScanner::get_worker_latest_deploy_days(std::string_view script_id) const {
  return latest_deploy_days(
      fetch_json(account_path() + "/workers/scripts/" + net::percent_encode(script_id) + "/deployments?per_page=20"),
      clock());
}

std::optional<std::int64_t> CloudflareScanner::get_pages_latest_deploy_days(std::string_view project_name) const {
  return latest_deploy_days(
      fetch_json(account_path() + "/pages/projects/" + net::percent_encode(project_name) + "/deployments?per_page=20"),
      clock());
}

CheckResult CloudflareScanner::scan_workers() const {
  // Without the full route map a routed script could look unused: the check fails instead.
  const auto usage = list_worker_route_usage();
  CheckResult out;
  const Instant now = clock();
  for (const auto& script : fetch_items<WorkerScript>(account_path() + "/workers/scripts")) {
    const bool in_use = usage.contains(script.id) || !is_older_than(script.modified_on, kStaleDays, now);
    // A schedule or deployment that cannot be read is unknown: the script is unjudged unless
    // its routes or its last change already show it in use.
    std::size_t schedules = 0;
    std::optional<std::int64_t> deployed;
    std::string asked = script.id + " schedules";
    try {
      schedules = get_worker_schedule_count(script.id);
      asked = script.id + " deployments";
      deployed = get_worker_latest_deploy_days(script.id);
    } catch (const std::exception& e) {
      if (!in_use) out.unjudged.push_back({1, e.what(), std::move(asked)});
      continue;
    }
    if (in_use || schedules != 0 || !stale(deployed)) continue;
    out.found.push_back({script.id, "Cloudflare", "Global", "Worker Script",
                         "No routes/schedules; stale worker (modified " +
                             days_text(age_days(*script.modified_on, now)) + ", latest deploy " + days_text(deployed) +
                             ")",
                         0.5, "DELETE"});
  }
  return out;
}

CheckResult CloudflareScanner::scan_pages() const {
  CheckResult out;
  const Instant now = clock();
  for (const auto& project : fetch_items<PageProject>(account_path() + "/pages/projects")) {
    // Custom domains, or an age under the limit, show it in use; an undated project is never judged old.
    const bool in_use = (project.domains && !project.domains->empty()) || !project.created_on ||
                        age_days(*project.created_on, now).value_or(0) < kStaleDays;
    std::optional<std::int64_t> deployed;
    try {
      deployed = get_pages_latest_deploy_days(project.name);
    } catch (const std::exception& e) {
      // Deployments unknown: the project is unjudged unless its domains or age already decide.
      if (!in_use) out.unjudged.push_back({1, e.what(), project.name + " deployments"});
      continue;
    }
    if (in_use || !stale(deployed)) continue;
    const auto created = age_days(*project.created_on, now);
    out.found.push_back({project.name, "Cloudflare", "Global", "Pages Project",
                         "No custom domains; stale project (created " + days_text(created) + ", latest deploy " +
                             days_text(deployed) + ")",
                         0.0, "DELETE"});
  }
  return out;
}

}  // namespace veydrin::cloudflare
