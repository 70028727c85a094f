#include "core/ai_runtime/gpu_probe.h"

#include <stdexcept>

#include "core/text/summarize_error_text.h"
#include "core/text/utf8.h"

namespace veydrin::ai_runtime {

namespace {

using Parser = std::vector<AiDeviceSnapshot> (*)(std::string_view);

ProbeResult run_step(const GpuTools& tools, const std::string& program, const std::vector<std::string>& arguments,
                     Parser parse) {
  auto run = tools.run(program, arguments, tools.time_limit);
  using Status = process::ToolRun::Status;
  if (run.status == Status::not_started)
    throw std::runtime_error("failed to execute " + program + ": " + run.system_error);
  if (run.status == Status::timed_out) throw std::runtime_error(program + " probe timed out after 20 seconds");
  if (run.exit_code != 0) {
    throw std::runtime_error(program +
                             " probe failed: " + text::summarize_error_text(text::to_valid_utf8(run.err), 500));
  }
  auto devices = parse(text::to_valid_utf8(run.out));
  if (devices.empty()) throw std::runtime_error("no GPU devices parsed from " + program + " output");
  return {program, std::move(devices)};
}

}  // namespace

ProbeResult probe_ai_devices_via_rocm_smi(const GpuTools& tools) {
  return run_step(tools, "rocm-smi", {"--showuse", "--showmemuse", "--showtemp", "--showpower", "--json"},
                  &parse_rocm_smi_json);
}

ProbeResult probe_ai_devices(const GpuTools& tools) {
  std::string nvidia_error;
  try {
    return run_step(tools, "nvidia-smi",
                    {"--query-gpu=index,name,utilization.gpu,memory.used,memory.total,power.draw,temperature.gpu",
                     "--format=csv,noheader,nounits"},
                    &parse_nvidia_smi_csv);
  } catch (const std::runtime_error& e) {
    nvidia_error = e.what();
  }
  try {
    return probe_ai_devices_via_rocm_smi(tools);
  } catch (const std::runtime_error& e) {
    throw std::runtime_error("GPU probe failed for both nvidia-smi and rocm-smi. nvidia-smi: " + nvidia_error +
                             "; rocm-smi: " + e.what());
  }
}

}  // namespace veydrin::ai_runtime
