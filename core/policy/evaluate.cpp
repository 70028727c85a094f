#include "core/policy/evaluate.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "core/text/utf8.h"

namespace veydrin {
namespace {

bool is_one_of(const std::string& value, std::initializer_list<std::string_view> options) {
  for (auto option : options)
    if (value == option) return true;
  return false;
}

double figure(const ResourceMetric& m, const std::string& metric) {
  if (metric == "cpu") return m.cpu_utilization.value_or(0.0);
  if (metric == "network_in") return m.network_in_mb.value_or(0.0);
  if (metric == "connections") return m.connections ? static_cast<double>(*m.connections) : 0.0;
  if (metric == "status") return (m.status == "unused" || m.status == "available") ? 0.0 : 1.0;
  return 0.0;
}

bool compare(double figure, const std::string& op, double value) {
  // Comparisons with NaN are false, as every IEEE comparison is.
  if (op == ">") return figure > value;
  if (op == "<") return figure < value;
  if (op == "=") return std::fabs(figure - value) < 0.001;
  if (op == ">=") return figure >= value;
  if (op == "<=") return figure <= value;
  return false;
}

}  // namespace

bool target_matches(const std::string& target, const std::string& type) {
  if (target == "all") return true;
  if (target == text::to_lower_unicode(type)) return true;
  if (target == "disk") return is_one_of(type, {"Disk", "EBS Volume", "Persistent Disk"});
  if (target == "ec2") return is_one_of(type, {"EC2 Instance", "Virtual Machine"});
  if (target == "rds") return is_one_of(type, {"RDS Instance", "SQL Database"});
  if (target == "eip") return is_one_of(type, {"Elastic IP", "Public IP"});
  return text::equals_ignore_ascii_case(target, type);
}

bool evaluate(const ResourceMetric& metric, const std::vector<Policy>& policies) {
  for (const auto& policy : policies) {
    if (!policy.is_active || !target_matches(policy.target_type, metric.resource_type)) continue;
    bool any_mode = policy.logic == "OR";
    bool all_held = true;
    for (const auto& c : policy.conditions) {
      bool holds = compare(figure(metric, c.metric), c.operator_, c.value);
      if (any_mode && holds) return true;
      if (!any_mode && !holds) {
        all_held = false;
        break;
      }
    }
    if (!any_mode && all_held) return true;
  }
  return false;
}

}  // namespace veydrin
