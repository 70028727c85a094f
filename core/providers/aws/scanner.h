#pragma once
// The AWS scanner: for one account in one region, the service clients, the user's custom
// policies and the scan thresholds, with the checks that turn AWS resources into findings.
// Checks run their requests one after another on the caller's thread; a check whose listing
// fails throws net::Error and returns nothing. A CloudWatch figure that cannot be read is
// unknown, never 0: it makes nothing idle, and the check returns its resource as unjudged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/policy.h"
#include "core/model/resource_metric.h"
#include "core/model/scan_policy.h"
#include "core/model/wasted_resource.h"
#include "core/net/s3/s3_client.h"
#include "core/providers/aws/json_client.h"
#include "core/providers/aws/query_client.h"

namespace veydrin::aws {

// One running instance as DescribeInstances lists it.
struct Ec2Instance {
  std::string id;
  std::string type;                 // "unknown" when the answer gives none
  std::optional<std::string> name;  // value of the first "Name" tag
};

// A CloudWatch metric over the last `days` days (daily periods).
struct MetricQuery {
  std::string namespace_;
  std::string metric_name;
  std::vector<std::pair<std::string, std::string>> dimensions;  // name, value
  std::int64_t days = 0;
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

  // All five clients from one configuration; `region` is the configuration's.
  static Scanner create(const AwsConfig& config, std::vector<Policy> policies, ScanPolicy scan_policy);

  // The largest daily Maximum of one metric over the last `days` days; 0.0 when CloudWatch holds
  // no datapoint. Throws net::Error when the request fails, and (construction, before any
  // request) when the window cannot be represented.
  double get_max_metric(const std::string& namespace_, const std::string& metric_name,
                        const std::string& dimension_name, const std::string& dimension_value, std::int64_t days) const;

  std::vector<WastedResource> scan_ebs_volumes() const;
  std::vector<WastedResource> scan_snapshots(std::int64_t days) const;
  CheckResult scan_underutilized_ebs() const;
  CheckResult scan_idle_instances() const;
  CheckResult scan_oversized_instances() const;
  // Figures for the resource monitor: one record per running instance; a figure that could not
  // be read is absent.
  std::vector<ResourceMetric> collect_ec2_metrics() const;

  // The figure over the scanner's look-back window, or nullopt after adding to `unjudged` why it
  // could not be read ("{dimension value} {metric}: {error}").
  std::optional<double> read_metric(const std::string& namespace_, const std::string& metric_name,
                                    const std::string& dimension_name, const std::string& dimension_value,
                                    std::vector<Unjudged>& unjudged) const;
  // now - days × 86,400 s; throws net::Error (construction) when that is out of range.
  std::int64_t window_start(std::int64_t days) const;

  // Every running instance, all pages.
  std::vector<Ec2Instance> describe_running_instances() const;
  std::int64_t now_seconds() const;

  // CloudWatch Logs (JSON protocol): log groups and the bytes they store.
  JsonClient logs;
  // The configuration the clients were made from, for a scanner of the same account in another
  // region (buckets are listed account-wide but answer only in their own region).
  AwsConfig config;

  // The same account, policies and thresholds in another region.
  Scanner in_region(const std::string& other_region) const;

