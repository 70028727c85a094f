#include "core/providers/digitalocean/digitalocean_scanner.h"

#include <algorithm>
#include <set>

#include "core/json/number_format.h"
#include "core/providers/digitalocean/digitalocean_check_table.h"
#include "core/providers/digitalocean/digitalocean_records.h"

namespace veydrin::digitalocean {
namespace {

// Every item of a listing, 200 to a page (the API's largest), page after page while the answer
// links a next one. Later pages are asked for by number on the same address, never by the
// address the answer suggests.
template <class Item>
std::vector<Item> list_all(const net::BearerApi& api, std::string_view path) {
  return api.list_numbered<Page<Item>>(path, {.page_size = "per_page=200"});
}

std::string region_of(std::optional<Region> region) { return region ? std::move(region->slug) : "global"; }

// Whether the droplets a resource names are none: null or an empty list; left out, nothing is
// known (the description sends them to tokens with the `droplet:read` scope), so the resource is
// unjudged.
std::optional<bool> no_droplets(const Sent<std::vector<std::uint64_t>>& ids, std::vector<Unjudged>& unjudged,
                                const std::string& id) {
  if (!ids.sent) {
    add_unjudged(unjudged, id, "droplet_ids", "not given");
    return std::nullopt;
  }
  return !ids.value || ids.value->empty();
}

bool of_a_cluster(const Droplet& d) {
  return d.tags && std::ranges::any_of(*d.tags, [](const std::string& tag) { return tag.starts_with("k8s:"); });
}

WastedResource finding(std::string id, std::string region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "DigitalOcean", std::move(region), type, std::move(details), cost, action};
}

}  // namespace

DigitalOceanScanner::DigitalOceanScanner(std::string token, const net::ApiOptions& options)
    : api_("DigitalOcean", kApiBaseUrl, std::move(token), options) {}

CheckResult DigitalOceanScanner::scan_droplets() const {
  std::vector<WastedResource> out;
  // A locked droplet has an action under way.
  for (auto& d : list_all<Droplet>(api_, "/v2/droplets"))
    if (d.status == "off" && d.locked != true && !of_a_cluster(d))
      out.push_back(finding(std::to_string(d.id), std::move(d.region.slug), "Droplet",
                            "Stopped Droplet: " + d.name + " (" + d.size_slug + ")", 5.0));
  return out;
}

CheckResult DigitalOceanScanner::scan_volumes() const {
  CheckResult out;
  for (auto& v : list_all<Volume>(api_, "/v2/volumes"))
    if (no_droplets(v.droplet_ids, out.unjudged, v.id) == true)
      out.found.push_back(finding(std::move(v.id), region_of(std::move(v.region)), "Volume",
                                  "Unattached Volume (" + std::to_string(v.size_gigabytes) + " GB)",
                                  static_cast<double>(v.size_gigabytes) * 0.1));
  return out;
}

CheckResult DigitalOceanScanner::scan_ips() const {
  CheckResult out;
  // A locked address has an assignment or another action under way.
  for (auto& ip : list_all<FloatingIp>(api_, "/v2/floating_ips")) {
    if (ip.droplet.value || ip.locked == true) continue;
    // Left out, the droplet is unknown: the description sends it to tokens with `droplet:read`.
    if (!ip.droplet.sent) {
      add_unjudged(out.unjudged, ip.ip, "droplet", "not given");
      continue;
    }
    out.found.push_back(
        finding(std::move(ip.ip), region_of(std::move(ip.region)), "Floating IP", "Unassigned Floating IP", 4.0));
  }
  return out;
}

CheckResult DigitalOceanScanner::scan_load_balancers() const {
  CheckResult out;
  auto balancers = list_all<LoadBalancer>(api_, "/v2/load_balancers");
  // A global load balancer sends its traffic to regional ones: those are its targets, in use.
  std::set<std::string> targets;
  for (const auto& lb : balancers)
    for (const auto& target : lb.target_load_balancer_ids.value_or(std::vector<std::string>{})) targets.insert(target);
  // A global load balancer sends its traffic to other load balancers, never to droplets; a new
  // one has no droplets yet. Only an active regional one is judged. One that takes its droplets
  // by tag gains them as tagged droplets come: for review, not deletion.
  for (auto& lb : balancers) {
    if (lb.status != "active" || lb.type == "GLOBAL" || targets.contains(lb.id)) continue;
    if (no_droplets(lb.droplet_ids, out.unjudged, lb.id) != true) continue;
    const bool by_tag = lb.tag && !lb.tag->empty();
    out.found.push_back(finding(std::move(lb.id), region_of(std::move(lb.region)), "Load Balancer",
                                "No attached droplets: " + lb.name, 12.0, by_tag ? "REVIEW" : "DELETE"));
  }
  return out;
}

CheckResult DigitalOceanScanner::scan_snapshots() const {
  CheckResult out;
  // A droplet names the image it was built from: a snapshot it was built from is what it rebuilds to.
  std::set<std::string> built_from;
  for (const auto& d : list_all<Droplet>(api_, "/v2/droplets"))
    if (d.image && d.image->id) built_from.insert(std::to_string(*d.image->id));
  for (auto& s : list_all<Snapshot>(api_, "/v2/snapshots")) {
    auto old = net::older_than_30_days(s.created_at);
    if (!old) {
      add_unjudged(out.unjudged, s.id, "created_at", "not a time");
      continue;
    }
    if (!*old || built_from.contains(s.id)) continue;
    std::string region = s.regions.empty() ? "global" : s.regions.front();
    out.found.push_back(finding(std::move(s.id), std::move(region), "Snapshot",
                                "Old Snapshot (" + json::format_plain_decimal(s.size_gigabytes) + " GB)",
                                s.size_gigabytes * 0.05));
  }
  return out;
}

CheckResult DigitalOceanScanner::scan_cdn_endpoints() const {
  std::vector<WastedResource> out;
  for (auto& e : list_all<CdnEndpoint>(api_, "/v2/cdn/endpoints"))
    if (e.origin.find(kSpacesHostSuffix) != std::string::npos)
      out.push_back(finding(std::move(e.id), "global", "Space (CDN)", "Active CDN Endpoint for Space: " + e.origin, 5.0,
                            "REVIEW"));
  return out;
}

std::vector<WastedResource> DigitalOceanScanner::scan() const { return run_whole_scan(*this, kChecks); }

long account_status(const std::string& token, const net::ApiOptions& options) {
  try {
    return net::BearerApi("DigitalOcean", kApiBaseUrl, token, options).send("/v2/account").status;
  } catch (const std::exception&) {
    return 0;
  }
}

bool check_auth(const std::string& token, const net::ApiOptions& options) {
  const long status = account_status(token, options);
  return status >= 200 && status <= 299;
}

}  // namespace veydrin::digitalocean
