#include "core/k8s/finding_classification.h"

#include <algorithm>
#include <initializer_list>

#include "core/text/utf8.h"

namespace veydrin::k8s {

namespace {

bool contains_any(std::string_view text, std::initializer_list<std::string_view> parts) {
  return std::any_of(parts.begin(), parts.end(), [&](auto p) { return text.find(p) != std::string_view::npos; });
}

std::string to_upper_ascii(std::string_view text) {
  std::string out(text);
  for (auto& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

bool is_k8s_finding(std::string_view resource_type) {
  return contains_any(text::to_lower_ascii(resource_type), {"k8s", "eks", "gke", "aks", "kubernetes"});
}

std::string classify_k8s_category(std::string_view resource_type) {
  const auto type = text::to_lower_ascii(resource_type);
  if (contains_any(type, {"ownership gap"})) return "ownership_gap";
  if (contains_any(type, {"orphan pv"})) return "orphan_pv";
  if (contains_any(type, {"orphan eni", "orphan ip", "network interface", "public ip"})) return "orphan_network";
  if (contains_any(type, {"nodefloor", "nodegroup", "node pool", "node baseline", "k8s node"}))
    return "node_rightsizing";
  return "other_k8s";
}

K8sActionProfile k8s_action_profile(std::string_view category, std::string_view action_type) {
  const auto action = to_upper_ascii(action_type);
  if (category == "ownership_gap")
    return {"enforce_owner_tags", 1,
            "Enforce owner/team/cost tags on K8s node pools first, then rerun allocation and rightsizing."};
  if (category == "orphan_pv" && action == "DELETE")
    return {"cleanup_orphan_pv", 2,
            "Delete orphan PV disks after a two-step validation (no attached workload, retention window approved)."};
  if (category == "orphan_network" && action == "DELETE")
    return {"cleanup_orphan_network", 3,
            "Release orphan ENIs/IPs from stale services and CNI leftovers before adjusting autoscaling policies."};
  if (category == "node_rightsizing" && action == "RIGHTSIZE")
    return {"rightsizing_node_floor", 4,
            "Lower node floor and tune requests/limits for oversized node pools with persistently low utilization."};
  if (action == "RIGHTSIZE")
    return {"rightsizing_review", 5,
            "Review rightsizing opportunities for low-efficiency K8s findings and validate with staged rollout."};
  if (action == "DELETE")
    return {"cleanup_review", 6, "Execute cleanup after ownership confirmation and change window approval."};
  return {"governance_review", 7, "Review findings and map them into tagged ownership + action queue."};
}

std::vector<WastedResource> filter_k8s_findings(std::vector<WastedResource> findings) {
  std::erase_if(findings, [](const WastedResource& f) {
    return !text::equals_ignore_ascii_case(f.provider, "kubernetes") && !is_k8s_finding(f.resource_type);
  });
  return findings;
}

}  // namespace veydrin::k8s
