#pragma once
// The snapshot records of a cluster as kubectl lists it, and the parsers of its `get -o json`
// List documents. Missing or odd fields take their defaults; only text that is not JSON, or JSON
// without an `items` array, fails a parser (std::runtime_error with the kind in its text).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/codec.h"

namespace veydrin::k8s {

// A pod's requests are what it holds on its node: its app containers, its sidecars (init
// containers that keep running) or its largest init step, whichever is more, and its overhead.
struct K8sPodSnapshot {
  std::string namespace_;
  std::string name;
  std::optional<std::string> node_name;
  std::string phase;
  std::int64_t requested_cpu_millicores = 0;
  std::int64_t requested_memory_mib = 0;
  bool requests_known = true;  // every request given reads as a quantity (not in the JSON form)
  bool operator==(const K8sPodSnapshot&) const = default;
};

struct K8sNodeSnapshot {
  std::string name;
  std::optional<std::string> provider_id;
  std::optional<std::string> instance_type;
  std::int64_t allocatable_cpu_millicores = 0;
  std::int64_t allocatable_memory_mib = 0;
  std::int64_t requested_cpu_millicores = 0;  // pods bound to this node that have not ended
  std::int64_t requested_memory_mib = 0;
  // Whether the allocatable CPU and memory, and the requests of every pod the node holds, read
  // as quantities (not in the JSON form): a figure that cannot be read is unknown, not 0.
  bool allocatable_known = true;
  bool requests_known = true;
  // Schedulable and Ready (not in the JSON form): a cordoned or NotReady node is between states.
  bool in_service = true;
  bool operator==(const K8sNodeSnapshot&) const = default;
};

struct K8sServiceSnapshot {
  std::string namespace_;
  std::string name;
  std::string service_type;
  std::uint64_t selector_count = 0;
  std::uint64_t load_balancer_ingress_count = 0;
  std::optional<std::string> owner_hint;
  bool operator==(const K8sServiceSnapshot&) const = default;
};

struct K8sWorkloadSnapshot {
  std::string namespace_;
  std::string name;
  std::string kind;
  std::int64_t replicas = 1;
  std::int64_t ready_replicas = 0;
  std::int64_t requested_cpu_millicores = 0;  // one replica
  std::int64_t requested_memory_mib = 0;
  std::optional<std::string> owner_hint;
  bool operator==(const K8sWorkloadSnapshot&) const = default;
};

struct K8sPersistentVolumeSnapshot {
  std::string name;
  std::int64_t capacity_gib = 0;
  std::string phase;
  std::optional<std::string> claim_namespace;
  std::optional<std::string> claim_name;
  std::optional<std::string> storage_class;
  std::optional<std::string> volume_handle;
  bool capacity_known = true;  // the capacity reads as a quantity (not in the JSON form)
  // Not in the JSON form: spec.persistentVolumeReclaimPolicy (Retain when not given), whether
  // the volume is being deleted (metadata.deletionTimestamp), and when it came into its phase
  // (status.lastPhaseTransitionTime, RFC 3339; clusters before Kubernetes 1.28 send none).
  std::optional<std::string> reclaim_policy;
  bool deleting = false;
  std::optional<std::string> last_phase_transition_time;
  bool operator==(const K8sPersistentVolumeSnapshot&) const = default;
};

struct K8sPersistentVolumeClaimSnapshot {
  std::string namespace_;
  std::string name;
  std::string phase;
  std::optional<std::string> volume_name;
  std::int64_t requested_storage_gib = 0;
  std::optional<std::string> storage_class;
  bool operator==(const K8sPersistentVolumeClaimSnapshot&) const = default;
};

// A VolumeAttachment (storage.k8s.io/v1): a CSI driver attaching a PersistentVolume to a node.
// Not in the JSON form.
struct K8sVolumeAttachmentSnapshot {
  std::string name;
  std::optional<std::string> persistent_volume_name;  // spec.source.persistentVolumeName
  std::string node_name;                              // spec.nodeName
  bool operator==(const K8sVolumeAttachmentSnapshot&) const = default;
};

std::vector<K8sPodSnapshot> parse_kubectl_pods_json(std::string_view text);
// Each node takes the summed requests of the pods bound to it that have not ended.
std::vector<K8sNodeSnapshot> parse_kubectl_nodes_json(std::string_view text, const std::vector<K8sPodSnapshot>& pods);
std::vector<K8sServiceSnapshot> parse_kubectl_services_json(std::string_view text);
std::vector<K8sWorkloadSnapshot> parse_kubectl_workloads_json(std::string_view text);
std::vector<K8sPersistentVolumeSnapshot> parse_kubectl_persistent_volumes_json(std::string_view text);
std::vector<K8sPersistentVolumeClaimSnapshot> parse_kubectl_pvcs_json(std::string_view text);
std::vector<K8sVolumeAttachmentSnapshot> parse_kubectl_volume_attachments_json(std::string_view text);

}  // namespace veydrin::k8s

