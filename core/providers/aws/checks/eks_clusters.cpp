// EKS clusters. Nodes are the running instances EKS tags with their cluster
// name; volumes and network interfaces are recognised by Kubernetes tags. No EKS or Kubernetes
// API is called. Tag values and descriptions are quoted as stored.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "core/json/number_format.h"
#include "core/k8s/pool_fields.h"
#include "core/providers/aws/checks.h"
#include "core/text/utf8.h"

namespace veydrin::aws {
namespace {

constexpr std::string_view kClusterTag = "eks:cluster-name";
constexpr std::string_view kNodeGroupTag = "eks:nodegroup-name";
constexpr std::string_view kEksOrphanVolume = "K8s Orphan PV (EKS)";

struct Tag {
  std::optional<std::string> key;
  std::optional<std::string> value;
};

std::vector<Tag> read_tags(const pugi::xml_node& item) {
  std::vector<Tag> tags;
  for (auto tag : item.child("tagSet").children("item")) {
    Tag t;
    if (auto key = tag.child("key")) t.key = key.text().as_string();
    if (auto value = tag.child("value")) t.value = value.text().as_string();
    tags.push_back(std::move(t));
  }
  return tags;
}

bool has_key(const Tag& tag, std::string_view key) { return tag.key && *tag.key == key; }

bool has_filled_value(const Tag& tag) { return tag.value && !text::is_blank(*tag.value); }

struct EksNode {
  std::string id;
  std::string type;  // "unknown" when the answer gives none
  std::vector<Tag> tags;
};

// Every running instance tagged with an EKS cluster name, all pages; instances without an id are
// left out, since nothing can be measured or reported for them.
std::vector<EksNode> describe_eks_nodes(const Scanner& scanner) {
  net::QueryParams params;
  add_ec2_filter(params, 1, "instance-state-name", {"running"});
  add_ec2_filter(params, 2, "tag-key", {std::string(kClusterTag)});
  std::vector<EksNode> nodes;
  list_instances(scanner, params, [&](const pugi::xml_node& item) {
    std::string id = item.child("instanceId").text().as_string();
    if (id.empty()) return;
    EksNode node{std::move(id), "unknown", read_tags(item)};
    if (auto type = item.child("instanceType")) node.type = type.text().as_string();
    nodes.push_back(std::move(node));
  });
  return nodes;
}

std::optional<double> node_peak_cpu(const Scanner& scanner, const EksNode& node, std::vector<Unjudged>& unjudged) {
  return scanner.read_metric(
      {"AWS/EC2", "CPUUtilization", {{"InstanceId", node.id}}, scanner.scan_policy.lookback_days}, Statistic::maximum,
      unjudged);
}

// The idle-node check names the cluster by the first cluster tag only, "unknown" when it is blank.
std::string idle_node_cluster_name(const std::vector<Tag>& tags) {
  for (const auto& tag : tags)
    if (has_key(tag, kClusterTag)) return has_filled_value(tag) ? *tag.value : "unknown";
  return "unknown";
}

// The ownership check quotes the first cluster tag's value even when it is empty.
std::string owner_gap_cluster_name(const std::vector<Tag>& tags) {
  for (const auto& tag : tags)
    if (has_key(tag, kClusterTag)) return tag.value ? *tag.value : "unknown-cluster";
  return "unknown-cluster";
}

// "{cluster}/{node group}"; the last tag with a non-blank value decides each half.
std::string node_group_key(const std::vector<Tag>& tags) {
  std::string cluster = "unknown-cluster";
  std::string group = "unknown-nodegroup";
  for (const auto& tag : tags) {
    if (!has_filled_value(tag)) continue;
    if (has_key(tag, kClusterTag)) cluster = *tag.value;
    if (has_key(tag, kNodeGroupTag)) group = *tag.value;
  }
  return cluster + "/" + group;
}

struct GroupTotals {
  std::uint64_t nodes = 0;
  double cpu_sum = 0.0;
  double price_sum = 0.0;
  std::uint64_t large_nodes = 0;
  bool cpu_unknown = false;  // a node's CPU could not be read: the group is not judged
};

// Node groups with their totals, each node measured once, one after another; a node whose CPU
// could not be read goes to `unjudged`.
std::map<std::string, GroupTotals> measure_node_groups(const Scanner& scanner, std::vector<Unjudged>& unjudged) {
  scanner.window_start(scanner.scan_policy.lookback_days);  // refuse an impossible window before any request
  std::map<std::string, GroupTotals> groups;
  for (const auto& node : describe_eks_nodes(scanner)) {
    auto cpu = node_peak_cpu(scanner, node, unjudged);
    GroupTotals& totals = groups[node_group_key(node.tags)];
    totals.nodes += 1;
    totals.cpu_sum += cpu.value_or(0.0);
    totals.cpu_unknown = totals.cpu_unknown || !cpu;
    totals.price_sum += estimate_instance_monthly_cost(node.type);
    if (is_large_k8s_node_instance(node.type)) totals.large_nodes += 1;
  }
  return groups;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool has_k8s_tag(const std::vector<Tag>& tags) {
  for (const auto& tag : tags)
    if (tag.key && is_k8s_pv_tag_key(*tag.key)) return true;
  return false;
}

// Whether an available network interface is free: no attachment in place or under way, no address
// associated with it, and neither made for an AWS service (requester-managed, or of a service's own
// interface type) nor managed by one. Only a free interface may be advised for deletion; one whose
// answer leaves out its status or who made it cannot be judged.
enum class InterfaceUse { free, held, unknown };

InterfaceUse interface_use(const pugi::xml_node& item) {
  if (!item.child("status") || !item.child("requesterManaged")) return InterfaceUse::unknown;
  if (std::string_view(item.child("status").text().as_string()) != "available") return InterfaceUse::held;
  if (auto attachment = item.child("attachment");
      attachment && std::string_view(attachment.child("status").text().as_string()) != "detached")
    return InterfaceUse::held;
  if (item.child("association").child("associationId") || item.child("association").child("publicIp"))
    return InterfaceUse::held;
  if (std::string_view(item.child("requesterManaged").text().as_string()) != "false") return InterfaceUse::held;
  std::string_view type = item.child("interfaceType").text().as_string();
  if (!type.empty() && type != "interface") return InterfaceUse::held;
  if (std::string_view(item.child("operator").child("managed").text().as_string()) == "true") return InterfaceUse::held;
  return InterfaceUse::free;
}

// Every item of an EC2 listing of resources with the status "available", all pages.
void for_each_available(const Scanner& scanner, const char* action, const char* set,
                        const std::function<void(const pugi::xml_node& item)>& on_item) {
  net::QueryParams params;
  add_ec2_filter(params, 1, "status", {"available"});
  scanner.ec2.list_all(action, params, kEc2Paging, set, "item", on_item);
}

}  // namespace

bool is_k8s_pv_tag_key(std::string_view key) {
  return starts_with(key, "kubernetes.io/created-for/pv/") || starts_with(key, "kubernetes.io/created-for/pvc/") ||
         starts_with(key, "kubernetes.io/cluster/");
}

bool is_k8s_identity_tag_key(std::string_view key) { return k8s::is_owner_like_key(key); }

bool is_large_k8s_node_instance(std::string_view instance_type) {
  return !instance_type.empty() && std::string_view("cmrxz").find(instance_type.front()) != std::string_view::npos;
}

CheckResult scan_eks_idle_nodes(const Scanner& scanner) {
  scanner.window_start(scanner.scan_policy.lookback_days);  // refuse an impossible window before any request
  CheckResult out;
  for (const auto& node : describe_eks_nodes(scanner)) {
    auto cpu = node_peak_cpu(scanner, node, out.unjudged);
    if (!cpu || !(*cpu < scanner.scan_policy.cpu_percent)) continue;  // unknown CPU is never idle
    out.found.push_back({node.id, "AWS", scanner.region, "K8s Node (EKS)",
                         "EKS cluster '" + idle_node_cluster_name(node.tags) + "' node with low utilization (Max CPU " +
                             json::format_fixed(*cpu, 1) + "% over " +
                             std::to_string(scanner.scan_policy.lookback_days) +
                             "d). Review node-group rightsize/drain plan.",
                         0.35 * estimate_instance_monthly_cost(node.type), "RIGHTSIZE"});
  }
  return out;
}

CheckResult scan_eks_nodegroup_floor_risk(const Scanner& scanner) {
  double threshold = 2.0 * scanner.scan_policy.cpu_percent;
  if (!(threshold > 5.0)) threshold = 5.0;  // NaN included
  CheckResult out;
  for (const auto& [key, totals] : measure_node_groups(scanner, out.unjudged)) {
    if (totals.nodes < 3 || totals.cpu_unknown) continue;
    double average = totals.cpu_sum / static_cast<double>(totals.nodes);
    if (!(average < threshold)) continue;
    out.found.push_back({key, "AWS", scanner.region, "K8s NodeGroup (EKS)",
                         "Node group '" + key + "' has " + std::to_string(totals.nodes) +
                             " running nodes with low average CPU (" + json::format_fixed(average, 1) + "% over " +
                             std::to_string(scanner.scan_policy.lookback_days) +
                             "d). Review baseline node-group floor.",
                         0.3 * totals.price_sum, "RIGHTSIZE"});
  }
  return out;
}

CheckResult scan_eks_requests_limits_drift_proxy(const Scanner& scanner) {
  CheckResult out;
  for (const auto& [key, totals] : measure_node_groups(scanner, out.unjudged)) {
    if (totals.nodes < 2 || totals.large_nodes < 1 || totals.cpu_unknown) continue;
    double average = totals.cpu_sum / static_cast<double>(totals.nodes);
    if (!(average <= 12.0)) continue;
    out.found.push_back({key, "AWS", scanner.region, "K8s Requests/Limits Drift Proxy (EKS)",
                         "Node group '" + key + "' runs " + std::to_string(totals.nodes) + " node(s) (" +
                             std::to_string(totals.large_nodes) + " large class) with low avg CPU " +
                             json::format_fixed(average, 1) + "% over " +
                             std::to_string(scanner.scan_policy.lookback_days) +
                             "d. Review pod requests/limits and binpack policy.",
                         0.2 * totals.price_sum, "RIGHTSIZE"});
  }
  return out;
}

CheckResult scan_eks_orphan_pv_volumes(const Scanner& scanner) {
  const std::int64_t days = scanner.scan_policy.lookback_days;
  const std::int64_t cutoff = scanner.window_start(days);  // refuse an impossible window before any request
  CheckResult out;
  for_each_available(scanner, "DescribeVolumes", "volumeSet", [&](const pugi::xml_node& item) {
    if (!has_k8s_tag(read_tags(item))) return;
    std::string id = item.child("volumeId").text().as_string();
    const VolumeUse use = volume_use(item);
    if (use == VolumeUse::unknown) add_unjudged(out.unjudged, id, "status", "the answer gives none");
    if (use != VolumeUse::unattached) return;
    auto recent = is_after(item, "createTime", cutoff);
    if (!recent) add_unjudged(out.unjudged, id, "createTime", "not given");
    if (!recent || *recent) return;  // made within the window: its claim may still be on its way
    std::int32_t size = item.child("size").text().as_int(0);
    std::string type = item.child("volumeType") ? item.child("volumeType").text().as_string() : "standard";
    // Nothing in EC2 proves a PersistentVolume's claim gone: a StatefulSet scaled to zero leaves
    // its volumes detached and their PersistentVolumes bound.
    out.found.push_back({std::move(id), "AWS", scanner.region, std::string(kEksOrphanVolume),
                         "Unattached Kubernetes-tagged volume (" + std::to_string(size) + " GB, " + type +
                             "). Review stale PVC/PV cleanup.",
                         ebs_price_per_gb(type) * static_cast<double>(size),
                         backs_persistent_volume(item) ? "REVIEW" : "DELETE"});
  });
  return out;
}

CheckResult scan_eks_orphan_enis(const Scanner& scanner) {
  CheckResult out;
  for_each_available(scanner, "DescribeNetworkInterfaces", "networkInterfaceSet", [&](const pugi::xml_node& item) {
    std::string id = item.child("networkInterfaceId").text().as_string();
    if (id.empty()) return;
    std::string description = item.child("description").text().as_string();
    std::string lower = ascii_lower(description);
    bool described = lower.find("eks") != std::string::npos || lower.find("kubernetes") != std::string::npos ||
                     lower.find("aws-k8s") != std::string::npos;
    if (!described && !has_k8s_tag(read_tags(item))) return;
    const InterfaceUse use = interface_use(item);
    if (use == InterfaceUse::unknown)
      add_unjudged(out.unjudged, id, "status", "the answer does not say whether it is in use");
    if (use != InterfaceUse::free) return;
    out.found.push_back({std::move(id), "AWS", scanner.region, "K8s Orphan ENI (EKS)",
                         "Available network interface with Kubernetes/EKS footprint ('" + description +
                             "'). Review stale CNI attachment lifecycle.",
                         3.0, "DELETE"});
  });
  return out;
}

void drop_orphan_volumes_reported_unattached(std::vector<WastedResource>& findings, std::size_t from) {
  std::set<std::string> unattached;
  for (std::size_t i = from; i < findings.size(); ++i)
    if (findings[i].resource_type == kEbsVolume.resource_type) unattached.insert(findings[i].id);
  if (unattached.empty()) return;
  auto first = findings.begin() + static_cast<std::ptrdiff_t>(from);
  findings.erase(std::remove_if(first, findings.end(),
                                [&](const WastedResource& f) {
                                  return f.resource_type == kEksOrphanVolume && unattached.contains(f.id);
                                }),
                 findings.end());
}

CheckResult scan_eks_missing_owner_tags(const Scanner& scanner) {
  CheckResult out;
  for (const auto& node : describe_eks_nodes(scanner)) {
    bool owned = false;
    for (const auto& tag : node.tags) owned = owned || (tag.key && is_k8s_identity_tag_key(*tag.key));
    if (owned) continue;
    out.found.push_back({node.id, "AWS", scanner.region, "K8s Ownership Gap (EKS)",
                         "EKS node in cluster '" + owner_gap_cluster_name(node.tags) +
                             "' has no owner/team/cost tag. Add ownership tags to enable namespace/team chargeback.",
                         0.1 * estimate_instance_monthly_cost(node.type), "RIGHTSIZE"});
  }
  return out;
}

}  // namespace veydrin::aws
