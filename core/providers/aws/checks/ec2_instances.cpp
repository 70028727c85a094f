// EC2 instances: running instances idle by CPU and traffic both ways (or by the user's custom policies),
// running instances whose peak CPU suggests a smaller type, and the figures of the resource
// monitor. An idle instance that a group, a fleet or a Spot request runs is left to it; one
// launched within the look-back window is left alone; one under termination protection, in a
// Capacity Reservation or bought for a term is for review.
#include <algorithm>
#include <cmath>
#include <set>

#include "core/json/number_format.h"
#include "core/net/timestamp.h"
#include "core/policy/evaluate.h"
#include "core/providers/aws/checks.h"

namespace veydrin::aws {
namespace {

// The largest daily Maximum of one EC2 metric of an instance over the look-back window.
std::optional<double> instance_peak(const Scanner& scanner, const std::string& metric, const std::string& instance_id,
                                    std::vector<Unjudged>& unjudged) {
  return scanner.read_metric({"AWS/EC2", metric, {{"InstanceId", instance_id}}, scanner.scan_policy.lookback_days},
                             Statistic::maximum, unjudged);
}

// A tag that Auto Scaling, an EC2 Fleet, a Spot Fleet or a Kubernetes cluster puts on the
// instances it runs: the group, the fleet or the cluster replaces an instance that goes, so
// deleting one by hand frees nothing.
bool runs_it_for_a_group(std::string_view key) {
  return key == "aws:autoscaling:groupName" || key == "aws:ec2:fleet-id" || key == "aws:ec2spot:fleet-request-id" ||
         key == "eks:cluster-name" || key == "eks:nodegroup-name" || key.starts_with("kubernetes.io/cluster/");
}

// The instances every EC2 Fleet and Spot Fleet of the region runs, from their own listings.
std::set<std::string> fleet_instances(const Scanner& scanner) {
  std::set<std::string> out;
  const auto add_active = [&](const pugi::xml_node& answer) {
    for (auto item : result_child(answer, "activeInstanceSet").children("item"))
      out.insert(item.child("instanceId").text().as_string());
  };
  std::vector<std::string> fleets;
  scanner.ec2.list_all("DescribeFleets", {}, kEc2Paging, "fleetSet", "item", [&](const pugi::xml_node& fleet) {
    fleets.push_back(fleet.child("fleetId").text().as_string());
  });
  for (const auto& id : fleets)
    scanner.ec2.call_paged("DescribeFleetInstances", {{"FleetId", id}}, kEc2Paging, add_active);
  std::vector<std::string> requests;
  scanner.ec2.list_all("DescribeSpotFleetRequests", {}, kEc2Paging, "spotFleetRequestConfigSet", "item",
                       [&](const pugi::xml_node& request) {
                         requests.push_back(request.child("spotFleetRequestId").text().as_string());
                       });
  for (const auto& id : requests)
    scanner.ec2.call_paged("DescribeSpotFleetInstances", {{"SpotFleetRequestId", id}}, kEc2Paging, add_active);
  return out;
}

// "disableApiTermination": the instance cannot be terminated until that is turned off; nullopt
// when it cannot be read.
std::optional<bool> termination_protected(const Scanner& scanner, const std::string& instance_id,
                                          std::vector<Unjudged>& unjudged) {
  try {
    net::XmlDoc doc = scanner.ec2.call("DescribeInstanceAttribute",
                                       {{"InstanceId", instance_id}, {"Attribute", "disableApiTermination"}});
    auto value = net::child_text(doc->document_element().child("disableApiTermination"), "value");
    if (value == "true") return true;
    if (value == "false") return false;
    add_unjudged(unjudged, instance_id, "disableApiTermination", "not given");
  } catch (const net::Error& e) {
    add_unjudged(unjudged, instance_id, "disableApiTermination", e.what());
  }
  return std::nullopt;
}

}  // namespace

void list_instances(const Scanner& scanner, const net::QueryParams& params,
                    const std::function<void(const pugi::xml_node& instance)>& on_instance) {
  scanner.ec2.list_all("DescribeInstances", params, kEc2Paging, "reservationSet", "item",
                       [&](const pugi::xml_node& reservation) {
                         for (auto item : reservation.child("instancesSet").children("item")) on_instance(item);
                       });
}

std::vector<Ec2Instance> describe_running_instances(const Scanner& scanner) {
  net::QueryParams params;
  add_ec2_filter(params, 1, "instance-state-name", {"running"});
  std::vector<Ec2Instance> instances;
  list_instances(scanner, params, [&](const pugi::xml_node& item) {
    // The filter asks for running instances; one that is starting, stopping or ending is left alone.
    if (auto state = net::child_text(item.child("instanceState"), "name"); state && *state != "running") return;
    Ec2Instance instance{item.child("instanceId").text().as_string(), "unknown", std::nullopt,
                         std::string_view(item.child("operator").child("managed").text().as_string()) == "true"};
    if (auto type = item.child("instanceType")) instance.type = type.text().as_string();
    // A Spot request that may launch it again, or a term bought in advance.
    const std::string lifecycle = item.child("instanceLifecycle").text().as_string();
    if (lifecycle == "spot" || !std::string_view(item.child("spotInstanceRequestId").text().as_string()).empty())
      instance.managed = true;
    else if (!lifecycle.empty())
      instance.term = lifecycle;
    if (auto reservation = net::child_text(item, "capacityReservationId"); reservation && !reservation->empty())
      instance.term = "capacity reservation " + *reservation;
    instance.launched = net::child_text(item, "launchTime");
    for (auto tag : item.child("tagSet").children("item")) {
      const std::string_view key = tag.child("key").text().as_string();
      if (key == "Name" && !instance.name) instance.name = tag.child("value").text().as_string();
      if (runs_it_for_a_group(key)) instance.managed = true;
    }
    instances.push_back(std::move(instance));
  });
  return instances;
}

CheckResult scan_idle_instances(const Scanner& scanner) {
  const ScanPolicy& policy = scanner.scan_policy;
  scanner.window_start(policy.lookback_days);  // refuse an impossible window before any request
  const double cpu_limit = policy.cpu_percent;
  const double network_limit = policy.network_mb * 1024.0 * 1024.0;
  const bool policy_mode = !scanner.policies.empty();
  const std::int64_t cutoff = scanner.window_start(policy.lookback_days);
  CheckResult out;
  const auto instances = describe_running_instances(scanner);
  // The fleets are asked only when an instance is left for them to claim.
  const bool any_unmanaged = std::ranges::any_of(instances, [](const Ec2Instance& i) { return !i.managed; });
  const auto in_fleets = any_unmanaged ? fleet_instances(scanner) : std::set<std::string>{};
  for (const auto& instance : instances) {
    // Its service decides when it goes, not the account.
    if (instance.managed || in_fleets.contains(instance.id)) continue;
    auto launched = instance.launched ? net::parse_rfc3339(*instance.launched) : std::nullopt;
    if (!launched) {
      add_unjudged(out.unjudged, instance.id, "launchTime", "not given");
      continue;
    }
    if (*launched >= cutoff) continue;  // launched within the window: its figures cover part of it
    auto cpu = instance_peak(scanner, "CPUUtilization", instance.id, out.unjudged);
    auto network = instance_peak(scanner, "NetworkIn", instance.id, out.unjudged);
    if (!cpu || !network) continue;  // unknown figures never make an instance idle
    ResourceMetric sample{instance.id, "AWS", scanner.region,         "EC2 Instance", std::nullopt,
                          "running",   *cpu,  *network / 1'000'000.0, std::nullopt};
    bool idle = policy_mode ? evaluate(sample, scanner.policies) : (*cpu < cpu_limit && *network < network_limit);
    if (!idle) continue;
    // Traffic out shows use as traffic in does: an instance that only sends (a feed, a backup
    // source) is busy. Read last, as only a candidate needs it.
    auto network_out = instance_peak(scanner, "NetworkOut", instance.id, out.unjudged);
    if (!network_out) continue;
    if (!policy_mode && *network_out >= network_limit) continue;
    std::string details = std::string(policy_mode ? "Violates Custom Policy" : "Idle (Low CPU/Network)") +
                          " (CPU: " + json::format_fixed(*cpu, 1) +
                          "%, NetIn: " + json::format_fixed(*network / 1'000'000.0, 1) + "MB)";
    auto protection = termination_protected(scanner, instance.id, out.unjudged);
    if (!protection) continue;
    // Protected from termination, paid for by a reservation or a term, or (under the user's
    // policies, which judge traffic in alone) sending as much as a busy instance: for review.
    const bool review = *protection || instance.term || *network_out >= network_limit;
    out.found.push_back({instance.id, "AWS", scanner.region, "EC2 Instance", std::move(details),
                         estimate_instance_monthly_cost(instance.type), review ? "REVIEW" : "DELETE"});
  }
  return out;
}

CheckResult scan_oversized_instances(const Scanner& scanner) {
  const ScanPolicy& policy = scanner.scan_policy;
  scanner.window_start(policy.lookback_days);  // refuse an impossible window before any request
  auto instances = describe_running_instances(scanner);
  const double lower = std::isnan(policy.cpu_percent) ? 0.0 : std::max(policy.cpu_percent, 0.0);
  constexpr double upper = 20.0;
  CheckResult out;
  if (lower >= upper) return out;
  for (const auto& instance : instances) {
    const auto& type = instance.type;
    if (type.find("nano") != std::string::npos || type.find("micro") != std::string::npos ||
        type.find("small") != std::string::npos)
      continue;
    auto cpu = instance_peak(scanner, "CPUUtilization", instance.id, out.unjudged);
    if (!cpu || !(*cpu > lower && *cpu < upper)) continue;
    out.found.push_back({instance.id, "AWS", scanner.region, "Oversized EC2",
                         "Low Utilization (Max CPU: " + json::format_fixed(*cpu, 1) +
                             "%, idle threshold: " + json::format_fixed(lower, 1) + "%). Suggest Downgrade.",
                         0.5 * estimate_oversized_current_monthly_cost(type), "RIGHTSIZE"});
  }
  return out;
}

std::vector<ResourceMetric> collect_ec2_metrics(const Scanner& scanner) {
  scanner.window_start(scanner.scan_policy.lookback_days);  // refuse an impossible window before any request
  std::vector<ResourceMetric> out;
  std::vector<Unjudged> unread;  // an unread figure is simply absent from the record
  for (const auto& instance : describe_running_instances(scanner)) {
    auto cpu = instance_peak(scanner, "CPUUtilization", instance.id, unread);
    auto network = instance_peak(scanner, "NetworkIn", instance.id, unread);
    std::optional<double> network_mb;
    if (network) network_mb = *network / 1'000'000.0;
    out.push_back(
        {instance.id, "AWS", scanner.region, "EC2 Instance", instance.name, "running", cpu, network_mb, std::nullopt});
  }
  return out;
}

}  // namespace veydrin::aws
