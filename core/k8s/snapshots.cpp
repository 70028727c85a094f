#include "core/k8s/snapshots.h"

#include <algorithm>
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

const Value* at_value(const Value* object, std::string_view key) { return object ? at(*object, {key}) : nullptr; }

std::optional<std::string> text_at_value(const Value* object, std::string_view key) {
  return object ? text_at(*object, {key}) : std::nullopt;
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
std::int64_t wrapping_add(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}

struct Requests {
  std::int64_t cpu = 0;
  std::int64_t memory = 0;
  bool known = true;  // every request given read as a quantity

  void add(const Requests& other) {
    cpu = wrapping_add(cpu, other.cpu);
    memory = wrapping_add(memory, other.memory);
    known = known && other.known;
  }
  // The larger of each figure.
  void raise_to(const Requests& other) {
    cpu = std::max(cpu, other.cpu);
    memory = std::max(memory, other.memory);
    known = known && other.known;
  }
};

// A resource list (a container's resources.requests, a pod's overhead).
Requests resource_list(const Value* list) {
  Requests sum;
  if (auto cpu = text_at_value(list, "cpu")) {
    const auto millicores = read_cpu_millicores(*cpu);
    sum.cpu = millicores.value_or(0);
    sum.known = millicores.has_value();
  }
  if (auto mem = text_at_value(list, "memory")) {
    const auto mib = read_memory_mib(*mem);
    sum.memory = mib.value_or(0);
    sum.known = sum.known && mib.has_value();
  }
  return sum;
}

Requests container_requests(const Value& container) { return resource_list(at(container, {"resources", "requests"})); }

// What a pod (or a pod template) holds on its node, as the scheduler counts it: the larger of
// its run (every app container beside every sidecar, an init container whose restartPolicy is
// Always) and its start (each regular init container beside the sidecars listed before it), plus
// the runtime class's spec.overhead.
Requests pod_requests(const Value* spec) {
  Requests running;
  if (const Value* containers = at_value(spec, "containers"); containers && containers->is_array())
    for (const auto& c : *containers) running.add(container_requests(c));
  Requests sidecars;
  Requests starting;
  if (const Value* inits = at_value(spec, "initContainers"); inits && inits->is_array())
    for (const auto& c : *inits) {
      const Requests own = container_requests(c);
      if (text_at(c, {"restartPolicy"}) == "Always") {
        sidecars.add(own);
        continue;
      }
      Requests step = own;
      step.add(sidecars);
      starting.raise_to(step);
    }
  running.add(sidecars);
  running.raise_to(starting);
  running.add(resource_list(at_value(spec, "overhead")));
  return running;
}

// A pod holds its requests on its node from binding until it ends: Pending once bound, Running,
// and Unknown while its node does not report. Succeeded and Failed pods hold nothing.
bool holds_requests(const K8sPodSnapshot& pod) {
  return pod.node_name && !text::equals_ignore_ascii_case(pod.phase, "succeeded") &&
         !text::equals_ignore_ascii_case(pod.phase, "failed");
}

// Whether a node takes pods and reports Ready: a cordoned node is draining, one whose Ready
// condition is False or Unknown (or missing) is not working, and neither is judged.
bool node_in_service(const Value& item) {
  if (const Value* unschedulable = at(item, {"spec", "unschedulable"});
      unschedulable && unschedulable->is_boolean() && unschedulable->get<bool>())
    return false;
  if (const Value* conditions = at(item, {"status", "conditions"}); conditions && conditions->is_array())
    for (const auto& condition : *conditions)
      if (text_at(condition, {"type"}) == "Ready") return text_at(condition, {"status"}) == "True";
  return false;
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
    const auto requests = pod_requests(at(item, {"spec"}));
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
  for (const auto& pod : pods)
    if (holds_requests(pod))
      per_node[*pod.node_name].add({pod.requested_cpu_millicores, pod.requested_memory_mib, pod.requests_known});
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
    node.in_service = node_in_service(item);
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
    const auto requests = pod_requests(at(item, {"spec", "template", "spec"}));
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
    volume.reclaim_policy = text_at(item, {"spec", "persistentVolumeReclaimPolicy"});
    volume.deleting = at(item, {"metadata", "deletionTimestamp"}) != nullptr;
    volume.last_phase_transition_time = text_at(item, {"status", "lastPhaseTransitionTime"});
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

std::vector<K8sVolumeAttachmentSnapshot> parse_kubectl_volume_attachments_json(std::string_view text) {
  return parse_items<K8sVolumeAttachmentSnapshot>(text, "volumeattachments", [](const Value& item) {
    return K8sVolumeAttachmentSnapshot{text_or(item, {"metadata", "name"}, "unknown"),
                                       text_at(item, {"spec", "source", "persistentVolumeName"}),
                                       text_or(item, {"spec", "nodeName"}, "")};
  });
}

}  // namespace veydrin::k8s
