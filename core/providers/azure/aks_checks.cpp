// The AKS footprint checks: node pools judged by their configuration (review, cost floor,
// requests/limits drift proxy, ownership gap) and Kubernetes leftovers outside the clusters
// (managed disks and public IPs). No metric and no Kubernetes API is read.
#include <algorithm>

#include "core/json/codec.h"
#include "core/k8s/pool_fields.h"
#include "core/providers/azure/azure_check_table.h"
#include "core/providers/azure/azure_judgements.h"
#include "core/providers/azure/azure_lists.h"

namespace veydrin::azure {
namespace {

using k8s::member;
using k8s::text_or;
using k8s::whole_number;

WastedResource finding(std::string id, std::string region, const char* type, std::string details, double cost,
                       const char* action = "RIGHTSIZE") {
  return {std::move(id), "Azure", std::move(region), type, std::move(details), cost, action};
}

const char* bool_text(bool value) { return value ? "true" : "false"; }

// The members of `value` over every page of a collection read as generic JSON; a page without
// a `value` list adds nothing.
json::Value list_values(const AzureScanner& scanner, std::string_view path, std::string_view api_version) {
  std::string token = scanner.get_token();
  json::Value items = json::Value::array();
  scanner.for_each_page(token, scanner.subscription_target(path, api_version), [&](const std::string& body) {
    json::Value page = json::parse(body);
    if (const json::Value* value = member(&page, "value"); value && value->is_array())
      for (auto& item : *value) items.push_back(std::move(item));
    std::string next = text_or(&page, "nextLink", "");
    return next.empty() ? std::nullopt : std::optional<std::string>(next);
  });
  return items;
}

struct PoolRef {
  std::string cluster;
  std::string region;
  const json::Value& pool;
};

// Clusters in answer order, then their pools in answer order; a cluster without pools is passed.
template <class Visit>
void walk_pools(const json::Value& clusters, Visit&& visit) {
  for (const auto& cluster : clusters) {
    const json::Value* pools = member(member(&cluster, "properties"), "agentPoolProfiles");
    if (!pools || !pools->is_array()) continue;
    std::string name = text_or(&cluster, "name", "unknown-cluster");
    std::string region = text_or(&cluster, "location", "global");
    for (const auto& pool : *pools) visit(PoolRef{name, region, pool});
  }
}

json::Value managed_clusters(const AzureScanner& scanner) {
  return list_values(scanner, "/providers/Microsoft.ContainerService/managedClusters", "2024-02-01");
}

// What the review and the floor risk read of a pool. Autoscaling off needs 3 nodes or more to
// hold a floor; autoscaling on, a minimum of 2 or more.
struct FloorReading {
  std::int64_t count;
  std::int64_t min;
  bool autoscaling;
  std::string name;

