#include "core/providers/aws/scanner.h"

#include <chrono>
#include <cmath>

#include "core/net/timestamp.h"
#include "core/text/number_text.h"

namespace veydrin::aws {
namespace {

const char* statistic_name(Statistic statistic) { return statistic == Statistic::maximum ? "Maximum" : "Sum"; }

}  // namespace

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
                 config,
                 QueryClient(config, kAutoScaling)};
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

std::int64_t Scanner::window_start(std::int64_t days) const {
  auto start = net::seconds_before(now_seconds(), days);
  if (!start)
    throw net::Error(net::ErrorKind::construction,
                     "a look-back window of " + std::to_string(days) + " days is out of range");
  return *start;
}

std::optional<double> Scanner::read_metric(const MetricQuery& query, Statistic statistic,
                                           std::vector<Unjudged>& unjudged) const {
  const std::string name = statistic_name(statistic);
  const auto unknown = [&](std::string why) {
    add_unjudged(unjudged, query.dimensions.empty() ? "" : query.dimensions.front().second, query.metric_name,
                 std::move(why));
    return std::nullopt;
  };
  std::optional<double> figure;
  try {
    const std::int64_t start = window_start(query.days);
    const std::int64_t end = now_seconds();
    net::QueryParams params{{"Namespace", query.namespace_}, {"MetricName", query.metric_name}};
    for (std::size_t i = 0; i < query.dimensions.size(); ++i) {
      std::string prefix = "Dimensions.member." + std::to_string(i + 1);
      params.emplace_back(prefix + ".Name", query.dimensions[i].first);
      params.emplace_back(prefix + ".Value", query.dimensions[i].second);
    }
    params.insert(params.end(), {{"StartTime", net::format_iso8601(start)},
                                 {"EndTime", net::format_iso8601(end)},
                                 {"Period", std::to_string(query.period_seconds)},
                                 {"Statistics.member.1", name}});
    net::XmlDoc doc = cloudwatch.call("GetMetricStatistics", params);
    for (auto point : result_child(doc->document_element(), "Datapoints").children("member")) {
      auto element = point.child(name.c_str());
      if (!element) continue;  // a datapoint of another statistic
      auto value = text::parse_double(element.text().as_string());
      // A datapoint that is there but cannot be read leaves the metric unknown, never lower.
      if (!value) throw net::Error(net::ErrorKind::response, "CloudWatch " + name + " is not a number");
      if (std::isnan(*value)) continue;
      const double sofar = figure.value_or(0.0);
      figure = statistic == Statistic::maximum ? std::max(sofar, *value) : sofar + *value;
    }
  } catch (const net::Error& e) {
    return unknown(e.what());
  }
  if (figure) return figure;
  if (query.when_empty == NoDatapoints::zero) return 0.0;
  return unknown("no datapoint in the last " + std::to_string(query.days) + " day(s)");
}

}  // namespace veydrin::aws
