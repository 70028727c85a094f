#include "core/providers/linode/linode_scanner.h"

#include <algorithm>

#include "core/json/number_format.h"
#include "core/providers/full_scan.h"
#include "core/providers/linode/linode_records.h"

namespace veydrin::linode {
namespace {

// Every item of a listing: `target` first, then the further pages the answer counts, asked for
// by number on the same address.
template <class Item>
std::vector<Item> list_all(const net::BearerApi& api, std::string_view target) {
  return api.list_numbered<Page<Item>>(target, {.number_first_page = false});
}

WastedResource finding(std::string id, std::string region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "Linode", std::move(region), type, std::move(details), cost, action};
}

// True when a config reports a backend node up; throws when the configs cannot be read.
bool has_active_backend(const net::BearerApi& api, std::uint64_t nodebalancer_id) {
  auto configs = list_all<NodeBalancerConfig>(api, "/v4/nodebalancers/" + std::to_string(nodebalancer_id) + "/configs");
  return std::any_of(configs.begin(), configs.end(),
                     [](const NodeBalancerConfig& c) { return c.nodes_status && c.nodes_status->up > 0; });
}

// The mean CPU use in per cent over the stats points; nullopt when there are none, and throws
// when the stats cannot be read.
std::optional<double> average_cpu(const net::BearerApi& api, std::uint64_t instance_id) {
  const Stats stats = api.read<Stats>("/v4/linode/instances/" + std::to_string(instance_id) + "/stats");
  double sum = 0;
  std::size_t count = 0;
  for (const auto& point : stats.data.cpu) {
    if (point.size() < 2) continue;
    sum += point[1];
    ++count;
  }
  if (count == 0) return std::nullopt;
  return sum / static_cast<double>(count);
}

}  // namespace

LinodeScanner::LinodeScanner(std::string token, const net::ApiOptions& options)
    : api_("Linode", kApiBaseUrl, std::move(token), options) {}

std::vector<WastedResource> LinodeScanner::scan_instances() const {
  std::vector<WastedResource> out;
  for (auto& i : list_all<Instance>(api_, "/v4/linode/instances"))
    if (i.status == "offline")
      out.push_back(finding(std::to_string(i.id), std::move(i.region), "Linode Instance", "Stopped: " + i.label,
                            static_cast<double>(i.specs.memory) / 1024.0 * 5.0));
  return out;
}

std::vector<WastedResource> LinodeScanner::scan_volumes() const {
  std::vector<WastedResource> out;
  for (auto& v : list_all<Volume>(api_, "/v4/volumes"))
    if (!v.linode_id)
      out.push_back(finding(std::to_string(v.id), std::move(v.region), "Volume",
                            "Unattached: " + v.label + " (" + std::to_string(v.size) + "GB)",
                            static_cast<double>(v.size) * 0.1));
  return out;
}

std::vector<WastedResource> LinodeScanner::scan_ips() const {
  std::vector<WastedResource> out;
  for (auto& ip : list_all<Ip>(api_, "/v4/networking/ips"))
    if (!ip.linode_id && ip.type == "ipv4")
      out.push_back(finding(std::move(ip.address), std::move(ip.region), "Reserved IP", "Unassigned Public IP", 2.0));
  return out;
}

std::vector<WastedResource> LinodeScanner::scan_snapshots() const {
  std::vector<WastedResource> out;
  for (auto& image : list_all<Image>(api_, "/v4/images?is_public=false")) {
    if (image.is_public || net::older_than_30_days(image.created) != true) continue;
    double gigabytes = std::max(static_cast<double>(image.size) / 1024.0, 1.0);
    out.push_back(
        finding(std::move(image.id), "global", "Snapshot", "Old private image: " + image.label, gigabytes * 0.1));
  }
  return out;
}

std::vector<WastedResource> LinodeScanner::scan_buckets() const {
  std::vector<WastedResource> out;
  for (auto& b : list_all<Bucket>(api_, "/v4/object-storage/buckets"))
    if (b.size == 0)
      out.push_back(finding(std::move(b.label), std::move(b.region), "Object Storage", "Empty Bucket", 5.0));
  return out;
}

CheckResult LinodeScanner::scan_nodebalancers() const {
  CheckResult out;
  for (auto& nb : list_all<NodeBalancer>(api_, "/v4/nodebalancers")) {
    try {
      if (has_active_backend(api_, nb.id)) continue;
    } catch (const std::exception& e) {
      out.unjudged.push_back({1, e.what(), std::to_string(nb.id) + " configs"});  // unknown, not idle
      continue;
    }
    out.found.push_back(
        finding(std::to_string(nb.id), std::move(nb.region), "NodeBalancer", "No active backends: " + nb.label, 20.0));
  }
  return out;
}

CheckResult LinodeScanner::scan_oversized_instances() const {
  CheckResult out;
  for (auto& i : list_all<Instance>(api_, "/v4/linode/instances")) {
    if (i.status != "running" || i.specs.memory < 4096) continue;
    std::optional<double> cpu;
    try {
      cpu = average_cpu(api_, i.id);
    } catch (const std::exception& e) {
      out.unjudged.push_back({1, e.what(), std::to_string(i.id) + " stats"});  // unknown, not idle
      continue;
    }
    if (!cpu || *cpu >= 2.0) continue;
    double cost = std::max(static_cast<double>(i.specs.memory) / 1024.0 * 4.0, 8.0);
    out.found.push_back(finding(std::to_string(i.id), std::move(i.region), "Linode Instance",
                                "Likely oversized: " + i.label + " (avg CPU " + json::format_fixed(*cpu, 2) + "%)",
                                cost, "RIGHTSIZE"));
  }
  return out;
}

std::vector<WastedResource> LinodeScanner::scan() const {
  return run_all_checks(
      *this, {&LinodeScanner::scan_instances, &LinodeScanner::scan_oversized_instances, &LinodeScanner::scan_volumes,
              &LinodeScanner::scan_ips, &LinodeScanner::scan_nodebalancers, &LinodeScanner::scan_snapshots,
              &LinodeScanner::scan_buckets});
}

}  // namespace veydrin::linode
