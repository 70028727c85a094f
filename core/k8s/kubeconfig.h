#pragma once
// What the program reads of a kubeconfig file: only its contexts and current context, never
// clusters, users or credentials. The file is read, never written.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/writer.h"

namespace veydrin::k8s {

struct KubeconfigContextRef {
  std::string name;
  std::string cluster;
  std::string user;
  std::optional<std::string> namespace_;
  bool operator==(const KubeconfigContextRef&) const = default;
};

struct KubeconfigSummary {
  std::optional<std::string> current_context;
  std::vector<KubeconfigContextRef> contexts;
};

struct KubeconfigReadiness {
  std::string status;                 // "ready" or "blocked"
  std::string provider_hint;          // "eks", "gke", "aks", "generic" or "unknown"
  std::string active_context_source;  // "preferred", "current_context", "first_context" or "none"
  std::vector<std::string> warnings;
};

// Throws std::runtime_error: "failed to read kubeconfig '{path}': {system text}", or the
// parser's error.
KubeconfigSummary load_kubeconfig_summary(const std::filesystem::path& path);
// Throws std::runtime_error "invalid kubeconfig yaml: {reason}" (malformed YAML, a missing
// required key, a key given twice in one mapping).
KubeconfigSummary parse_kubeconfig_summary(std::string_view yaml);

// The requested context when the file has it, else the current context when the file has it,
// else the first context; names compared byte for byte.
const KubeconfigContextRef* resolve_active_context(const KubeconfigSummary& summary,
                                                   const std::optional<std::string>& requested);
std::string resolve_active_context_source(const KubeconfigSummary& summary,
                                          const std::optional<std::string>& requested);
std::string infer_cluster_provider(const KubeconfigContextRef* context);
KubeconfigReadiness assess_kubeconfig_readiness(const KubeconfigSummary& summary,
                                                const std::optional<std::string>& requested);

// The JSON objects of the contexts answer, written as general values: members sorted by key.
void write_sorted(json::Writer& w, const KubeconfigContextRef& context);
void write_sorted(json::Writer& w, const KubeconfigReadiness& readiness);

}  // namespace veydrin::k8s
