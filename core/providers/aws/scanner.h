#pragma once
// The AWS scanner: for one account in one region, the service clients, the user's custom
// policies and the scan thresholds, with the one CloudWatch reader every check shares. The
// checks and cleanup operations live with their resources (checks.h). Requests run one after
// another on the caller's thread. A CloudWatch figure that cannot be read is unknown, never 0:
// it makes nothing idle, and the check returns its resource as unjudged.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/policy.h"
#include "core/model/scan_policy.h"
#include "core/model/wasted_resource.h"
#include "core/net/s3/s3_client.h"
#include "core/providers/aws/json_client.h"
#include "core/providers/aws/query_client.h"

namespace veydrin::aws {

// The CloudWatch statistics the checks ask for, by their API names.
enum class Statistic { maximum, sum };

// What a window without datapoints means. CloudWatch publishes the metrics of every running
// instance, volume, gateway and database: none at all means the figure is unknown (a resource
// launched minutes ago has none yet). Some metrics are published only when something happens
// (bytes a log group takes in), or price a finding without deciding it: there none reads 0.
enum class NoDatapoints { unjudged, zero };

// A CloudWatch metric over the last `days` days, one datapoint per `period_seconds`.
struct MetricQuery {
  std::string namespace_;
  std::string metric_name;
  std::vector<std::pair<std::string, std::string>> dimensions;  // name, value
  std::int64_t days = 0;
  std::int64_t period_seconds = 86'400;
  NoDatapoints when_empty = NoDatapoints::unjudged;
};

struct Scanner {
  QueryClient ec2;
  QueryClient elbv2;
  QueryClient cloudwatch;
  QueryClient rds;
  net::S3Client s3;
  std::string region;
  std::vector<Policy> policies;  // active custom policies; only the idle-instance check reads them
  ScanPolicy scan_policy;
  net::sign::Clock clock;  // empty: the system clock
  // CloudWatch Logs (JSON protocol): log groups and the bytes they store.
  JsonClient logs;
  // The configuration the clients were made from, for a scanner of the same account in another
  // region (buckets are listed account-wide but answer only in their own region).
  AwsConfig config;
  // Auto Scaling: the launch configurations whose images its groups launch.
  QueryClient autoscaling;

  // Every client from one configuration; `region` is the configuration's.
  static Scanner create(const AwsConfig& config, std::vector<Policy> policies, ScanPolicy scan_policy);
  // The same account, policies and thresholds in another region.
  Scanner in_region(const std::string& other_region) const;

  std::int64_t now_seconds() const;
  // now - days × 86,400 s; throws net::Error (construction) when that is out of range.
  std::int64_t window_start(std::int64_t days) const;

  // One GetMetricStatistics request over the query's window: the largest Maximum (never below
  // 0.0) or the total of the Sums of its datapoints; without a datapoint, as the query's
  // `when_empty` says. When the request fails, the window cannot be represented, a datapoint is
  // not a number or there is none to judge by, the figure is unknown: nullopt, after adding to
  // `unjudged` why, under the first dimension's value ("{value} {metric}: {why}").
  std::optional<double> read_metric(const MetricQuery& query, Statistic statistic,
                                    std::vector<Unjudged>& unjudged) const;

  // Every check with a place in the whole scan of the check table (aws_check_table.h), in that
  // order; a failed check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;
};

}  // namespace veydrin::aws
