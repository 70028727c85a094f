#include "core/k8s/kubeconfig_path.h"

#include "core/text/utf8.h"

namespace veydrin::k8s {

std::filesystem::path default_kubeconfig_path(const std::filesystem::path& home) {
  if (home.empty()) return std::filesystem::path(".kube") / "config";
  return home / ".kube" / "config";
}

std::filesystem::path resolve_kubeconfig_path(const std::optional<std::string>& path,
                                              const std::filesystem::path& home) {
  if (!path) return default_kubeconfig_path(home);
  std::string trimmed(text::trim(*path));
  if (trimmed.empty()) return default_kubeconfig_path(home);
  if (trimmed == "~") return home.empty() ? std::filesystem::path("~") : home;
  if (trimmed.starts_with("~/")) {
    if (home.empty()) return trimmed;
    std::string rest = trimmed.substr(2);
    return rest.empty() ? home : home / rest;
  }
  return trimmed;
}

}  // namespace veydrin::k8s
