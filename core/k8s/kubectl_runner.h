#pragma once
// The one place that starts kubectl. The kubeconfig path is always named explicitly and travels
// as the single argument after "--kubeconfig"; every argument is its own vector element, so a
// path or context holding blanks, quotes or shell characters stays one argument.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/process/tool_run.h"

namespace veydrin::k8s {

struct Kubectl {
  process::RunTool run;
  std::chrono::milliseconds time_limit{30'000};  // each call; tests shorten it
};

// "--kubeconfig" path; then "--context" and the trimmed context when one is given and not blank.
std::vector<std::string> kubectl_base_args(const std::filesystem::path& kubeconfig,
                                           const std::optional<std::string>& context);

// The standard output of `kubectl ... get <kinds> [-A] -o json`, as valid UTF-8 (invalid bytes
// become U+FFFD). Throws std::runtime_error with the runner's text: a time-out, a start failure
// or a non-zero exit (with standard error shortened to 500 characters).
std::string run_kubectl_json(const Kubectl& kubectl, const std::filesystem::path& kubeconfig,
                             const std::optional<std::string>& context, std::string_view kinds, bool all_namespaces);

}  // namespace veydrin::k8s
