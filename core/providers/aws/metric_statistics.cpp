// CloudWatch readings with several dimensions or another statistic than the daily Maximum.
#include <cmath>

#include "core/net/timestamp.h"
#include "core/providers/aws/scanner.h"
#include "core/text/number_text.h"

namespace veydrin::aws {

std::vector<double> Scanner::get_metric_statistics(const MetricQuery& query, const std::string& statistic) const {
  std::int64_t start = window_start(query.days);
  std::int64_t end = now_seconds();
  net::QueryParams params{{"Namespace", query.namespace_}, {"MetricName", query.metric_name}};
  for (std::size_t i = 0; i < query.dimensions.size(); ++i) {
    std::string prefix = "Dimensions.member." + std::to_string(i + 1);
    params.emplace_back(prefix + ".Name", query.dimensions[i].first);
    params.emplace_back(prefix + ".Value", query.dimensions[i].second);
  }
  params.insert(params.end(), {{"StartTime", net::format_iso8601(start)},
                               {"EndTime", net::format_iso8601(end)},
                               {"Period", "86400"},
                               {"Statistics.member.1", statistic}});
  net::XmlDoc doc = cloudwatch.call("GetMetricStatistics", params);
  std::vector<double> values;
  for (auto point : result_child(doc->document_element(), "Datapoints").children("member")) {
    auto element = point.child(statistic.c_str());
    if (!element) continue;  // a datapoint of another statistic
    auto value = text::parse_double(element.text().as_string());
    // A datapoint that is there but cannot be read leaves the metric unknown, never lower.
    if (!value) throw net::Error(net::ErrorKind::response, "CloudWatch " + statistic + " is not a number");
    if (!std::isnan(*value)) values.push_back(*value);
  }
  return values;
}

std::optional<std::vector<double>> Scanner::read_metric_statistics(const MetricQuery& query,
                                                                   const std::string& statistic,
                                                                   std::vector<Unjudged>& unjudged) const {
  try {
    return get_metric_statistics(query, statistic);
  } catch (const net::Error& e) {
    add_unjudged(unjudged, query.dimensions.empty() ? "" : query.dimensions.front().second, query.metric_name,
                 e.what());
    return std::nullopt;
  }
}

std::optional<double> Scanner::read_metric_max(const MetricQuery& query, std::vector<Unjudged>& unjudged) const {
  auto values = read_metric_statistics(query, "Maximum", unjudged);
  if (!values) return std::nullopt;
  double max = 0.0;
  for (double v : *values)
    if (v > max) max = v;
  return max;
}

std::optional<double> Scanner::read_metric_sum(const MetricQuery& query, std::vector<Unjudged>& unjudged) const {
  auto values = read_metric_statistics(query, "Sum", unjudged);
  if (!values) return std::nullopt;
  double sum = 0.0;
  for (double v : *values) sum += v;
  return sum;
}

}  // namespace veydrin::aws