  explicit FloorReading(const json::Value& pool)
      : count(whole_number(&pool, "count").value_or(0)),
        min(whole_number(&pool, "minCount").value_or(0)),
        autoscaling(k8s::is_true(&pool, "enableAutoScaling")),
        name(text_or(&pool, "name", "nodepool")) {}
  bool holds_floor() const { return autoscaling ? min >= 2 : count >= 3; }
};

double pool_node_price(const json::Value& pool) {
  const json::Value* size = member(&pool, "vmSize");
  return size && size->is_string() ? vm_size_monthly_cost(size->get<std::string>()) : 65.0;
}

}  // namespace

double vm_size_monthly_cost(std::string_view vm_size) {
  if (vm_size.size() < 10) return 65.0;
  if (vm_size.starts_with("Standard_B")) return 25.0;
  if (vm_size.starts_with("Standard_D")) return 80.0;
  if (vm_size.starts_with("Standard_E") || vm_size.starts_with("Standard_F")) return 120.0;
  return 65.0;
}

bool aks_vm_size_is_large(std::string_view vm_size) {
  return vm_size.size() >= 10 &&
         (vm_size.starts_with("Standard_D") || vm_size.starts_with("Standard_E") || vm_size.starts_with("Standard_F"));
}

CheckResult AzureScanner::scan_aks_node_pools() const {
  std::vector<WastedResource> out;
  walk_pools(managed_clusters(*this), [&](const PoolRef& ref) {
    const json::Value& pool = ref.pool;
    const FloorReading r(pool);
    if (!r.holds_floor()) return;
    const auto& [count, min, autoscaling, name] = r;
    out.push_back(finding(ref.cluster + "/" + name, ref.region, "K8s Node Pool (AKS)",
                          "AKS pool '" + name + "' (mode " + text_or(&pool, "mode", "User") + ", vm " +
                              text_or(&pool, "vmSize", "unknown") + ") has count " + std::to_string(count) +
                              ", autoscaling " + bool_text(autoscaling) + ", min " + std::to_string(min) +
                              ". Review baseline node count and scaling floor.",
                          static_cast<double>(std::max<std::int64_t>(count, 1)) * 20.0));
  });
  return out;
}

CheckResult AzureScanner::scan_aks_nodepool_floor_risk() const {
  std::vector<WastedResource> out;
  walk_pools(managed_clusters(*this), [&](const PoolRef& ref) {
    const json::Value& pool = ref.pool;
    const FloorReading r(pool);
    if (!r.holds_floor()) return;
    const auto& [count, min, autoscaling, name] = r;
    std::int64_t floor = autoscaling ? min : count;
    out.push_back(finding(ref.cluster + "/" + name, ref.region, "K8s NodeFloor Risk (AKS)",
                          "AKS pool '" + name + "' in '" + ref.cluster + "' has cost floor " + std::to_string(count) +
                              " (autoscaling=" + bool_text(autoscaling) + ", minCount=" + std::to_string(min) +
                              "). Review baseline node-floor.",
                          static_cast<double>(floor) * pool_node_price(pool) * 0.25));
  });
  return out;
}

CheckResult AzureScanner::scan_aks_orphan_pv_disks() const {
  CheckResult out;
  AzureJudge judge(*this, out.unjudged);
  for (const auto& disk :
       list_collection<AzureDisk>(*this, judge.token, "/providers/Microsoft.Compute/disks", "2023-04-02"))
    add_judged(out, judge_disk(judge, disk, DiskRule::kubernetes_leftover));
  return out;
}

CheckResult AzureScanner::scan_aks_orphan_public_ips() const {
  CheckResult out;
  AzureJudge judge(*this, out.unjudged);
  for (const auto& address : list_values(*this, "/providers/Microsoft.Network/publicIPAddresses", "2023-04-01")) {
    std::string name = text_or(&address, "name", "");
    if (!named_like_kubernetes_address(name, text_or(&address, "id", ""))) continue;
    // Any ipConfiguration, null included, counts as attached.
    if (member(member(&address, "properties"), "ipConfiguration")) continue;
    // Its binding members read as the public IP check reads them: an address whose properties
    // do not read is unjudged.
    AzurePublicIp ip{text_or(&address, "id", ""), name, text_or(&address, "location", "global"), {}};
    try {
      if (const json::Value* properties = member(&address, "properties"))
        ip.properties = json::from_value<AzurePublicIpProperties>(*properties);
    } catch (const std::exception& e) {
      add_unjudged(out.unjudged, name, "properties", e.what());
      continue;
    }
    add_judged(out, judge_aks_public_ip(judge, ip));
  }
  return out;
}

CheckResult AzureScanner::scan_aks_missing_owner_tags() const {
  std::vector<WastedResource> out;
  walk_pools(managed_clusters(*this), [&](const PoolRef& ref) {
    const json::Value& pool = ref.pool;
    if (k8s::has_owner_like_key(member(&pool, "tags"))) return;
    std::int64_t nodes = std::max<std::int64_t>(whole_number(&pool, "count").value_or(1), 1);
    std::string name = text_or(&pool, "name", "nodepool");
    out.push_back(finding(ref.cluster + "/" + name, ref.region, "K8s Ownership Gap (AKS)",
                          "AKS node pool '" + name + "' in '" + ref.cluster +
                              "' has no owner/team/cost tag. Add tags for team chargeback and governance.",
                          pool_node_price(pool) * static_cast<double>(nodes) * 0.1));
  });
  return out;
}

CheckResult AzureScanner::scan_aks_requests_limits_drift_proxy() const {
  std::vector<WastedResource> out;
  walk_pools(managed_clusters(*this), [&](const PoolRef& ref) {
    const json::Value& pool = ref.pool;
    std::int64_t count = std::max<std::int64_t>(whole_number(&pool, "count").value_or(1), 1);
    std::int64_t min = whole_number(&pool, "minCount").value_or(0);
    std::int64_t max = whole_number(&pool, "maxCount").value_or(count);
    bool autoscaling = k8s::is_true(&pool, "enableAutoScaling");
    std::int64_t floor = autoscaling ? std::max<std::int64_t>(min, 1) : count;
    std::int64_t span = max - floor;
    std::string vm_size = text_or(&pool, "vmSize", "unknown");
    if (!aks_vm_size_is_large(vm_size) || floor < 2 || span > 2) return;
    std::string name = text_or(&pool, "name", "nodepool");
    out.push_back(finding(ref.cluster + "/" + name, ref.region, "K8s Requests/Limits Drift Proxy (AKS)",
                          "AKS pool '" + name + "' in '" + ref.cluster + "' keeps floor " + std::to_string(floor) +
                              " on vm '" + vm_size + "' with narrow scale span " +
                              std::to_string(std::max<std::int64_t>(span, 0)) +
                              ". Review pod requests/limits and autoscaling envelope.",
                          vm_size_monthly_cost(vm_size) * static_cast<double>(floor) * 0.2));
  });
  return out;
}

std::vector<WastedResource> AzureScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::azure
