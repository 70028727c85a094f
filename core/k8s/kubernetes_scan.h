#pragma once
// The Kubernetes check of a scan: all of the analysis' findings and what it could not judge, or
// one error text.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/k8s/kubectl_runner.h"
#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"

namespace veydrin::k8s {

// Reads the kubeconfig, chooses the active context (the findings' cluster label), lists pods,
// nodes, persistent volumes, workloads and services one call after another (kubectl gets the
// context as the user gave it) and analyses them. The first failure ends the step: throws
// std::runtime_error with its text. Nodes and volumes whose figures cannot be read are unjudged.
// `now` (Unix seconds) dates the volumes' phases; nullopt: the system clock.
CheckResult scan_kubernetes_via_kubectl(const Kubectl& kubectl, const std::filesystem::path& kubeconfig,
                                        const std::optional<std::string>& context,
                                        std::optional<std::int64_t> now = std::nullopt);

}  // namespace veydrin::k8s
