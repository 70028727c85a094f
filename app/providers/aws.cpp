// AWS: the steps of one AWS profile (its own scan phase, not a saved account), the connection
// test's DescribeRegions, and the "AWS" cleanup. A finding is deleted in the account that found
// it: the AWS profile it names (or, stored before findings named theirs, the one the newest
// completed scan attributed it to), else the default chain. The
// configuration is loaded under the AWS environment lock, so a scan that has put its own
// account's variables in force cannot lend them; the loaded configuration then carries its keys
// explicitly and the requests run after the lock is let go.
#include "app/providers/aws.h"

#include <mutex>
#include <stdexcept>

#include "app/accounts/proxy_environment.h"
#include "app/jobs/scan_selection.h"
#include "app/providers/provider_description.h"
#include "app/providers/wiring.h"
#include "core/providers/aws/checks.h"
#include "core/providers/aws/query_client.h"

namespace veydrin::providers {
namespace {

using enum scan::FailureReport;
using cleanup::CleanupContext;
using cleanup::CleanupOutcome;
using scan::Step;

// The first one announces nothing: the profile's "Validating credentials..." event stands for it.
constexpr Step<aws::Scanner> kAwsSteps[] = {
    {{"aws_ebs_unattached", "", record, "ebs", "ec2:DescribeVolumes"},
     [](const aws::Scanner& s) { return aws::scan_ebs_volumes(s); }},
    {{"aws_eip_unused", "AWS {}: Analyzing Elastic IPs...", record, "eip", "ec2:DescribeAddresses"},
     [](const aws::Scanner& s) { return aws::scan_elastic_ips(s); }},
    {{"aws_snapshot_old", "AWS {}: Checking Snapshots...", record, "snapshot", "ec2:DescribeSnapshots"},
     [](const aws::Scanner& s) { return aws::scan_snapshots(s, s.scan_policy.lookback_days); }},
    // Lists the load balancers and never reports one: only the listing's failure shows.
    {{"aws_elb_idle", "AWS {}: Inspecting Load Balancers...", record, "elb",
      "elasticloadbalancing:DescribeLoadBalancers"},
     [](const aws::Scanner& s) { return aws::scan_load_balancers(s); }},
    // aws_rds_idle gates both database steps: stopped here, idle below.
    {{"aws_rds_idle", "AWS {}: Finding Stopped RDS...", record, "rds_stop", "rds:DescribeDBInstances"},
     [](const aws::Scanner& s) { return aws::scan_stopped_rds_instances(s); }},
    {{"aws_ec2_idle", "AWS {}: Identifying Idle EC2...", record, "ec2_idle",
      "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return aws::scan_idle_instances(s); }},
    {{"aws_rds_idle", "AWS {}: Checking Idle RDS...", record, "rds_idle",
      "rds:DescribeDBInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return aws::scan_idle_rds(s); }},
    {{"aws_nat_idle", "AWS {}: Scanning NAT Gateways...", record, "nat", "ec2:DescribeNatGateways"},
     [](const aws::Scanner& s) { return aws::scan_idle_nat_gateways(s); }},
    {{"aws_ami_old", "AWS {}: Cleaning up AMIs...", record, "ami", "ec2:DescribeImages"},
     [](const aws::Scanner& s) { return aws::scan_old_amis(s); }},
    {{"aws_ebs_underutilized", "AWS {}: Checking Volume IOPS...", record, "ebs_low_iops",
      "ec2:DescribeVolumes+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return aws::scan_underutilized_ebs(s); }},
    {{"aws_ec2_oversized", "AWS {}: Finding Oversized EC2...", record, "ec2_oversized",
      "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return aws::scan_oversized_instances(s); }},
    {{"aws_s3_no_lifecycle", "AWS {}: Checking S3 Lifecycle...", record, "s3_lifecycle",
      "s3:ListBuckets+s3:GetBucketLifecycleConfiguration"},
     [](const aws::Scanner& s) { return aws::scan_s3_buckets(s); }},
    {{"aws_log_retention", "AWS {}: Analyzing CloudWatch Logs...", record, "cw_logs", "logs:DescribeLogGroups"},
     [](const aws::Scanner& s) { return aws::scan_cloudwatch_logs(s); }},
    {{"aws_eks_node_idle", "AWS {}: Reviewing EKS Node Baseline...", record, "eks_node",
      "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return aws::scan_eks_idle_nodes(s); }},
    {{"aws_eks_nodegroup_floor_risk", "AWS {}: Reviewing EKS NodeGroup Floor Risk...", record, "eks_nodegroup_floor",
      "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return aws::scan_eks_nodegroup_floor_risk(s); }},
    {{"aws_eks_orphan_pv", "AWS {}: Scanning EKS Orphan PV Volumes...", record, "eks_orphan_pv", "ec2:DescribeVolumes"},
     [](const aws::Scanner& s) { return aws::scan_eks_orphan_pv_volumes(s); }},
    {{"aws_eks_orphan_eni", "AWS {}: Scanning EKS Orphan ENIs...", record, "eks_orphan_eni",
      "ec2:DescribeNetworkInterfaces"},
     [](const aws::Scanner& s) { return aws::scan_eks_orphan_enis(s); }},
    {{"aws_eks_owner_gap", "AWS {}: Auditing EKS Ownership Tags...", record, "eks_owner_gap", "ec2:DescribeInstances"},
     [](const aws::Scanner& s) { return aws::scan_eks_missing_owner_tags(s); }},
    {{"aws_eks_requests_limits_drift", "AWS {}: Detecting EKS Requests/Limits Drift...", record, "eks_req_limit_drift",
      "ec2:DescribeInstances+cloudwatch:GetMetricStatistics"},
     [](const aws::Scanner& s) { return aws::scan_eks_requests_limits_drift_proxy(s); }},
};

std::optional<std::string> attributed_aws_profile(const CleanupContext& context, const WastedResource& finding) {
  const auto attributed = finding_account(context, "aws", finding);
  if (!attributed) return std::nullopt;
  std::string_view account = attributed->account_id;
  if (!account.starts_with(jobs::aws_local_prefix) || account.size() == jobs::aws_local_prefix.size())
    return std::nullopt;
  return std::string(account.substr(jobs::aws_local_prefix.size()));
}

aws::AwsConfig load_cleanup_config(const CleanupContext& context, const WastedResource& finding) {
  aws::AwsSettings settings;
  settings.region = finding.region;
  settings.endpoints = context.endpoints.endpoints.services_of("aws");
  settings.http = net::HttpClient({context.endpoints.extra_ca_file});
  aws::AwsConfig config;
  if (auto profile = attributed_aws_profile(context, finding)) {
    settings.profile = *profile;
    // The same variables a scan of this profile puts in force: its name, no loose keys.
    auto guard =
        accounts::apply_aws_env_with_guard(context.environment, profile, std::nullopt, std::nullopt, finding.region);
    config = aws::load_aws_config(std::move(settings), context.environment);
  } else {
    std::unique_lock lock(accounts::aws_env_lock());
    config = aws::load_aws_config(std::move(settings), context.environment);
  }
  config.region = finding.region;  // the finding's own region, even when it is blank
  return config;
}

// The request for the finding's kind, in the finding's region, with the AWS profile that found it.
CleanupOutcome clean_aws_finding(const CleanupContext& context, const WastedResource& finding) {
  const aws::Scanner scanner = aws::Scanner::create(load_cleanup_config(context, finding), {}, {2.0, 5.0, 7});
  aws::CleanupOperation operation = aws::cleanup_operation(finding.resource_type);
  if (!operation) throw std::runtime_error("Cleanup not supported for " + finding.resource_type);
  operation(scanner, finding.id);
  return CleanupOutcome::cleaned;
}

}  // namespace

std::span<const Step<aws::Scanner>> aws_steps() { return kAwsSteps; }

void aws_describe_regions(const accounts::ProbeContext& context) {
  aws::AwsSettings settings;
  settings.http = net::HttpClient({context.extra_ca_file});
  settings.route = context.route;
  settings.endpoints = context.endpoints.services_of("aws");
  settings.limits.connect = context.limit(settings.limits.connect);
  settings.limits.total = context.limit(settings.limits.total);
  auto config = aws::load_aws_config(std::move(settings), *context.environment);
  aws::QueryClient(config, aws::kEc2).call("DescribeRegions");
}

// AWS profiles are scanned by their own phase and tested by the connection test's AWS branch,
// both through the functions above; the description names the rules of those steps (saved
// accounts of this key are not scanned) and carries the cleanup.
ProviderDescription describe_aws() {
  return {.key = "aws",
          .label = "AWS",
          .finding_provider = "AWS",
          .scan = {.rule_ids = scan::step_rule_ids(aws_steps())},
          .cleanup = clean_aws_finding};
}

}  // namespace veydrin::providers
