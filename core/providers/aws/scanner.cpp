#include "core/providers/aws/scanner.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "core/net/timestamp.h"

namespace veydrin::aws {

Scanner Scanner::create(const AwsConfig& config, std::vector<Policy> policies, ScanPolicy scan_policy) {
  net::S3Config s3{config.endpoint("s3"), config.region, config.credentials, config.http,
                   config.route,          config.limits, config.clock};
  return Scanner{QueryClient(config, kEc2),
                 QueryClient(config, kElbv2),
                 QueryClient(config, kCloudWatch),
                 QueryClient(config, kRds),
                 net::S3Client(std::move(s3)),
                 config.region,
                 std::move(policies),
                 scan_policy,
                 config.clock,
                 JsonClient(config, kLogs),
                 config};
}

Scanner Scanner::in_region(const std::string& other_region) const {
  AwsConfig there = config;
  there.region = other_region;
  return create(there, policies, scan_policy);
}

std::int64_t Scanner::now_seconds() const {
  auto now = clock ? clock() : std::chrono::system_clock::now();
  return std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
}

double Scanner::get_max_metric(const std::string& namespace_, const std::string& metric_name,
                               const std::string& dimension_name, const std::string& dimension_value,
                               std::int64_t days) const {
  double max = 0.0;
  for (double v :
       get_metric_statistics({namespace_, metric_name, {{dimension_name, dimension_value}}, days}, "Maximum"))
    if (v > max) max = v;
  return max;
}

std::int64_t Scanner::window_start(std::int64_t days) const {
  auto start = net::seconds_before(now_seconds(), days);
  if (!start)
    throw net::Error(net::ErrorKind::construction,
                     "a look-back window of " + std::to_string(days) + " days is out of range");
  return *start;
}

std::optional<double> Scanner::read_metric(const std::string& namespace_, const std::string& metric_name,
                                           const std::string& dimension_name, const std::string& dimension_value,
                                           std::vector<Unjudged>& unjudged) const {
  return read_metric_max({namespace_, metric_name, {{dimension_name, dimension_value}}, scan_policy.lookback_days},
                         unjudged);
}

std::vector<Ec2Instance> Scanner::describe_running_instances() const {
  net::QueryParams params;
  add_ec2_filter(params, 1, "instance-state-name", {"running"});
  std::vector<Ec2Instance> instances;
  ec2.call_paged("DescribeInstances", params, kEc2Paging, [&](const pugi::xml_node& answer) {
    for (auto reservation : answer.child("reservationSet").children("item")) {
      for (auto item : reservation.child("instancesSet").children("item")) {
        Ec2Instance instance{item.child("instanceId").text().as_string(), "unknown", std::nullopt};
        if (auto type = item.child("instanceType")) instance.type = type.text().as_string();
        for (auto tag : item.child("tagSet").children("item")) {
          if (std::string_view(tag.child("key").text().as_string()) == "Name") {
            instance.name = tag.child("value").text().as_string();
            break;
          }
        }
        instances.push_back(std::move(instance));
      }
    }
  });
  return instances;
}

double ebs_price_per_gb(std::string_view type) {
  if (type == "standard") return 0.05;
  if (type == "gp2") return 0.10;
  if (type == "gp3") return 0.08;
  if (type == "io1" || type == "io2") return 0.125;
  return 0.08;
}

double estimate_instance_monthly_cost(std::string_view type) {
  switch (type.empty() ? '\0' : type.front()) {
    case 'c':
      return 90.0;
    case 'm':
      return 70.0;
    case 'r':
      return 120.0;
    case 't':
      return 10.0;
    default:
      return 40.0;
  }
}

double estimate_oversized_current_monthly_cost(std::string_view type) {
  switch (type.empty() ? '\0' : type.front()) {
    case 'c':
      return 150.0;
    case 'm':
      return 100.0;
    case 'r':
      return 200.0;
    default:
      return 50.0;
  }
}

}  // namespace veydrin::aws
