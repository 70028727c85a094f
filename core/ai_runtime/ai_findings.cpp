#include "core/ai_runtime/ai_findings.h"

#include <algorithm>

#include "core/json/number_format.h"
#include "core/text/utf8.h"

namespace veydrin::ai_runtime {

namespace {

WastedResource finding(const AiDeviceSnapshot& d, std::string_view rule, std::string resource_type, std::string details,
                       double cost) {
  return WastedResource{"ai/" + d.device_id + "/" + std::string(rule),
                        "ai-runtime",
                        "local",
                        std::move(resource_type),
                        std::move(details),
                        cost,
                        "RIGHTSIZE"};
}

std::string one_decimal(double value) { return json::format_fixed(value, 1); }

}  // namespace

double ai_device_monthly_price(std::string_view name) {
  const auto lower = text::to_lower_ascii(name);
  // "a100" comes before "a10": the order is part of the table.
  static constexpr std::pair<std::string_view, double> prices[] = {{"h100", 2500}, {"a100", 1800}, {"a10", 900},
                                                                   {"a30", 900},   {"t4", 320},    {"l4", 320}};
  for (const auto& [part, price] : prices) {
    if (lower.find(part) != std::string::npos) return price;
  }
  return 600;
}

std::vector<WastedResource> analyze_ai_devices(const std::vector<AiDeviceSnapshot>& devices) {
  std::vector<WastedResource> out;
  for (const auto& d : devices) {
    const double memory_ratio =
        d.memory_total_mib >= 1
            ? std::clamp(static_cast<double>(d.memory_used_mib) / static_cast<double>(d.memory_total_mib), 0.0, 1.0)
            : 0.0;
    const double price = ai_device_monthly_price(d.name);
    const double util = d.utilization_gpu_pct;
    const std::string who = "GPU '" + d.device_id + "' (" + d.name + ")";
    if (!d.known.utilization) continue;  // every rule rests on the utilisation
    if (util < 20) {
      out.push_back(finding(d, "idle", "AI Idle GPU",
                            who + " utilization is " + one_decimal(util) + "%, below 20% threshold.", price * 0.35));
    }
    if (d.known.memory && memory_ratio > 0.75 && util < 30) {
      out.push_back(finding(d, "memory-stranded", "AI Stranded GPU Memory",
                            who + " memory usage is " + json::format_fixed(memory_ratio * 100.0, 0) +
                                "% while compute utilization is only " + one_decimal(util) + "%.",
                            price * 0.25));
    }
    if (d.known.power && util < 35 && d.power_draw_w > 220) {
      out.push_back(
          finding(d, "power-inefficient", "AI Power Inefficiency",
                  who + " draws " + one_decimal(d.power_draw_w) + "W at only " + one_decimal(util) + "% utilization.",
                  price * 0.18));
    }
  }
  return out;
}

CheckResult judge_ai_devices(const std::vector<AiDeviceSnapshot>& devices, std::string_view tool) {
  CheckResult out(analyze_ai_devices(devices));
  for (const auto& d : devices) {
    std::vector<std::string_view> unread;
    if (!d.known.utilization) {
      unread.push_back("utilization");
    } else {
      if (!d.known.memory && d.utilization_gpu_pct < 30) unread.push_back("memory");
      if (!d.known.power && d.utilization_gpu_pct < 35) unread.push_back("power");
    }
    if (unread.empty()) continue;
    std::string figures;
    for (auto figure : unread) figures += (figures.empty() ? "" : ", ") + std::string(figure);
    out.unjudged.push_back({1, std::string(tool) + " gave no reading", "GPU '" + d.device_id + "' " + figures});
  }
  return out;
}

std::vector<AiRecommendation> build_ai_recommendations(const std::vector<AiDeviceSnapshot>& devices,
                                                       const std::vector<WastedResource>& findings) {
  if (devices.empty()) {
    return {{"ai/no-devices", "No AI device detected",
             "No GPU telemetry was detected from local probe. Validate nvidia-smi availability.", 0, 0.95}};
  }
  double total = 0;
  bool any_idle = false;
  for (const auto& f : findings) {
    total += f.estimated_monthly_cost;
    any_idle = any_idle || f.resource_type == "AI Idle GPU";
  }
  std::vector<AiRecommendation> out;
  if (any_idle) {
    out.push_back({"ai/reclaim-idle-gpu", "Reclaim idle GPU windows",
                   "Idle GPU findings indicate underutilized devices. Shift batch jobs or stop idle nodes off-hours.",
                   total * 0.45, 0.82});
  }
  out.push_back({"ai/rightsize-inference", "Right-size inference or training shape",
                 "Low compute utilization with high memory/power suggests workload and GPU class mismatch.",
                 total * 0.35, 0.76});
  out.push_back({"ai/power-thermal-guardrail", "Add power/thermal guardrail for low-throughput jobs",
                 "Power-inefficient runs should be scheduled or constrained to avoid waste in low-throughput windows.",
                 total * 0.2, 0.71});
  return out;
}

}  // namespace veydrin::ai_runtime
