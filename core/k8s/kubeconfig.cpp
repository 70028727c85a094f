#include "core/k8s/kubeconfig.h"

#include <yaml-cpp/yaml.h>

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "core/text/utf8.h"

namespace veydrin::k8s {

namespace {

class Invalid : public std::runtime_error {
 public:
  Invalid(const std::string& where, const std::string& why, const YAML::Mark& mark)
      : std::runtime_error((where.empty() ? "" : where + ": ") + why + " at line " + std::to_string(mark.line + 1) +
                           " column " + std::to_string(mark.column + 1)) {}
};

// YAML itself allows a key twice in a mapping; a kubeconfig that does is ambiguous, so it is
// refused wherever it occurs.
void refuse_repeated_keys(const YAML::Node& node, const std::string& where) {
  if (node.IsSequence()) {
    for (std::size_t i = 0; i < node.size(); ++i) refuse_repeated_keys(node[i], where + "[" + std::to_string(i) + "]");
  } else if (node.IsMap()) {
    std::set<std::string> seen;
    for (const auto& member : node) {
      const std::string key = member.first.IsScalar() ? member.first.Scalar() : std::string();
      if (member.first.IsScalar() && !seen.insert(key).second)
        throw Invalid(where, "duplicate entry with key \"" + key + "\"", member.first.Mark());
      refuse_repeated_keys(member.second, where.empty() ? key : where + "." + key);
    }
  }
}

// The member of a mapping, or an undefined node.
YAML::Node member(const YAML::Node& map, std::string_view key) {
  for (const auto& m : map) {
    if (m.first.IsScalar() && m.first.Scalar() == key) return m.second;
  }
  return YAML::Node(YAML::NodeType::Undefined);
}

std::string describe(const YAML::Node& node) {
  switch (node.Type()) {
    case YAML::NodeType::Sequence:
      return "a sequence";
    case YAML::NodeType::Map:
      return "a map";
    case YAML::NodeType::Null:
      return "unit value";
    default:
      return "a scalar";
  }
}

std::optional<std::string> optional_text(const YAML::Node& map, std::string_view key, const std::string& where) {
  const auto value = member(map, key);
  if (!value.IsDefined() || value.IsNull()) return std::nullopt;
  if (!value.IsScalar())
    throw Invalid(where + "." + std::string(key), "invalid type: " + describe(value) + ", expected a string",
                  value.Mark());
  return value.Scalar();
}

std::string required_text(const YAML::Node& map, std::string_view key, const std::string& where) {
  if (!member(map, key).IsDefined()) throw Invalid(where, "missing field `" + std::string(key) + "`", map.Mark());
  auto value = optional_text(map, key, where);
  if (!value) throw Invalid(where + "." + std::string(key), "invalid type: unit value, expected a string", map.Mark());
  return *value;
}

void expect_map(const YAML::Node& node, const std::string& where, std::string_view record) {
  if (!node.IsMap())
    throw Invalid(where, "invalid type: " + describe(node) + ", expected struct " + std::string(record), node.Mark());
}

bool has_context(const KubeconfigSummary& summary, std::string_view name) {
  for (const auto& c : summary.contexts) {
    if (c.name == name) return true;
  }
  return false;
}

const KubeconfigContextRef* find_context(const KubeconfigSummary& summary, std::string_view name) {
  for (const auto& c : summary.contexts) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace

KubeconfigSummary parse_kubeconfig_summary(std::string_view yaml) {
  try {
    const YAML::Node root = YAML::Load(std::string(yaml));
    KubeconfigSummary summary;
    if (!root.IsDefined() || root.IsNull()) return summary;  // an empty file names nothing
    refuse_repeated_keys(root, "");
    expect_map(root, "", "RawKubeconfig");
    summary.current_context = optional_text(root, "current-context", "current-context");
    const auto contexts = member(root, "contexts");
    if (!contexts.IsDefined() || contexts.IsNull()) return summary;
    if (!contexts.IsSequence())
      throw Invalid("contexts", "invalid type: " + describe(contexts) + ", expected a sequence", contexts.Mark());
    for (std::size_t i = 0; i < contexts.size(); ++i) {
      const auto entry = contexts[i];
      const std::string where = "contexts[" + std::to_string(i) + "]";
      expect_map(entry, where, "RawNamedContext");
      KubeconfigContextRef ref;
      ref.name = required_text(entry, "name", where);
      const auto context = member(entry, "context");
      if (!context.IsDefined()) throw Invalid(where, "missing field `context`", entry.Mark());
      expect_map(context, where + ".context", "RawContext");
      ref.cluster = required_text(context, "cluster", where + ".context");
      ref.user = required_text(context, "user", where + ".context");
      ref.namespace_ = optional_text(context, "namespace", where + ".context");
      summary.contexts.push_back(std::move(ref));
    }
    return summary;
  } catch (const Invalid& e) {
    throw std::runtime_error("invalid kubeconfig yaml: " + std::string(e.what()));
  } catch (const YAML::Exception& e) {
    throw std::runtime_error("invalid kubeconfig yaml: " + e.msg + " at line " + std::to_string(e.mark.line + 1) +
                             " column " + std::to_string(e.mark.column + 1));
  }
}

KubeconfigSummary load_kubeconfig_summary(const std::filesystem::path& path) {
  const auto fail = [&](const std::string& why) {
    return std::runtime_error("failed to read kubeconfig '" + text::to_valid_utf8(path.native()) + "': " + why);
  };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw fail("Is a directory (os error 21)");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw fail(std::system_category().message(errno) + " (os error " + std::to_string(errno) + ")");
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) throw fail("read failed");
  const std::string text = content.str();
  if (!text::is_valid_utf8(text)) throw fail("stream did not contain valid UTF-8");
  return parse_kubeconfig_summary(text);
}

const KubeconfigContextRef* resolve_active_context(const KubeconfigSummary& summary,
                                                   const std::optional<std::string>& requested) {
  if (requested) {
    if (const auto* c = find_context(summary, *requested)) return c;
  }
  if (summary.current_context) {
    if (const auto* c = find_context(summary, *summary.current_context)) return c;
  }
  return summary.contexts.empty() ? nullptr : &summary.contexts.front();
}

std::string resolve_active_context_source(const KubeconfigSummary& summary,
                                          const std::optional<std::string>& requested) {
  if (requested && has_context(summary, *requested)) return "preferred";
  if (summary.current_context && has_context(summary, *summary.current_context)) return "current_context";
  return summary.contexts.empty() ? "none" : "first_context";
}

std::string infer_cluster_provider(const KubeconfigContextRef* context) {
  if (!context) return "unknown";
  const auto joined = text::to_lower_ascii(context->name + " " + context->cluster + " " + context->user);
  const auto has = [&](std::string_view part) { return joined.find(part) != std::string::npos; };
  if (has("eks") || has("arn:aws:eks")) return "eks";
  if (has("gke") || has("container.googleapis.com")) return "gke";
  if (has("aks") || has("azmk8s.io")) return "aks";
  return "generic";
}

KubeconfigReadiness assess_kubeconfig_readiness(const KubeconfigSummary& summary,
                                                const std::optional<std::string>& requested) {
  const auto* active = resolve_active_context(summary, requested);
  KubeconfigReadiness readiness;
  readiness.provider_hint = infer_cluster_provider(active);
  readiness.active_context_source = resolve_active_context_source(summary, requested);
  const auto not_found = [&] { return "requested context '" + *requested + "' was not found"; };
  if (summary.contexts.empty()) {
    readiness.warnings.emplace_back("kubeconfig has no contexts");
    if (requested) readiness.warnings.push_back(not_found());
  } else if (requested && !has_context(summary, *requested)) {
    readiness.warnings.push_back(not_found());
  }
  if (!summary.current_context) {
    readiness.warnings.emplace_back("kubeconfig has no current-context");
  } else if (!has_context(summary, *summary.current_context)) {
    readiness.warnings.push_back("current-context '" + *summary.current_context + "' was not found");
  }
  readiness.status = active ? "ready" : "blocked";
  return readiness;
}

void write_sorted(json::Writer& w, const KubeconfigContextRef& context) {
  w.begin_object();
  w.key("cluster");
  w.string(context.cluster);
  w.key("name");
  w.string(context.name);
  w.key("namespace");
  if (context.namespace_) {
    w.string(*context.namespace_);
  } else {
    w.null();
  }
  w.key("user");
  w.string(context.user);
  w.end_object();
}

void write_sorted(json::Writer& w, const KubeconfigReadiness& readiness) {
  w.begin_object();
  w.key("active_context_source");
  w.string(readiness.active_context_source);
  w.key("provider_hint");
  w.string(readiness.provider_hint);
  w.key("status");
  w.string(readiness.status);
  w.key("warnings");
  w.begin_array();
  for (const auto& warning : readiness.warnings) w.string(warning);
  w.end_array();
  w.end_object();
}

}  // namespace veydrin::k8s
