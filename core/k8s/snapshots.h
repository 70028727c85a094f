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

constexpr auto json_record(json::Type<K8sPodSnapshot>) {
  using T = K8sPodSnapshot;
  return json::record("K8sPodSnapshot", std::tuple{
                                            json::required("namespace", &T::namespace_),
                                            json::required("name", &T::name),
                                            json::optional("node_name", &T::node_name),
                                            json::required("phase", &T::phase),
                                            json::required("requested_cpu_millicores", &T::requested_cpu_millicores),
                                            json::required("requested_memory_mib", &T::requested_memory_mib),
                                        });
}

constexpr auto json_record(json::Type<K8sNodeSnapshot>) {
  using T = K8sNodeSnapshot;
  return json::record("K8sNodeSnapshot",
                      std::tuple{
                          json::required("name", &T::name),
                          json::optional("provider_id", &T::provider_id),
                          json::optional("instance_type", &T::instance_type),
                          json::required("allocatable_cpu_millicores", &T::allocatable_cpu_millicores),
                          json::required("allocatable_memory_mib", &T::allocatable_memory_mib),
                          json::required("requested_cpu_millicores", &T::requested_cpu_millicores),
                          json::required("requested_memory_mib", &T::requested_memory_mib),
                      });
}

constexpr auto json_record(json::Type<K8sServiceSnapshot>) {
  using T = K8sServiceSnapshot;
  return json::record("K8sServiceSnapshot",
                      std::tuple{
                          json::required("namespace", &T::namespace_),
                          json::required("name", &T::name),
                          json::required("service_type", &T::service_type),
                          json::required("selector_count", &T::selector_count),
                          json::required("load_balancer_ingress_count", &T::load_balancer_ingress_count),
                          json::optional("owner_hint", &T::owner_hint),
                      });
}

constexpr auto json_record(json::Type<K8sWorkloadSnapshot>) {
  using T = K8sWorkloadSnapshot;
  return json::record("K8sWorkloadSnapshot",
                      std::tuple{
                          json::required("namespace", &T::namespace_),
                          json::required("name", &T::name),
                          json::required("kind", &T::kind),
                          json::required("replicas", &T::replicas),
                          json::required("ready_replicas", &T::ready_replicas),
                          json::required("requested_cpu_millicores", &T::requested_cpu_millicores),
                          json::required("requested_memory_mib", &T::requested_memory_mib),
                          json::optional("owner_hint", &T::owner_hint),
                      });
}

constexpr auto json_record(json::Type<K8sPersistentVolumeSnapshot>) {
  using T = K8sPersistentVolumeSnapshot;
  return json::record("K8sPersistentVolumeSnapshot", std::tuple{
                                                         json::required("name", &T::name),
                                                         json::required("capacity_gib", &T::capacity_gib),
                                                         json::required("phase", &T::phase),
                                                         json::optional("claim_namespace", &T::claim_namespace),
                                                         json::optional("claim_name", &T::claim_name),
                                                         json::optional("storage_class", &T::storage_class),
                                                         json::optional("volume_handle", &T::volume_handle),
                                                     });
}

constexpr auto json_record(json::Type<K8sPersistentVolumeClaimSnapshot>) {
  using T = K8sPersistentVolumeClaimSnapshot;
  return json::record("K8sPersistentVolumeClaimSnapshot",
                      std::tuple{
                          json::required("namespace", &T::namespace_),
                          json::required("name", &T::name),
                          json::required("phase", &T::phase),
                          json::optional("volume_name", &T::volume_name),
                          json::required("requested_storage_gib", &T::requested_storage_gib),
                          json::optional("storage_class", &T::storage_class),
                      });
}

}  // namespace veydrin::k8s
