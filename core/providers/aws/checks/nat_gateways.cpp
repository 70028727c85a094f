// NAT gateways: available gateways, older than the look-back window, that held no connection and
// carried almost nothing in any direction over it. A gateway a route table sends traffic to is
// for review: the route proves a subnet depends on it, not that anything goes through it. The
// cleanup reads the gateway and its routes again and deletes it only on the same advice.
#include <algorithm>
#include <map>

#include "core/json/number_format.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

constexpr double kNatGatewayMonthlyCost = 32.85;
constexpr double kIdleNatBytes = 10'000'000.0;
// Every byte count the gateway publishes, each read as the window's Sum ("The most useful
// statistic is Sum"): what clients send and receive, and what goes to and comes back from the
// destinations. A subnet that mostly downloads sends little, so every direction counts.
constexpr const char* kNatByteMetrics[] = {"BytesOutToDestination", "BytesInFromDestination", "BytesInFromSource",
                                           "BytesOutToSource"};

// Why a gateway's addresses or appliances keep it from being judged by its traffic, if they do.
std::string changing_or_inspected(const pugi::xml_node& gateway) {
  for (auto appliance : gateway.child("attachedApplianceSet").children("item"))
    if (std::string_view(appliance.child("attachmentState").text().as_string()) != "detached")
      return "in use: an inspection appliance is attached";
  for (auto address : gateway.child("natGatewayAddressSet").children("item")) {
    std::string_view status = address.child("status").text().as_string();
    if (status != "succeeded" && status != "failed" && !status.empty()) return "its addresses are changing";
  }
  return {};
}

// The first route table naming each gateway, from DescribeRouteTables with `params`.
std::map<std::string, std::string> routed_gateways(const Scanner& scanner, const net::QueryParams& params) {
  std::map<std::string, std::string> routes;
  scanner.ec2.list_all("DescribeRouteTables", params, kEc2Paging, "routeTableSet", "item",
                       [&](const pugi::xml_node& table) {
                         for (auto route : table.child("routeSet").children("item"))
                           if (auto gateway = net::child_text(route, "natGatewayId"); gateway && !gateway->empty())
                             routes.emplace(*gateway, table.child("routeTableId").text().as_string());
                       });
  return routes;
}

}  // namespace

Verdict judge_nat_gateway(const Scanner& scanner, const pugi::xml_node& gateway,
                          const std::map<std::string, std::string>& routes, std::vector<Unjudged>& unjudged) {
  const std::int64_t days = scanner.scan_policy.lookback_days;
  const std::string id = gateway.child("natGatewayId").text().as_string();
  auto state = given_or_unjudged(gateway.child("state").text().as_string(), unjudged, id, "state");
  if (!state) return {};
  if (*state != "available") return Verdict::none("not available: its state is " + *state);
  if (auto why = changing_or_inspected(gateway); !why.empty()) return Verdict::none(why);
  auto recent = is_after(gateway, "createTime", scanner.window_start(days));
  if (!recent) {
    add_unjudged(unjudged, id, "createTime", "not given");
    return {};
  }
  if (*recent) return Verdict::none("created within the last " + std::to_string(days) + " day(s)");

  // Any connection at all means a client uses it ("zero indicates that there are no active
  // connections"); the documented statistic is the Maximum.
  auto connections = scanner.read_metric({"AWS/NATGateway", "ActiveConnectionCount", {{"NatGatewayId", id}}, days},
                                         Statistic::maximum, unjudged);
  std::optional<double> traffic = 0.0;
  for (const char* metric : kNatByteMetrics) {
    auto bytes =
        scanner.read_metric({"AWS/NATGateway", metric, {{"NatGatewayId", id}}, days}, Statistic::sum, unjudged);
    traffic = bytes && traffic ? std::optional<double>(std::max(*traffic, *bytes)) : std::nullopt;
  }
  if (!connections || !traffic) return {};  // unknown traffic never makes a gateway idle
  if (*connections > 0.0)
    return Verdict::none("in use: " + json::format_fixed(*connections, 0) + " active connection(s)");
  if (!(*traffic < kIdleNatBytes))
    return Verdict::none("in use: " + json::format_fixed(*traffic / 1'000'000.0, 2) + " MB of traffic in " +
                         std::to_string(days) + " day(s)");
  WastedResource finding{id,
                         "AWS",
                         scanner.region,
                         std::string(kNatGateway.resource_type),
                         "Idle Traffic (Max " + json::format_fixed(*traffic / 1'000'000.0, 2) + " MB)",
                         kNatGatewayMonthlyCost,
                         "DELETE"};
  if (auto route = routes.find(id); route != routes.end()) {
    finding.action_type = "REVIEW";
    return Verdict::advise(std::move(finding), "for review: route table " + route->second + " sends traffic to it");
  }
  return Verdict::advise(std::move(finding));
}

void delete_nat_gateway(const Scanner& scanner, const std::string& nat_gateway_id) {
  scanner.ec2.call("DeleteNatGateway", {{"NatGatewayId", nat_gateway_id}});
}

CleanupResult clean_nat_gateway(const Scanner& scanner, const WastedResource& finding) {
  scanner.window_start(scanner.scan_policy.lookback_days);  // refuse an impossible window before any request
  const auto doc = describe_again(scanner.ec2, "DescribeNatGateways", {{"NatGatewayId.1", finding.id}});
  if (!doc) return {false, std::string(kNoLongerFound)};
  pugi::xml_node gateway = (*doc)->document_element().child("natGatewaySet").child("item");
  const std::string_view state = gateway.child("state").text().as_string();
  if (!gateway || state == "deleted" || state == "deleting") return {false, std::string(kNoLongerFound)};
  net::QueryParams params;
  add_ec2_filter(params, 1, "route.nat-gateway-id", {finding.id});
  const auto routes = routed_gateways(scanner, params);
  std::vector<Unjudged> unjudged;
  const Verdict verdict = judge_nat_gateway(scanner, gateway, routes, unjudged);
  return clean_on_verdict(verdict, unjudged, [&] { delete_nat_gateway(scanner, finding.id); });
}

CheckResult scan_idle_nat_gateways(const Scanner& scanner) {
  scanner.window_start(scanner.scan_policy.lookback_days);  // refuse an impossible window before any request
  net::QueryParams params;
  add_ec2_filter(params, 1, "state", {"available"});
  pugi::xml_document gateways;  // judged once the listing and the routes are read
  scanner.ec2.list_all("DescribeNatGateways", params, kEc2Paging, "natGatewaySet", "item",
                       [&](const pugi::xml_node& item) { gateways.append_copy(item); });
  CheckResult out;
  if (!gateways.first_child()) return out;
  const auto routes = routed_gateways(scanner, {});
  for (auto gateway : gateways.children()) keep_finding(out, judge_nat_gateway(scanner, gateway, routes, out.unjudged));
  return out;
}

}  // namespace veydrin::aws
