#pragma once
// The telemetry of one GPU of this machine as nvidia-smi or rocm-smi report it. A figure the
// tool did not give stays 0 in the record and its JSON form, and is marked unknown beside it so
// that no finding rests on it.
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record_macro.h"

namespace veydrin::ai_runtime {

struct AiDeviceSnapshot {
  std::string device_id;  // nvidia-smi's index column, or rocm-smi's card key
  std::string name;
  double utilization_gpu_pct = 0;
  std::int64_t memory_used_mib = 0;
  std::int64_t memory_total_mib = 0;
  double power_draw_w = 0;
  double temperature_c = 0;

  // Which figures the tool gave (not part of the JSON form).
  struct Known {
    bool utilization = true;
    bool memory = true;  // used and total
    bool power = true;
    bool operator==(const Known&) const = default;
  } known;

  bool operator==(const AiDeviceSnapshot&) const = default;
};

// Lines of `--format=csv,noheader,nounits`; a line with fewer than seven fields is skipped.
std::vector<AiDeviceSnapshot> parse_nvidia_smi_csv(std::string_view text);
// The cards of `rocm-smi --json`, in byte order of their keys; anything unreadable gives none.
std::vector<AiDeviceSnapshot> parse_rocm_smi_json(std::string_view text);
// An optional sign and decimal digits within 64 bits, blanks around allowed; else 0.
std::int64_t parse_i64(std::string_view text);

VEYDRIN_JSON_RECORD(AiDeviceSnapshot, required("device_id", &T::device_id), required("name", &T::name),
                    required("utilization_gpu_pct", &T::utilization_gpu_pct),
                    required("memory_used_mib", &T::memory_used_mib),
                    required("memory_total_mib", &T::memory_total_mib), required("power_draw_w", &T::power_draw_w),
                    required("temperature_c", &T::temperature_c))

}  // namespace veydrin::ai_runtime
