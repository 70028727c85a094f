#include "core/k8s/kubernetes_scan.h"

#include <chrono>
#include <stdexcept>

#include "core/k8s/kubeconfig.h"
#include "core/k8s/snapshots.h"
#include "core/k8s/waste_analysis.h"

namespace veydrin::k8s {

CheckResult scan_kubernetes_via_kubectl(const Kubectl& kubectl, const std::filesystem::path& kubeconfig,
                                        const std::optional<std::string>& context, std::optional<std::int64_t> now) {
  const auto summary = load_kubeconfig_summary(kubeconfig);
  const auto* active = resolve_active_context(summary, context);
  if (!active) throw std::runtime_error("kubeconfig has no usable context");
  const std::string cluster = active->name;

  const auto pods_text = run_kubectl_json(kubectl, kubeconfig, context, "pods", true);
  const auto nodes_text = run_kubectl_json(kubectl, kubeconfig, context, "nodes", false);
  const auto volumes_text = run_kubectl_json(kubectl, kubeconfig, context, "pv", false);
  const auto workloads_text =
      run_kubectl_json(kubectl, kubeconfig, context, "deployments,statefulsets,daemonsets", true);
  const auto services_text = run_kubectl_json(kubectl, kubeconfig, context, "services", true);

  const auto pods = parse_kubectl_pods_json(pods_text);
  const auto nodes = parse_kubectl_nodes_json(nodes_text, pods);
  const auto volumes = parse_kubectl_persistent_volumes_json(volumes_text);
  const auto workloads = parse_kubectl_workloads_json(workloads_text);
  const auto services = parse_kubectl_services_json(services_text);
  const std::int64_t at =
      now ? *now
          : std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
  // A volume nothing in it shows used may still be claimed or attached: those are read only then.
  const auto read_volume_users = [&] {
    try {
      const auto claims = parse_kubectl_pvcs_json(run_kubectl_json(kubectl, kubeconfig, context, "pvc", true));
      const auto attachments = parse_kubectl_volume_attachments_json(
          run_kubectl_json(kubectl, kubeconfig, context, "volumeattachments", false));
      return volume_users(volumes, claims, attachments);
    } catch (const std::runtime_error& e) {
      return K8sVolumeUsers{{}, e.what()};
    }
  };
  return judge_k8s_snapshot(cluster, nodes, volumes, workloads, services, at, read_volume_users);
}

}  // namespace veydrin::k8s
