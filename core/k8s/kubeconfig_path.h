#pragma once
// Which kubeconfig file a scan or an inspection means. The path is always handed to kubectl
// explicitly, so kubectl's own lookup (KUBECONFIG) never applies.
#include <filesystem>
#include <optional>
#include <string>

namespace veydrin::k8s {

// ~/.kube/config; the relative ".kube/config" when the home folder is unknown (empty).
std::filesystem::path default_kubeconfig_path(const std::filesystem::path& home);

// Absent or blank: the default; "~" the home folder; "~/rest" the rest under the home folder;
// anything else the trimmed text as it stands.
std::filesystem::path resolve_kubeconfig_path(const std::optional<std::string>& path,
                                              const std::filesystem::path& home);

}  // namespace veydrin::k8s
