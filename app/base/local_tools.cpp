#include "app/base/local_tools.h"

#include "core/env/environment.h"
#include "platform/tool_process.h"

namespace veydrin::base {

namespace {

process::RunTool runner_of(const LocalTools& tools) {
  return tools.run ? tools.run : platform::tool_runner(env::child_envp());
}

}  // namespace

k8s::Kubectl LocalTools::kubectl() const { return {runner_of(*this), kubectl_limit}; }

ai_runtime::GpuTools LocalTools::gpu_tools() const { return {runner_of(*this), gpu_limit}; }

}  // namespace veydrin::base
