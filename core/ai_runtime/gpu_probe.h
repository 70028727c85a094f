#pragma once
// Finds the GPUs of this machine: nvidia-smi first, rocm-smi only when that gives no device.
// Neither the program names nor the arguments depend on input.
#include <chrono>
#include <string>
#include <vector>

#include "core/ai_runtime/ai_device.h"
#include "core/process/tool_run.h"

namespace veydrin::ai_runtime {

struct GpuTools {
  process::RunTool run;
  std::chrono::milliseconds time_limit{20'000};  // each tool; tests shorten it
};

struct ProbeResult {
  std::string probe;                      // "nvidia-smi" or "rocm-smi"
  std::vector<AiDeviceSnapshot> devices;  // never empty
};

// Throws std::runtime_error "GPU probe failed for both nvidia-smi and rocm-smi. nvidia-smi: {};
// rocm-smi: {}" when neither tool gives a device.
ProbeResult probe_ai_devices(const GpuTools& tools);
// rocm-smi alone; throws its step error.
ProbeResult probe_ai_devices_via_rocm_smi(const GpuTools& tools);

}  // namespace veydrin::ai_runtime
