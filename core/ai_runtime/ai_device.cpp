#include "core/ai_runtime/ai_device.h"

#include <initializer_list>
#include <optional>

#include "core/json/value.h"
#include "core/k8s/quantity.h"
#include "core/text/number_text.h"
#include "core/text/utf8.h"

namespace veydrin::ai_runtime {

namespace {

constexpr std::int64_t rocm_memory_total_mib = 16384;  // rocm-smi gives only a percentage

// Splits at `separator`, keeping empty pieces.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const auto at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::optional<std::int64_t> read_i64(std::string_view text) { return text::parse_int64(text::trim(text)); }

// A rocm-smi member when it is a JSON string.
std::optional<std::string> string_member(const json::Value& device, std::string_view key) {
  auto it = device.find(key);
  if (it == device.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// "45%" and "45 %" read 45; "45% " does not (the sign is not at the end before trimming).
std::optional<double> percent_member(const json::Value& device, std::string_view key) {
  auto value = string_member(device, key);
  if (!value) return std::nullopt;
  std::string_view v = *value;
  while (v.ends_with('%')) v.remove_suffix(1);
  return text::parse_double(text::trim(v));
}

std::optional<double> number_member(const json::Value& device, std::string_view key) {
  auto value = string_member(device, key);
  if (!value) return std::nullopt;
  return text::parse_double(text::trim(*value));
}

// The first of the names rocm-smi has used for one figure that the document carries.
template <class Read>
auto first_of(const json::Value& device, std::initializer_list<std::string_view> keys, Read read)
    -> decltype(read(device, std::string_view())) {
  for (auto key : keys)
    if (device.contains(key)) return read(device, key);
  return std::nullopt;
}

}  // namespace

std::int64_t parse_i64(std::string_view text) { return read_i64(text).value_or(0); }

std::vector<AiDeviceSnapshot> parse_nvidia_smi_csv(std::string_view text) {
  std::vector<AiDeviceSnapshot> devices;
  for (auto line : split(text, '\n')) {
    line = text::trim(line);
    if (line.empty()) continue;
    auto parts = split(line, ',');
    if (parts.size() < 7) continue;
    for (auto& p : parts) p = text::trim(p);
    AiDeviceSnapshot d;
    d.device_id = parts[0];
    d.name = parts[1];
    const auto utilization = text::parse_double(parts[2]);
    const auto used = read_i64(parts[3]);
    const auto total = read_i64(parts[4]);
    const auto power = text::parse_double(parts[5]);
    const auto temperature = text::parse_double(parts[6]);
    d.utilization_gpu_pct = utilization.value_or(0);
    d.memory_used_mib = used.value_or(0);
    d.memory_total_mib = total.value_or(0);
    d.power_draw_w = power.value_or(0);
    d.temperature_c = temperature.value_or(0);
    d.known = {utilization.has_value(), used.has_value() && total.has_value(), power.has_value()};
    devices.push_back(std::move(d));
  }
  return devices;
}

std::vector<AiDeviceSnapshot> parse_rocm_smi_json(std::string_view text) {
  json::Value document;
  try {
    document = json::parse(text);
  } catch (const std::exception&) {
    return {};
  }
  if (!document.is_object()) return {};
  std::vector<AiDeviceSnapshot> devices;
  for (const auto& [key, value] : document.items()) {  // the value keeps its members in byte order
    AiDeviceSnapshot d;
    d.device_id = key;
    d.name = "AMD GPU";
    d.memory_total_mib = rocm_memory_total_mib;
    d.known = {false, false, false};
    if (value.is_object()) {
      // ROCm 6.1.2 renamed "Card series" to "Card Series" and "GPU memory use (%)" to "GPU
      // Memory Allocated (VRAM%)", and labels power by the kind the card reports: "Average" or
      // "Current Socket". Both generations are read.
      if (auto name = first_of(value, {"Card Series", "Card series"}, string_member)) d.name = *name;
      const auto utilization = percent_member(value, "GPU use (%)");
      const auto memory_pct = first_of(value, {"GPU Memory Allocated (VRAM%)", "GPU memory use (%)"}, percent_member);
      const auto temperature = number_member(value, "Temperature (Sensor edge) (C)");
      const auto power = first_of(
          value, {"Average Graphics Package Power (W)", "Current Socket Graphics Package Power (W)"}, number_member);
      d.utilization_gpu_pct = utilization.value_or(0);
      d.temperature_c = temperature.value_or(0);
      d.power_draw_w = power.value_or(0);
      d.memory_used_mib =
          k8s::round_saturating(memory_pct.value_or(0) / 100.0 * static_cast<double>(rocm_memory_total_mib));
      d.known = {utilization.has_value(), memory_pct.has_value(), power.has_value()};
    }
    devices.push_back(std::move(d));
  }
  return devices;
}

}  // namespace veydrin::ai_runtime
