#include "core/k8s/snapshots.h"

#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <unordered_map>

#include "core/json/value.h"
#include "core/k8s/quantity.h"
#include "core/text/utf8.h"

namespace veydrin::k8s {

namespace {

using json::Value;

// The value at a path of member names; nothing when a step meets a non-object or a missing member.
const Value* at(const Value& item, std::initializer_list<std::string_view> path) {
  const Value* v = &item;
  for (auto key : path) {
    if (!v->is_object()) return nullptr;
    auto it = v->find(key);
    if (it == v->end()) return nullptr;
    v = &*it;
  }
  return v;
}

std::optional<std::string> text_at(const Value& item, std::initializer_list<std::string_view> path) {
  const Value* v = at(item, path);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::string text_or(const Value& item, std::initializer_list<std::string_view> path, std::string_view fallback) {
  auto t = text_at(item, path);
  return t ? std::move(*t) : std::string(fallback);
}

std::optional<std::int64_t> integer_at(const Value& item, std::initializer_list<std::string_view> path) {
  const Value* v = at(item, path);
  if (!v) return std::nullopt;
  if (v->is_number_unsigned()) {
    const auto u = v->get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return std::nullopt;
}

std::optional<std::string> metadata_label(const Value& item, std::string_view key) {
  return text_at(item, {"metadata", "labels", key});
}

std::optional<std::string> metadata_owner_hint(const Value& item) {
  for (auto key : {"owner", "team", "cost-center", "app.kubernetes.io/part-of", "app.kubernetes.io/name"}) {
    if (auto label = metadata_label(item, key)) return label;
  }
  return std::nullopt;
}

// Plain 64-bit sums that wrap instead of overflowing.
std::int64_t add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

struct Requests {
  std::int64_t cpu = 0;
  std::int64_t memory = 0;
  bool known = true;  // every request given read as a quantity
};

Requests container_requests(const Value* containers) {
  Requests sum;
  if (!containers || !containers->is_array()) return sum;
  for (const auto& c : *containers) {
    if (auto cpu = text_at(c, {"resources", "requests", "cpu"})) {
      const auto millicores = read_cpu_millicores(*cpu);
      sum.cpu = add(sum.cpu, millicores.value_or(0));
      sum.known = sum.known && millicores.has_value();
    }
    if (auto mem = text_at(c, {"resources", "requests", "memory"})) {
      const auto mib = read_memory_mib(*mem);
      sum.memory = add(sum.memory, mib.value_or(0));
      sum.known = sum.known && mib.has_value();
    }
  }
  return sum;
}

// The common frame: the document's `items`, each handed to `make` in order.
template <class Record, class Make>
std::vector<Record> parse_items(std::string_view text, std::string_view kind, Make make) {
  Value document;
  try {
    document = json::parse(text);
  } catch (const std::exception& e) {
    throw std::runtime_error("invalid kubectl " + std::string(kind) + " json: " + e.what());
  }
  const Value* items = at(document, {"items"});
  if (!items || !items->is_array())
    throw std::runtime_error("kubectl " + std::string(kind) + " json missing items array");
  std::vector<Record> records;
  records.reserve(items->size());
  for (const auto& item : *items) records.push_back(make(item));
  return records;
}

}  // namespace

std::vector<K8sPodSnapshot> parse_kubectl_pods_json(std::string_view text) {
  return parse_items<K8sPodSnapshot>(text, "pods", [](const Value& item) {
    const auto requests = container_requests(at(item, {"spec", "containers"}));
    return K8sPodSnapshot{text_or(item, {"metadata", "namespace"}, "default"),
                          text_or(item, {"metadata", "name"}, "unknown"),
                          text_at(item, {"spec", "nodeName"}),
                          text_or(item, {"status", "phase"}, "Unknown"),
                          requests.cpu,
                          requests.memory,
                          requests.known};
  });
}

std::vector<K8sNodeSnapshot> parse_kubectl_nodes_json(std::string_view text, const std::vector<K8sPodSnapshot>& pods) {
  std::unordered_map<std::string, Requests> per_node;
  for (const auto& pod : pods) {
    if (!pod.node_name || !text::equals_ignore_ascii_case(pod.phase, "running")) continue;
    auto& sum = per_node[*pod.node_name];
    sum.cpu = add(sum.cpu, pod.requested_cpu_millicores);
    sum.memory = add(sum.memory, pod.requested_memory_mib);
    sum.known = sum.known && pod.requests_known;
  }
  return parse_items<K8sNodeSnapshot>(text, "nodes", [&](const Value& item) {
    K8sNodeSnapshot node;
    node.name = text_or(item, {"metadata", "name"}, "unknown");
    node.provider_id = text_at(item, {"spec", "providerID"});
    node.instance_type = metadata_label(item, "node.kubernetes.io/instance-type");
    if (!node.instance_type) node.instance_type = metadata_label(item, "beta.kubernetes.io/instance-type");
    const auto cpu = read_cpu_millicores(text_or(item, {"status", "allocatable", "cpu"}, ""));
    const auto mem = read_memory_mib(text_or(item, {"status", "allocatable", "memory"}, ""));
    node.allocatable_cpu_millicores = cpu.value_or(0);
    node.allocatable_memory_mib = mem.value_or(0);
    node.allocatable_known = cpu && mem;
    if (auto it = per_node.find(node.name); it != per_node.end()) {
      node.requested_cpu_millicores = it->second.cpu;
      node.requested_memory_mib = it->second.memory;
      node.requests_known = it->second.known;
    }
    return node;
  });
}

std::vector<K8sServiceSnapshot> parse_kubectl_services_json(std::string_view text) {
  return parse_items<K8sServiceSnapshot>(text, "services", [](const Value& item) {
    K8sServiceSnapshot service;
    service.namespace_ = text_or(item, {"metadata", "namespace"}, "default");
    service.name = text_or(item, {"metadata", "name"}, "unknown");
    service.service_type = text_or(item, {"spec", "type"}, "ClusterIP");
    if (const Value* selector = at(item, {"spec", "selector"}); selector && selector->is_object())
      service.selector_count = selector->size();
    if (const Value* ingress = at(item, {"status", "loadBalancer", "ingress"}); ingress && ingress->is_array())
      service.load_balancer_ingress_count = ingress->size();
    service.owner_hint = metadata_owner_hint(item);
    return service;
  });
}

std::vector<K8sWorkloadSnapshot> parse_kubectl_workloads_json(std::string_view text) {
  return parse_items<K8sWorkloadSnapshot>(text, "workloads", [](const Value& item) {
    K8sWorkloadSnapshot workload;
    workload.namespace_ = text_or(item, {"metadata", "namespace"}, "default");
    workload.name = text_or(item, {"metadata", "name"}, "unknown");
    workload.kind = text_or(item, {"kind"}, "Workload");
    workload.replicas = integer_at(item, {"spec", "replicas"}).value_or(1);
    workload.ready_replicas = integer_at(item, {"status", "readyReplicas"}).value_or(0);
    const auto requests = container_requests(at(item, {"spec", "template", "spec", "containers"}));
    workload.requested_cpu_millicores = requests.cpu;
    workload.requested_memory_mib = requests.memory;
    workload.owner_hint = metadata_owner_hint(item);
    return workload;
  });
}

std::vector<K8sPersistentVolumeSnapshot> parse_kubectl_persistent_volumes_json(std::string_view text) {
  return parse_items<K8sPersistentVolumeSnapshot>(text, "pv", [](const Value& item) {
    K8sPersistentVolumeSnapshot volume;
    volume.name = text_or(item, {"metadata", "name"}, "unknown");
    auto capacity = text_at(item, {"spec", "capacity", "storage"});
    if (!capacity) capacity = text_at(item, {"status", "capacity", "storage"});
    const auto gib = read_storage_gib(capacity.value_or(""));
    volume.capacity_gib = gib.value_or(0);
    volume.capacity_known = gib.has_value();
    volume.phase = text_or(item, {"status", "phase"}, "Unknown");
    volume.claim_namespace = text_at(item, {"spec", "claimRef", "namespace"});
    volume.claim_name = text_at(item, {"spec", "claimRef", "name"});
    volume.storage_class = text_at(item, {"spec", "storageClassName"});
    volume.volume_handle = text_at(item, {"spec", "csi", "volumeHandle"});
    if (!volume.volume_handle) volume.volume_handle = text_at(item, {"spec", "awsElasticBlockStore", "volumeID"});
    if (!volume.volume_handle) volume.volume_handle = text_at(item, {"spec", "gcePersistentDisk", "pdName"});
    if (!volume.volume_handle) volume.volume_handle = text_at(item, {"spec", "azureDisk", "diskName"});
    return volume;
  });
}

std::vector<K8sPersistentVolumeClaimSnapshot> parse_kubectl_pvcs_json(std::string_view text) {
  return parse_items<K8sPersistentVolumeClaimSnapshot>(text, "pvc", [](const Value& item) {
    K8sPersistentVolumeClaimSnapshot claim;
    claim.namespace_ = text_or(item, {"metadata", "namespace"}, "default");
    claim.name = text_or(item, {"metadata", "name"}, "unknown");
    claim.phase = text_or(item, {"status", "phase"}, "Unknown");
    claim.volume_name = text_at(item, {"spec", "volumeName"});
    if (auto storage = text_at(item, {"spec", "resources", "requests", "storage"}))
      claim.requested_storage_gib = parse_storage_to_gib(*storage);
    claim.storage_class = text_at(item, {"spec", "storageClassName"});
    return claim;
  });
}

}  // namespace veydrin::k8s
