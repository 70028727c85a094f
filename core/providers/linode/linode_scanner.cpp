#include "core/providers/linode/linode_scanner.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>

#include "core/json/number_format.h"
#include "core/providers/linode/linode_check_table.h"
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

// The backend nodes of every config, up and down summed; throws when the configs cannot be read
// or one of them does not count its nodes.
NodesStatus backend_nodes(const net::BearerApi& api, std::uint64_t nodebalancer_id) {
  NodesStatus total;
  for (const auto& c :
       list_all<NodeBalancerConfig>(api, "/v4/nodebalancers/" + std::to_string(nodebalancer_id) + "/configs")) {
    if (!c.nodes_status) throw std::runtime_error("a config gives no nodes_status");
    total.up += c.nodes_status->up;
    total.down += c.nodes_status->down;
  }
  return total;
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

// The locks of every resource of one v4beta listing, by id; a refused listing leaves the
// resources it would name unjudged, with its error as the reason.
struct Locks {
  std::map<std::uint64_t, std::optional<std::vector<std::string>>> by_id;
  std::optional<std::string> refusal;

  // DELETE, REVIEW for a locked resource (it cannot be deleted until an administrator lifts the
  // lock), or nullopt when its locks are unknown (then it is unjudged).
  std::optional<const char*> advice(std::uint64_t id, std::vector<Unjudged>& unjudged) const {
    const std::string name = std::to_string(id);
    if (refusal) {
      add_unjudged(unjudged, name, "locks", *refusal);
      return std::nullopt;
    }
    auto at = by_id.find(id);
    if (at == by_id.end() || !at->second) {
      add_unjudged(unjudged, name, "locks", "not given");
      return std::nullopt;
    }
    return at->second->empty() ? "DELETE" : "REVIEW";
  }
};

Locks locks_of(const net::BearerApi& api, std::string_view beta_target) {
  Locks out;
  try {
    for (auto& item : list_all<Locked>(api, beta_target)) out.by_id[item.id] = std::move(item.locks);
  } catch (const std::exception& e) {
    out.refusal = e.what();
  }
  return out;
}

}  // namespace

LinodeScanner::LinodeScanner(std::string token, const net::ApiOptions& options)
    : api_("Linode", kApiBaseUrl, std::move(token), options) {}

CheckResult LinodeScanner::scan_instances() const {
  CheckResult out;
  auto instances = list_all<Instance>(api_, "/v4/linode/instances");
  const Locks locks = locks_of(api_, "/v4beta/linode/instances");
  // A node of a Kubernetes cluster's pool belongs to the pool, which brings it back.
  for (auto& i : instances) {
    if (i.status != "offline" || i.lke_cluster_id.value_or(0)) continue;
    if (auto action = locks.advice(i.id, out.unjudged))
      out.found.push_back(finding(std::to_string(i.id), std::move(i.region), "Linode Instance", "Stopped: " + i.label,
                                  static_cast<double>(i.specs.memory) / 1024.0 * 5.0, *action));
  }
  return out;
}

CheckResult LinodeScanner::scan_volumes() const {
  CheckResult out;
  auto volumes = list_all<Volume>(api_, "/v4/volumes");
  const Locks locks = locks_of(api_, "/v4beta/volumes");
  // Only a settled volume: one being created or resized is on its way somewhere.
  for (auto& v : volumes) {
    if (v.linode_id || v.status != "active") continue;
    if (auto action = locks.advice(v.id, out.unjudged))
      out.found.push_back(finding(std::to_string(v.id), std::move(v.region), "Volume",
                                  "Unattached: " + v.label + " (" + std::to_string(v.size) + "GB)",
                                  static_cast<double>(v.size) * 0.1, *action));
  }
  return out;
}

CheckResult LinodeScanner::scan_ips() const {
  std::vector<WastedResource> out;
  // An address may be held by an instance, by an interface, by a NodeBalancer or another
  // service (assigned_entity), or stand for a VPC address as its 1:1 NAT.
  for (auto& ip : list_all<Ip>(api_, "/v4/networking/ips"))
    if (ip.type == "ipv4" && !ip.linode_id && !ip.assigned_entity && !ip.interface_id && !ip.vpc_nat_1_1)
      out.push_back(finding(std::move(ip.address), std::move(ip.region), "Reserved IP", "Unassigned Public IP", 2.0));
  return out;
}

CheckResult LinodeScanner::scan_snapshots() const {
  std::vector<WastedResource> out;
  // An instance names the image it was deployed from, which it rebuilds to.
  std::set<std::string> deployed_from;
  for (auto& i : list_all<Instance>(api_, "/v4/linode/instances"))
    if (i.image) deployed_from.insert(std::move(*i.image));
  for (auto& image : list_all<Image>(api_, "/v4/images?is_public=false")) {
    if (image.is_public || image.status != "available" || net::older_than_30_days(image.created) != true) continue;
    if (deployed_from.contains(image.id)) continue;
    double gigabytes = std::max(static_cast<double>(image.size) / 1024.0, 1.0);
    out.push_back(
        finding(std::move(image.id), "global", "Snapshot", "Old private image: " + image.label, gigabytes * 0.1));
  }
  return out;
}

CheckResult LinodeScanner::scan_buckets() const {
  // The counts say nothing of earlier versions, delete markers or uploads in progress, which this
  // API cannot list: an empty-looking bucket is for review.
  std::vector<WastedResource> out;
  for (auto& b : list_all<Bucket>(api_, "/v4/object-storage/buckets"))
    if (b.size == 0 && b.objects == 0)
      out.push_back(finding(std::move(b.label), std::move(b.region), "Object Storage", "Empty Bucket", 5.0, "REVIEW"));
  return out;
}

CheckResult LinodeScanner::scan_nodebalancers() const {
  CheckResult out;
  auto balancers = list_all<NodeBalancer>(api_, "/v4/nodebalancers");
  const Locks locks = locks_of(api_, "/v4beta/nodebalancers");
  for (auto& nb : balancers) {
    // A Kubernetes cluster's balancer is its Service's: the cluster sets its nodes.
    if (nb.lke_cluster) continue;
    NodesStatus nodes;
    try {
      nodes = backend_nodes(api_, nb.id);
    } catch (const std::exception& e) {
      out.unjudged.push_back({1, e.what(), std::to_string(nb.id) + " configs"});  // unknown, not idle
      continue;
    }
    if (nodes.up > 0) continue;
    auto action = locks.advice(nb.id, out.unjudged);
    if (!action) continue;
    // Nodes that are all down may be restarting: only a balancer without any node is unused.
    if (nodes.down > 0)
      out.found.push_back(finding(std::to_string(nb.id), std::move(nb.region), "NodeBalancer",
                                  "No active backends: " + nb.label, 20.0, "REVIEW"));
    else
      out.found.push_back(finding(std::to_string(nb.id), std::move(nb.region), "NodeBalancer",
                                  "No backend nodes: " + nb.label, 20.0, *action));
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

std::vector<WastedResource> LinodeScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::linode
