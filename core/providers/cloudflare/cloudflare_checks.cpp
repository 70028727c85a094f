// Tunnels, Workers and Pages: what no connection, route, domain, binding, schedule or recent
// deployment uses.
#include <algorithm>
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

// The `result` of an answer read as `Record`; an answer without one fails.
template <class Record>
Record result_of(const json::Value& answer) {
  const auto* result = member(answer, "result");
  if (!result || result->is_null()) throw std::runtime_error("the answer holds no result");
  return json::from_value<Record>(*result);
}

}  // namespace

CheckResult CloudflareScanner::scan_tunnels() const {
  // Deleted tunnels stay listable (with deleted_at); they are asked away and passed over. A
  // tunnel is down while it has no connection, also for a moment during a restart: it is judged
  // by how long ago it lost its connections (one never run: since it was created).
  CheckResult out;
  const Instant now = clock();
  for (const auto& tunnel : fetch_items<Tunnel>(account_path() + "/tunnels?is_deleted=false")) {
    if (tunnel.deleted_at) continue;
    const std::string status = text::to_lower_ascii(tunnel.status.value_or(""));
    if (status != "down" && status != "inactive") continue;
    if (tunnel.connections && tunnel.connections->is_array() && !tunnel.connections->empty()) continue;
    std::optional<std::string> since = tunnel.conns_inactive_at;
    if (!since && status == "inactive") since = tunnel.created_at;
    const auto days = since ? age_days(*since, now) : std::nullopt;
    if (!days) {
      add_unjudged(out.unjudged, tunnel.id, "conns_inactive_at", "no time since when it has had no connection");
      continue;
    }
    if (*days < kStaleDays) continue;
    // Connected again after it lost its connections (fewer days ago than it lost them): in use.
    if (tunnel.conns_active_at)
      if (auto active_days = age_days(*tunnel.conns_active_at, now); active_days && *active_days < *days) continue;
    // Magic WAN's GRE, IPsec and network interconnects, and WARP clients, are listed here too but
    // are set up and kept by their own services.
    const std::string type = tunnel.tun_type.value_or("cfd_tunnel");
    const bool own = type == "cfd_tunnel" || type == "warp_connector";
    out.found.push_back({tunnel.id, "Cloudflare", "Global", "Argo Tunnel",
                         "Inactive Tunnel: " + tunnel.name.value_or(""), 0.0, own ? "DELETE" : "REVIEW"});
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

std::set<std::string> CloudflareScanner::list_worker_domain_services() const {
  std::set<std::string> services;
  for (auto& domain : fetch_items<WorkerDomain>(account_path() + "/workers/domains"))
    services.insert(std::move(domain.service));
  return services;
}

bool CloudflareScanner::get_worker_subdomain_enabled(std::string_view script_id) const {
  return result_of<WorkerSubdomain>(
             fetch_json(account_path() + "/workers/scripts/" + net::percent_encode(script_id) + "/subdomain"))
      .enabled;
}

namespace {

// Handlers that other products call: a queue's consumer, e-mail routing's target.
bool has_outside_trigger(const WorkerScript& script) {
  if (!script.handlers) return false;
  return std::any_of(script.handlers->begin(), script.handlers->end(),
                     [](const std::string& h) { return h == "queue" || h == "email"; });
}

void add_consumers(const std::optional<std::vector<ConsumerScript>>& consumers, std::set<std::string>& named) {
  if (consumers)
    for (const auto& c : *consumers) named.insert(c.service);
}

// The Workers a Pages project's Functions call through service bindings, in either environment.
void add_page_services(const PageProject& project, std::set<std::string>& named) {
  if (!project.deployment_configs) return;
  for (std::string_view environment : {"production", "preview"}) {
    const auto* config = member(*project.deployment_configs, environment);
    const auto* services = config ? member(*config, "services") : nullptr;
    if (!services || !services->is_object()) continue;
    for (const auto& binding : *services)
      if (const auto* service = member(binding, "service"); service && service->is_string())
        named.insert(service->get<std::string>());
  }
}

}  // namespace

std::set<std::string> CloudflareScanner::list_named_workers(const std::vector<WorkerScript>& scripts) const {
  // Without every name a script that serves could look unused: any failure fails the check.
  std::set<std::string> named;
  for (const auto& [script, routes] : list_worker_route_usage()) named.insert(script);
  named.merge(list_worker_domain_services());
  for (const auto& project : fetch_items<PageProject>(account_path() + "/pages/projects"))
    add_page_services(project, named);
  for (const auto& workflow : fetch_items<Workflow>(account_path() + "/workflows"))
    if (workflow.script_name) named.insert(*workflow.script_name);
  for (const auto& script : scripts) {
    add_consumers(script.tail_consumers, named);
    auto settings = result_of<WorkerSettings>(
        fetch_json(account_path() + "/workers/scripts/" + net::percent_encode(script.id) + "/settings"));
    add_consumers(settings.tail_consumers, named);
    if (!settings.bindings) continue;
    for (const auto& binding : *settings.bindings) {
      // A Durable Object binding without a script name is the script's own class.
      const auto& target = binding.type == "service" ? binding.service : binding.script_name;
      if (target && *target != script.id) named.insert(*target);
    }
  }
  return named;
}

CheckResult CloudflareScanner::scan_workers() const {
  CheckResult out;
  const Instant now = clock();
  const auto scripts = fetch_items<WorkerScript>(account_path() + "/workers/scripts");
  const auto named = list_named_workers(scripts);
  for (const auto& script : scripts) {
    if (!script.modified_on || !age_days(*script.modified_on, now)) {
      add_unjudged(out.unjudged, script.id, "modified_on", "no time of its last change");
      continue;
    }
    const bool in_use = named.contains(script.id) || (script.routes && !script.routes->empty()) ||
                        has_outside_trigger(script) || (script.migration_tag && !script.migration_tag->empty()) ||
                        !is_older_than(script.modified_on, kStaleDays, now);
    if (in_use) continue;
    // Each further request can show use; one that cannot be read leaves the script unknown.
    std::optional<std::int64_t> deployed;
    std::string asked = "subdomain";
    try {
      if (get_worker_subdomain_enabled(script.id)) continue;
      asked = "schedules";
      if (get_worker_schedule_count(script.id) != 0) continue;
      asked = "deployments";
      deployed = get_worker_latest_deploy_days(script.id);
    } catch (const std::exception& e) {
      add_unjudged(out.unjudged, script.id, asked, e.what());
      continue;
    }
    if (!stale(deployed)) continue;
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
    // Custom domains, or an age under the limit, show it in use.
    if (project.domains && !project.domains->empty()) continue;
    const auto created = project.created_on ? age_days(*project.created_on, now) : std::nullopt;
    if (!created) {
      add_unjudged(out.unjudged, project.name, "created_on", "no time it was created");
      continue;
    }
    if (*created < kStaleDays) continue;
    std::optional<std::int64_t> deployed;
    try {
      deployed = get_pages_latest_deploy_days(project.name);
    } catch (const std::exception& e) {
      add_unjudged(out.unjudged, project.name, "deployments", e.what());
      continue;
    }
    if (!stale(deployed)) continue;
    out.found.push_back({project.name, "Cloudflare", "Global", "Pages Project",
                         "No custom domains; stale project (created " + days_text(created) + ", latest deploy " +
                             days_text(deployed) + ")",
                         0.0, "REVIEW"});
  }
  return out;
}

}  // namespace veydrin::cloudflare
