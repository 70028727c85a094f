// NAT gateways: available gateways that sent almost nothing to their destinations over the
// look-back window. The cleanup deletes one gateway.
#include "core/json/number_format.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

constexpr double kNatGatewayMonthlyCost = 32.85;
constexpr double kIdleNatBytes = 10'000'000.0;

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
  scanner.ec2.list_all(
      "DescribeNatGateways", params, kEc2Paging, "natGatewaySet", "item",
      [&](const pugi::xml_node& item) { gateways.push_back(item.child("natGatewayId").text().as_string()); });
  CheckResult out;
  for (const auto& id : gateways) {
    auto traffic = scanner.read_metric({"AWS/NATGateway", "BytesOutToDestination", {{"NatGatewayId", id}}, days},
                                       Statistic::maximum, out.unjudged);
    if (!traffic || !(*traffic < kIdleNatBytes)) continue;  // unknown traffic never makes a gateway idle
    out.found.push_back({id, "AWS", scanner.region, std::string(kNatGateway.resource_type),
                         "Idle Traffic (Max " + json::format_fixed(*traffic / 1'000'000.0, 2) + " MB)",
                         kNatGatewayMonthlyCost, "DELETE"});
  }
  return out;
}

}  // namespace veydrin::aws
