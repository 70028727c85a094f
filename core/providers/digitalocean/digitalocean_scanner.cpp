#include "core/providers/digitalocean/digitalocean_scanner.h"

#include "core/providers/digitalocean/digitalocean_records.h"
#include "core/providers/full_scan.h"

namespace veydrin::digitalocean {
namespace {

// Every item of a listing. The first request is `first_target`; later pages are asked for by
// number on the same address, never by the address the answer suggests.
template <class Item>
std::vector<Item> list_all(const net::BearerApi& api, std::string_view path, std::string_view first_target,
                           std::string_view per_page = {}) {
  std::vector<Item> items;
  net::for_each_numbered_page(net::api_page_bound(api.provider(), path), [&](std::int64_t page) {
    std::string target(first_target);
    if (page > 1) {
      target = net::with_query(path, "page=" + std::to_string(page));
      if (!per_page.empty()) target = net::with_query(target, per_page);
    }
    auto answer = api.read<Page<Item>>(target);
    for (auto& item : answer.items) items.push_back(std::move(item));
    return answer.has_next();
  });
  return items;
}

template <class Item>
std::vector<Item> list_all(const net::BearerApi& api, std::string_view path) {
  return list_all<Item>(api, path, path);
}

WastedResource finding(std::string id, std::string region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "DigitalOcean", std::move(region), type, std::move(details), cost, action};
}

}  // namespace

DigitalOceanScanner::DigitalOceanScanner(std::string token, const net::ApiOptions& options)
    : api_("DigitalOcean", kApiBaseUrl, std::move(token), options) {}

std::vector<WastedResource> DigitalOceanScanner::scan_droplets() const {
  std::vector<WastedResource> out;
  for (auto& d : list_all<Droplet>(api_, "/v2/droplets"))
    if (d.status == "off")
      out.push_back(finding(std::to_string(d.id), std::move(d.region.slug), "Droplet",
                            "Stopped Droplet: " + d.name + " (" + d.size_slug + ")", 5.0));
  return out;
}

std::vector<WastedResource> DigitalOceanScanner::scan_volumes() const {
  std::vector<WastedResource> out;
  for (auto& v : list_all<Volume>(api_, "/v2/volumes"))
    if (v.droplet_ids.empty())
      out.push_back(finding(std::move(v.id), std::move(v.region.slug), "Volume",
                            "Unattached Volume (" + std::to_string(v.size_gigabytes) + " GB)",
                            static_cast<double>(v.size_gigabytes) * 0.1));
  return out;
}

std::vector<WastedResource> DigitalOceanScanner::scan_ips() const {
  std::vector<WastedResource> out;
  for (auto& ip : list_all<FloatingIp>(api_, "/v2/floating_ips"))
    if (!ip.droplet)
      out.push_back(finding(std::move(ip.ip), std::move(ip.region.slug), "Floating IP", "Unassigned Floating IP", 4.0));
  return out;
}

std::vector<WastedResource> DigitalOceanScanner::scan_load_balancers() const {
  std::vector<WastedResource> out;
  for (auto& lb : list_all<LoadBalancer>(api_, "/v2/load_balancers"))
    if (lb.droplet_ids.empty())
      out.push_back(finding(std::move(lb.id), std::move(lb.region.slug), "Load Balancer",
                            "No attached droplets: " + lb.name, 12.0));
  return out;
}

std::vector<WastedResource> DigitalOceanScanner::scan_snapshots() const {
  std::vector<WastedResource> out;
  for (auto& s : list_all<Snapshot>(api_, "/v2/snapshots", "/v2/snapshots?page=1&per_page=200", "per_page=200")) {
    if (net::older_than_30_days(s.created_at) != true) continue;  // recent, or a time that does not parse
    std::string region = s.regions.empty() ? "global" : s.regions.front();
    out.push_back(finding(std::move(s.id), std::move(region), "Snapshot",
                          "Old Snapshot (" + std::to_string(s.min_disk_size) + " GB)",
                          static_cast<double>(s.min_disk_size) * 0.05));
  }
  return out;
}

std::vector<WastedResource> DigitalOceanScanner::scan_cdn_endpoints() const {
  std::vector<WastedResource> out;
  for (auto& e : list_all<CdnEndpoint>(api_, "/v2/cdn/endpoints"))
    if (e.origin.find(kSpacesHostSuffix) != std::string::npos)
      out.push_back(finding(std::move(e.id), "global", "Space (CDN)", "Active CDN Endpoint for Space: " + e.origin, 5.0,
                            "REVIEW"));
  return out;
}

std::vector<WastedResource> DigitalOceanScanner::scan() const {
  return run_all_checks(*this, {&DigitalOceanScanner::scan_droplets, &DigitalOceanScanner::scan_volumes,
                                &DigitalOceanScanner::scan_ips, &DigitalOceanScanner::scan_load_balancers,
                                &DigitalOceanScanner::scan_snapshots, &DigitalOceanScanner::scan_cdn_endpoints});
}

bool check_auth(const std::string& token, const net::ApiOptions& options) {
  try {
    return net::BearerApi("DigitalOcean", kApiBaseUrl, token, options).send("/v2/account").ok();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace veydrin::digitalocean
