#pragma once
// How the Kubernetes and GPU-host inspections start kubectl, nvidia-smi and rocm-smi. By default
// the bare name is looked up in the start-up PATH and the child gets the start-up environment
// without credentials or password-bearing proxy URLs; tests hand in a runner over fixture
// scripts and shorter limits.
#include <chrono>

#include "core/ai_runtime/gpu_probe.h"
#include "core/k8s/kubectl_runner.h"
#include "core/process/tool_run.h"

namespace veydrin::base {

struct LocalTools {
  process::RunTool run;  // empty: the program's own
  std::chrono::milliseconds kubectl_limit{30'000};
  std::chrono::milliseconds gpu_limit{20'000};

  k8s::Kubectl kubectl() const;
  ai_runtime::GpuTools gpu_tools() const;
};

}  // namespace veydrin::base