namespace veydrin::json {

template <>
struct Record<k8s::K8sPodSnapshot> {
  using T = k8s::K8sPodSnapshot;
  static constexpr std::string_view name = "K8sPodSnapshot";
  static constexpr auto fields = std::tuple{
      required("namespace", &T::namespace_),
      required("name", &T::name),
      optional("node_name", &T::node_name),
      required("phase", &T::phase),
      required("requested_cpu_millicores", &T::requested_cpu_millicores),
      required("requested_memory_mib", &T::requested_memory_mib),
  };
};

template <>
struct Record<k8s::K8sNodeSnapshot> {
  using T = k8s::K8sNodeSnapshot;
  static constexpr std::string_view name = "K8sNodeSnapshot";
  static constexpr auto fields = std::tuple{
      required("name", &T::name),
      optional("provider_id", &T::provider_id),
      optional("instance_type", &T::instance_type),
      required("allocatable_cpu_millicores", &T::allocatable_cpu_millicores),
      required("allocatable_memory_mib", &T::allocatable_memory_mib),
      required("requested_cpu_millicores", &T::requested_cpu_millicores),
      required("requested_memory_mib", &T::requested_memory_mib),
  };
};

template <>
struct Record<k8s::K8sServiceSnapshot> {
  using T = k8s::K8sServiceSnapshot;
  static constexpr std::string_view name = "K8sServiceSnapshot";
  static constexpr auto fields = std::tuple{
      required("namespace", &T::namespace_),
      required("name", &T::name),
      required("service_type", &T::service_type),
      required("selector_count", &T::selector_count),
      required("load_balancer_ingress_count", &T::load_balancer_ingress_count),
      optional("owner_hint", &T::owner_hint),
  };
};

template <>
struct Record<k8s::K8sWorkloadSnapshot> {
  using T = k8s::K8sWorkloadSnapshot;
  static constexpr std::string_view name = "K8sWorkloadSnapshot";
  static constexpr auto fields = std::tuple{
      required("namespace", &T::namespace_),
      required("name", &T::name),
      required("kind", &T::kind),
      required("replicas", &T::replicas),
      required("ready_replicas", &T::ready_replicas),
      required("requested_cpu_millicores", &T::requested_cpu_millicores),
      required("requested_memory_mib", &T::requested_memory_mib),
      optional("owner_hint", &T::owner_hint),
  };
};

template <>
struct Record<k8s::K8sPersistentVolumeSnapshot> {
  using T = k8s::K8sPersistentVolumeSnapshot;
  static constexpr std::string_view name = "K8sPersistentVolumeSnapshot";
  static constexpr auto fields = std::tuple{
      required("name", &T::name),
      required("capacity_gib", &T::capacity_gib),
      required("phase", &T::phase),
      optional("claim_namespace", &T::claim_namespace),
      optional("claim_name", &T::claim_name),
      optional("storage_class", &T::storage_class),
      optional("volume_handle", &T::volume_handle),
  };
};

template <>
struct Record<k8s::K8sPersistentVolumeClaimSnapshot> {
  using T = k8s::K8sPersistentVolumeClaimSnapshot;
  static constexpr std::string_view name = "K8sPersistentVolumeClaimSnapshot";
  static constexpr auto fields = std::tuple{
      required("namespace", &T::namespace_),
      required("name", &T::name),
      required("phase", &T::phase),
      optional("volume_name", &T::volume_name),
      required("requested_storage_gib", &T::requested_storage_gib),
      optional("storage_class", &T::storage_class),
  };
};

}  // namespace veydrin::json
