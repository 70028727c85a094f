#pragma once
// Live read-only views of the local Kubernetes cluster (through kubectl) and of this machine's
// GPUs (through nvidia-smi or rocm-smi). Nothing is cached: every request starts its own
// processes. Every failure inside a handler answers 400 with the failing step's text.
#include "app/api/router.h"

namespace veydrin::api {

ApiResponse handle_api_k8s_contexts(const RouteContext& context);
ApiResponse handle_api_k8s_pods(const RouteContext& context);
ApiResponse handle_api_k8s_nodes(const RouteContext& context);
ApiResponse handle_api_k8s_workloads(const RouteContext& context);
ApiResponse handle_api_k8s_services(const RouteContext& context);
ApiResponse handle_api_k8s_persistent_volumes(const RouteContext& context);
ApiResponse handle_api_k8s_persistent_volume_claims(const RouteContext& context);
ApiResponse handle_api_k8s_gpu_summary(const RouteContext& context);

ApiResponse handle_api_ai_devices(const RouteContext& context);
ApiResponse handle_api_ai_findings(const RouteContext& context);
ApiResponse handle_api_ai_recommendations(const RouteContext& context);

}  // namespace veydrin::api
