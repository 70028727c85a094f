#include "core/k8s/kubectl_runner.h"

#include <stdexcept>

#include "core/text/summarize_error_text.h"
#include "core/text/utf8.h"

namespace veydrin::k8s {

std::vector<std::string> kubectl_base_args(const std::filesystem::path& kubeconfig,
                                           const std::optional<std::string>& context) {
  std::vector<std::string> args{"--kubeconfig", text::to_valid_utf8(kubeconfig.native())};
  if (context && !text::is_blank(*context)) {
    args.emplace_back("--context");
    args.emplace_back(text::trim(*context));
  }
  return args;
}

std::string run_kubectl_json(const Kubectl& kubectl, const std::filesystem::path& kubeconfig,
                             const std::optional<std::string>& context, std::string_view kinds, bool all_namespaces) {
  auto args = kubectl_base_args(kubeconfig, context);
  args.emplace_back("get");
  args.emplace_back(kinds);
  if (all_namespaces) args.emplace_back("-A");
  args.emplace_back("-o");
  args.emplace_back("json");

  auto run = kubectl.run("kubectl", args, kubectl.time_limit);
  using Status = process::ToolRun::Status;
  if (run.status == Status::timed_out)
    throw std::runtime_error("kubectl get " + std::string(kinds) + " timed out after 30 seconds");
  if (run.status == Status::not_started) throw std::runtime_error("failed to execute kubectl: " + run.system_error);
  if (run.exit_code != 0) {
    throw std::runtime_error("kubectl get " + std::string(kinds) +
                             " failed: " + text::summarize_error_text(text::to_valid_utf8(run.err), 500));
  }
  if (text::is_valid_utf8(run.out)) return std::move(run.out);  // the usual case: no second copy
  return text::to_valid_utf8(run.out);
}

}  // namespace veydrin::k8s
