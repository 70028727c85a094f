// NAT gateway, load balancer and log group checks of the AWS scanner.
#include <cmath>
#include <cstdint>

#include "core/json/number_format.h"
#include "core/json/value.h"
#include "core/providers/aws/scanner.h"

namespace veydrin::aws {
namespace {

constexpr double kNatGatewayMonthlyCost = 32.85;
constexpr double kIdleNatBytes = 10'000'000.0;
constexpr double kBytesPerGb = 1024.0 * 1024.0 * 1024.0;
constexpr double kLogGbMonthlyPrice = 0.03;
constexpr double kLogMinimumMonthlyCost = 0.1;
constexpr double kLargeLogGroupGb = 5.0;

struct LogGroup {
  std::string name;
  double stored_bytes = 0.0;
};

// Every log group with the bytes it stores, as CloudWatch Logs reports them.
std::vector<LogGroup> describe_log_groups(const Scanner& scanner) {
  std::vector<LogGroup> groups;
  scanner.logs.call_paged("DescribeLogGroups", json::Value::object(), "nextToken", [&](const json::Value& answer) {
    auto list = answer.find("logGroups");
    if (list == answer.end() || !list->is_array()) return;
    for (const auto& group : *list) {
      if (!group.is_object()) continue;
      auto name = group.find("logGroupName");
      if (name == group.end() || !name->is_string()) continue;
      auto stored = group.find("storedBytes");
      groups.push_back(
          {name->get<std::string>(), stored != group.end() && stored->is_number() ? stored->get<double>() : 0.0});
    }
  });
  return groups;
}

}  // namespace

CheckResult Scanner::scan_idle_nat_gateways() const {
  window_start(scan_policy.lookback_days);  // refuse an impossible window before any request
  net::QueryParams params;
  add_ec2_filter(params, 1, "state", {"available"});
  std::vector<std::string> gateways;
  ec2.call_paged("DescribeNatGateways", params, kEc2Paging, [&](const pugi::xml_node& answer) {
    for (auto item : answer.child("natGatewaySet").children("item"))
      gateways.push_back(item.child("natGatewayId").text().as_string());
  });
  CheckResult out;
  for (const auto& id : gateways) {
    auto traffic = read_metric("AWS/NATGateway", "BytesOutToDestination", "NatGatewayId", id, out.unjudged);
    if (!traffic || !(*traffic < kIdleNatBytes)) continue;  // unknown traffic never makes a gateway idle
    out.found.push_back({id, "AWS", region, "NAT Gateway",
                         "Idle Traffic (Max " + json::format_fixed(*traffic / 1'000'000.0, 2) + " MB)",
                         kNatGatewayMonthlyCost, "DELETE"});
  }
  return out;
}

std::vector<WastedResource> Scanner::scan_load_balancers() const {
  // The listing proves access; no property of a load balancer decides anything yet.
  elbv2.call("DescribeLoadBalancers");
  return {};
}

CheckResult Scanner::scan_cloudwatch_logs() const {
  const std::int64_t log_days = scan_policy.lookback_days >= 8 ? scan_policy.lookback_days : 7;
  window_start(log_days);  // refuse an impossible window before any request
  CheckResult out;
  for (const auto& group : describe_log_groups(*this)) {
    const double stored = group.stored_bytes;
    const double gb = stored / kBytesPerGb;
    auto ingest =
        read_metric_sum({"AWS/Logs", "IncomingBytes", {{"LogGroupName", group.name}}, log_days}, out.unjudged);
    if (ingest && *ingest <= 0 && stored <= 0) continue;  // nothing fed, nothing kept
    // An unknown ingest never makes a group unfed; its size alone can still make it large.
    const bool unfed = ingest && *ingest < 1.0;
    const bool large = gb >= kLargeLogGroupGb;
    std::string details;
    if (unfed)
      details = "No ingest in last " + std::to_string(log_days) + " days, stored " + json::format_fixed(gb, 2) +
                " GB." + (large ? " Consider retention/purge." : "");
    else if (large)
      details = "Large log group " + json::format_fixed(gb, 2) + " GB. Review retention policy.";
    else
      continue;
    double cost = gb * kLogGbMonthlyPrice;
    out.found.push_back({group.name, "AWS", region, "CloudWatch Log Group", std::move(details),
                         cost > kLogMinimumMonthlyCost ? cost : kLogMinimumMonthlyCost, "ARCHIVE"});
  }
  return out;
}

}  // namespace veydrin::aws