  CheckResult scan_idle_nat_gateways() const;
  // Lists the load balancers and reports none: a failed listing fails the check.
  std::vector<WastedResource> scan_load_balancers() const;
  // Log groups no longer fed or holding 5 GB or more; not part of `scan`.
  CheckResult scan_cloudwatch_logs() const;
  std::vector<WastedResource> scan_stopped_rds_instances() const;
  CheckResult scan_idle_rds() const;
  // Cleanup operations: each sends its delete or release request once, never retried, and
  // throws net::Error when the service refuses it.
  // Deletes one DB instance without a final snapshot.
  void terminate_rds_instance(const std::string& db_instance_identifier) const;
  void delete_volume(const std::string& volume_id) const;
  void delete_snapshot(const std::string& snapshot_id) const;
  void delete_nat_gateway(const std::string& nat_gateway_id) const;
  void deregister_image(const std::string& image_id) const;
  void delete_load_balancer(const std::string& load_balancer_arn) const;
  // Releases the first address DescribeAddresses lists for the public IP; none listed is done
  // already; one without an allocation id fails (std::runtime_error).
  void release_eip(const std::string& public_ip) const;
  std::vector<WastedResource> scan_elastic_ips() const;
  std::vector<WastedResource> scan_old_amis() const;
  // A bucket whose lifecycle, or (when that alone decides) whose contents, cannot be read is
  // unjudged, as is one whose region no endpoint can be made for.
  CheckResult scan_s3_buckets() const;
  // One bucket of this scanner's region: the empty-bucket or the lifecycle finding, or none;
  // what could not be read about it goes to `unjudged`.
  std::optional<WastedResource> judge_bucket(const std::string& name, std::vector<Unjudged>& unjudged) const;
  // Every check of full_scan_steps() in order; a failed step adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

  // EKS clusters, seen only through the EC2 instances, volumes and network interfaces they tag and
  // through CloudWatch. A node whose CPU could not be read is never idle, and a node group holding
  // such a node is not judged.
  CheckResult scan_eks_idle_nodes() const;
  CheckResult scan_eks_nodegroup_floor_risk() const;
  std::vector<WastedResource> scan_eks_orphan_pv_volumes() const;
  std::vector<WastedResource> scan_eks_orphan_enis() const;
  std::vector<WastedResource> scan_eks_missing_owner_tags() const;
  CheckResult scan_eks_requests_limits_drift_proxy() const;
  // Tag keys Kubernetes writes on the volumes it provisions and on cluster-owned resources.
  static bool is_k8s_pv_tag_key(std::string_view key);
  // Tag keys naming an owner, team, service, application or cost centre (ASCII case ignored).
  static bool is_k8s_identity_tag_key(std::string_view key);
  // Instance types of the c, m, r, x and z classes, by their first byte.
  static bool is_large_k8s_node_instance(std::string_view instance_type);

  // One GetMetricStatistics request over the last `query.days` days with any dimensions: the
  // numeric values of `statistic` ("Maximum", "Sum") of its datapoints. Throws net::Error.
  std::vector<double> get_metric_statistics(const MetricQuery& query, const std::string& statistic) const;
  // The same, or nullopt after adding to `unjudged` why it could not be read, under the first
  // dimension's value.
  std::optional<std::vector<double>> read_metric_statistics(const MetricQuery& query, const std::string& statistic,
                                                            std::vector<Unjudged>& unjudged) const;
  // The largest Maximum (0.0 without datapoints) and the sum of the Sums, each nullopt when unread.
  std::optional<double> read_metric_max(const MetricQuery& query, std::vector<Unjudged>& unjudged) const;
  std::optional<double> read_metric_sum(const MetricQuery& query, std::vector<Unjudged>& unjudged) const;
};

// The cleanup of one kind of finding ("EBS Volume", "Old AMI" ...), compared exactly; null for a
// kind the cleanup does not handle.
using CleanupOperation = void (Scanner::*)(const std::string& resource_id) const;
CleanupOperation cleanup_operation(std::string_view resource_type);

// One step of the full check sequence.
struct ScanStep {
  const char* name;
  std::function<CheckResult(const Scanner&)> run;
};
// The steps of `Scanner::scan`, in order.
const std::vector<ScanStep>& full_scan_steps();

// US dollars per GB-month of an EBS volume type.
double ebs_price_per_gb(std::string_view volume_type);
// US dollars per month of an instance type, by its first letter.
double estimate_instance_monthly_cost(std::string_view instance_type);
double estimate_oversized_current_monthly_cost(std::string_view instance_type);

}  // namespace veydrin::aws
