// NAT gateways: available gateways that carried almost nothing either way over the look-back
// window. The cleanup deletes one gateway.
#include <algorithm>

#include "core/json/number_format.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

constexpr double kNatGatewayMonthlyCost = 32.85;
constexpr double kIdleNatBytes = 10'000'000.0;
// The bytes a gateway sends on to the destinations, and those that come back from them: a subnet
// that mostly downloads sends little, so both directions are read.
constexpr const char* kNatTrafficMetrics[] = {"BytesOutToDestination", "BytesInFromDestination"};

// Only a gateway that is available, whose addresses are neither being assigned nor taken away,
// and that no inspection appliance is attached to (or being attached to) can be judged by its
// traffic.
bool is_settled_and_unattached(const pugi::xml_node& gateway) {
  if (std::string_view(gateway.child("state").text().as_string()) != "available") return false;
  for (auto appliance : gateway.child("attachedApplianceSet").children("item"))
    if (std::string_view(appliance.child("attachmentState").text().as_string()) != "detached") return false;
  for (auto address : gateway.child("natGatewayAddressSet").children("item")) {
    std::string_view status = address.child("status").text().as_string();
    if (status != "succeeded" && status != "failed" && !status.empty()) return false;
  }
  return true;
}

}  // namespace

void delete_nat_gateway(const Scanner& scanner, const std::string& nat_gateway_id) {
  scanner.ec2.call("DeleteNatGateway", {{"NatGatewayId", nat_gateway_id}});
}

CheckResult scan_idle_nat_gateways(const Scanner& scanner) {
  const std::int64_t days = scanner.scan_policy.lookback_days;
  scanner.window_start(days);  // refuse an impossible window before any request
  net::QueryParams params;
  add_ec2_filter(params, 1, "state", {"available"});
  std::vector<std::string> gateways;
  scanner.ec2.list_all("DescribeNatGateways", params, kEc2Paging, "natGatewaySet", "item",
                       [&](const pugi::xml_node& item) {
                         if (is_settled_and_unattached(item))
                           gateways.push_back(item.child("natGatewayId").text().as_string());
                       });
  CheckResult out;
  for (const auto& id : gateways) {
    std::optional<double> traffic = 0.0;
    for (const char* metric : kNatTrafficMetrics) {
      auto bytes = scanner.read_metric({"AWS/NATGateway", metric, {{"NatGatewayId", id}}, days}, Statistic::maximum,
                                       out.unjudged);
      traffic = bytes && traffic ? std::optional<double>(std::max(*traffic, *bytes)) : std::nullopt;
    }
    if (!traffic || !(*traffic < kIdleNatBytes)) continue;  // unknown traffic never makes a gateway idle
    out.found.push_back({id, "AWS", scanner.region, std::string(kNatGateway.resource_type),
                         "Idle Traffic (Max " + json::format_fixed(*traffic / 1'000'000.0, 2) + " MB)",
                         kNatGatewayMonthlyCost, "DELETE"});
  }
  return out;
}

}  // namespace veydrin::aws
