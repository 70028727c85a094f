#include "app/api/local_tool_routes.h"

#include <stdexcept>

#include "app/api/error_answers.h"
#include "app/api/query_reader.h"
#include "core/ai_runtime/ai_findings.h"
#include "core/ai_runtime/gpu_probe.h"
#include "core/json/value.h"
#include "core/json/writer.h"
#include "core/k8s/gpu_summary.h"
#include "core/k8s/kubeconfig.h"
#include "core/k8s/kubeconfig_path.h"
#include "core/k8s/snapshots.h"
#include "core/text/utf8.h"
#include "platform/known_folders.h"

namespace veydrin::api {

namespace {

// The query of every Kubernetes route; read before anything runs, so a repeated key is the
// reader's plain-text 400.
struct ApiKubeconfigQuery {
  std::optional<std::string> path;
  std::optional<std::string> context;

  static ApiKubeconfigQuery read(const RouteContext& route) {
    QueryReader query(route.request.query);
    return {query.text("path"), query.text("context")};
  }
};

std::filesystem::path resolved_path(const ApiKubeconfigQuery& query) {
  return k8s::resolve_kubeconfig_path(query.path, platform::known_folders().home);
}

std::string path_text(const std::filesystem::path& path) { return text::to_valid_utf8(path.native()); }

// Runs the handler's work; its failure is the 400 answer with the text unchanged.
template <class Work>
ApiResponse answer_or_400(Work&& work) {
  try {
    return json_answer(work());
  } catch (const std::exception& e) {
    return api_error(400, e.what());
  }
}

// A listing route: one kubectl call, one parser.
template <class Parse>
ApiResponse listing(const RouteContext& route, std::string_view kinds, bool all_namespaces, Parse parse) {
  const auto query = ApiKubeconfigQuery::read(route);
  return answer_or_400([&] {
    const auto text = k8s::run_kubectl_json(route.state.local_tools.kubectl(), resolved_path(query), query.context,
                                            kinds, all_namespaces);
    return json::to_json(parse(text));
  });
}

ai_runtime::ProbeResult probe(const RouteContext& route) {
  return ai_runtime::probe_ai_devices(route.state.local_tools.gpu_tools());
}

// Every object at every level with its members in key order.
template <class T>
json::Value sorted_array(const std::vector<T>& records) {
  return json::parse(json::to_json(records));
}

}  // namespace

ApiResponse handle_api_k8s_pods(const RouteContext& route) {
  return listing(route, "pods", true, [](std::string_view text) { return k8s::parse_kubectl_pods_json(text); });
}

ApiResponse handle_api_k8s_nodes(const RouteContext& route) {
  const auto query = ApiKubeconfigQuery::read(route);
  return answer_or_400([&] {
    const auto kubectl = route.state.local_tools.kubectl();
    const auto path = resolved_path(query);
    const auto pods_text = k8s::run_kubectl_json(kubectl, path, query.context, "pods", true);
    const auto nodes_text = k8s::run_kubectl_json(kubectl, path, query.context, "nodes", false);
    const auto pods = k8s::parse_kubectl_pods_json(pods_text);
    return json::to_json(k8s::parse_kubectl_nodes_json(nodes_text, pods));
  });
}

ApiResponse handle_api_k8s_workloads(const RouteContext& route) {
  return listing(route, "deployments,statefulsets,daemonsets", true,
                 [](std::string_view text) { return k8s::parse_kubectl_workloads_json(text); });
}

ApiResponse handle_api_k8s_services(const RouteContext& route) {
  return listing(route, "services", true, [](std::string_view text) { return k8s::parse_kubectl_services_json(text); });
}

ApiResponse handle_api_k8s_persistent_volumes(const RouteContext& route) {
  return listing(route, "pv", false,
                 [](std::string_view text) { return k8s::parse_kubectl_persistent_volumes_json(text); });
}

ApiResponse handle_api_k8s_persistent_volume_claims(const RouteContext& route) {
  return listing(route, "pvc", true, [](std::string_view text) { return k8s::parse_kubectl_pvcs_json(text); });
}

ApiResponse handle_api_k8s_contexts(const RouteContext& route) {
  const auto query = ApiKubeconfigQuery::read(route);
  return answer_or_400([&] {
    // This route reads the path exactly as written: no trimming, no "~" expansion.
    const std::filesystem::path path =
        query.path ? std::filesystem::path(*query.path) : k8s::default_kubeconfig_path(platform::known_folders().home);
    const auto summary = k8s::load_kubeconfig_summary(path);
    const auto* active = k8s::resolve_active_context(summary, query.context);
    const auto readiness = k8s::assess_kubeconfig_readiness(summary, query.context);
    std::string out;
    json::Writer w(out);
    w.begin_object();
    w.key("active_context");
    if (active) {
      k8s::write_sorted(w, *active);
    } else {
      w.null();
    }
    w.key("contexts");
    w.begin_array();
    for (const auto& c : summary.contexts) k8s::write_sorted(w, c);
    w.end_array();
    w.key("current_context");
    if (summary.current_context) {
      w.string(*summary.current_context);
    } else {
      w.null();
    }
    w.key("kubeconfig_path");
    w.string(path_text(path));
    w.key("readiness");
    k8s::write_sorted(w, readiness);
    w.end_object();
    return out;
  });
}

ApiResponse handle_api_k8s_gpu_summary(const RouteContext& route) {
  const auto query = ApiKubeconfigQuery::read(route);
  return answer_or_400([&] {
    const auto kubectl = route.state.local_tools.kubectl();
    const auto path = resolved_path(query);
    const auto nodes_text = k8s::run_kubectl_json(kubectl, path, query.context, "nodes", false);
    const auto pods_text = k8s::run_kubectl_json(kubectl, path, query.context, "pods", true);
    auto [rows, totals] = k8s::summarize_cluster_gpus(nodes_text, pods_text);
    return json::to_json(
        k8s::K8sGpuSummaryResponse{path_text(path), query.context, std::move(rows), std::move(totals)});
  });
}

ApiResponse handle_api_ai_devices(const RouteContext& route) {
  return answer_or_400([&] { return json::to_json(probe(route).devices); });
}

ApiResponse handle_api_ai_findings(const RouteContext& route) {
  return answer_or_400([&] { return json::to_json(ai_runtime::analyze_ai_devices(probe(route).devices)); });
}

ApiResponse handle_api_ai_recommendations(const RouteContext& route) {
  const auto include_recommendations = QueryReader(route.request.query).flag("include_recommendations").value_or(true);
  return answer_or_400([&] {
    const auto result = probe(route);
    const auto findings = ai_runtime::analyze_ai_devices(result.devices);
    const auto recommendations = include_recommendations
                                     ? ai_runtime::build_ai_recommendations(result.devices, findings)
                                     : std::vector<ai_runtime::AiRecommendation>{};
    const std::int64_t score = findings.empty()       ? 100
                               : findings.size() >= 7 ? 25
                                                      : 100 - 12 * static_cast<std::int64_t>(findings.size());
    json::Value answer = json::Value::object();
    answer["ai_utilization_score"] = json::Value{{"basis", "100 - weighted finding pressure"}, {"score", score}};
    answer["devices"] = sorted_array(result.devices);
    answer["findings"] = sorted_array(findings);
    answer["probe"] = result.probe;
    answer["recommendations"] = sorted_array(recommendations);
    return json::dump(answer);
  });
}

}  // namespace veydrin::api
