// Idle and oversized EC2 checks of the AWS scanner, and the EC2 figures of the resource monitor.
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/json/number_format.h"
#include "core/policy/evaluate.h"
#include "core/providers/aws/scanner.h"

namespace veydrin::aws {

CheckResult Scanner::scan_idle_instances() const {
  window_start(scan_policy.lookback_days);  // refuse an impossible window before any request
  const double cpu_limit = scan_policy.cpu_percent;
  const double network_limit = scan_policy.network_mb * 1024.0 * 1024.0;
  const bool policy_mode = !policies.empty();
  CheckResult out;
  for (const auto& instance : describe_running_instances()) {
    auto cpu = read_metric("AWS/EC2", "CPUUtilization", "InstanceId", instance.id, out.unjudged);
    auto network = read_metric("AWS/EC2", "NetworkIn", "InstanceId", instance.id, out.unjudged);
    if (!cpu || !network) continue;  // unknown figures never make an instance idle
    ResourceMetric sample{instance.id,  "AWS",     region, "EC2 Instance",
                          std::nullopt, "running", *cpu,   *network / 1'000'000.0,
                          std::nullopt};
    bool idle = policy_mode ? evaluate(sample, policies) : (*cpu < cpu_limit && *network < network_limit);
    if (!idle) continue;
    std::string details = std::string(policy_mode ? "Violates Custom Policy" : "Idle (Low CPU/Network)") +
                          " (CPU: " + json::format_fixed(*cpu, 1) +
                          "%, NetIn: " + json::format_fixed(*network / 1'000'000.0, 1) + "MB)";
    out.found.push_back({instance.id, "AWS", region, "EC2 Instance", std::move(details),
                         estimate_instance_monthly_cost(instance.type), "DELETE"});
  }
  return out;
}

CheckResult Scanner::scan_oversized_instances() const {
  window_start(scan_policy.lookback_days);  // refuse an impossible window before any request
  auto instances = describe_running_instances();
  const double lower = std::isnan(scan_policy.cpu_percent) ? 0.0 : std::max(scan_policy.cpu_percent, 0.0);
  constexpr double upper = 20.0;
  CheckResult out;
  if (lower >= upper) return out;
  for (const auto& instance : instances) {
    const auto& type = instance.type;
    if (type.find("nano") != std::string::npos || type.find("micro") != std::string::npos ||
        type.find("small") != std::string::npos)
      continue;
    auto cpu = read_metric("AWS/EC2", "CPUUtilization", "InstanceId", instance.id, out.unjudged);
    if (!cpu || !(*cpu > lower && *cpu < upper)) continue;
    out.found.push_back({instance.id, "AWS", region, "Oversized EC2",
                         "Low Utilization (Max CPU: " + json::format_fixed(*cpu, 1) +
                             "%, idle threshold: " + json::format_fixed(lower, 1) + "%). Suggest Downgrade.",
                         0.5 * estimate_oversized_current_monthly_cost(type), "RIGHTSIZE"});
  }
  return out;
}

std::vector<ResourceMetric> Scanner::collect_ec2_metrics() const {
  window_start(scan_policy.lookback_days);  // refuse an impossible window before any request
  std::vector<ResourceMetric> out;
  std::vector<Unjudged> unread;  // an unread figure is simply absent from the record
  for (const auto& instance : describe_running_instances()) {
    auto cpu = read_metric("AWS/EC2", "CPUUtilization", "InstanceId", instance.id, unread);
    auto network = read_metric("AWS/EC2", "NetworkIn", "InstanceId", instance.id, unread);
    std::optional<double> network_mb;
    if (network) network_mb = *network / 1'000'000.0;
    out.push_back(
        {instance.id, "AWS", region, "EC2 Instance", instance.name, "running", cpu, network_mb, std::nullopt});
  }
  return out;
}

}  // namespace veydrin::aws
