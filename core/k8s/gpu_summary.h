#pragma once
// GPUs per node of a cluster: what each node offers ("nvidia.com/gpu" plus "amd.com/gpu") and
// what the containers of its pods request and name as limits, with a total row.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record_macro.h"

namespace veydrin::k8s {

struct K8sGpuNodeRow {
  std::string node;
  double allocatable_gpus = 0;
  double requested_gpus = 0;
  double limits_gpus = 0;
  double request_ratio_pct = 0;  // requested over allocatable in percent, 0 to 999
};

struct K8sGpuSummaryResponse {
  std::string kubeconfig_path;
  std::optional<std::string> context;  // as the caller wrote it
  std::vector<K8sGpuNodeRow> nodes;    // sorted by node name, byte order
  K8sGpuNodeRow totals;                // node "TOTAL"
};

// The GPU count of one quantity text: "2", "500m"; anything else (a JSON number, "1k") is 0.
double gpu_quantity(std::string_view quantity);

// Rows from the raw `get nodes` and `get pods -A` listings. Throws std::runtime_error
// "invalid nodes json: {}" or "invalid pods json: {}"; any other oddity counts as 0.
std::pair<std::vector<K8sGpuNodeRow>, K8sGpuNodeRow> summarize_cluster_gpus(std::string_view nodes_json,
                                                                            std::string_view pods_json);

VEYDRIN_JSON_RECORD(K8sGpuNodeRow, required("node", &T::node), required("allocatable_gpus", &T::allocatable_gpus),
                    required("requested_gpus", &T::requested_gpus), required("limits_gpus", &T::limits_gpus),
                    required("request_ratio_pct", &T::request_ratio_pct))
VEYDRIN_JSON_RECORD(K8sGpuSummaryResponse, required("kubeconfig_path", &T::kubeconfig_path),
                    optional("context", &T::context), required("nodes", &T::nodes), required("totals", &T::totals))

}  // namespace veydrin::k8s
