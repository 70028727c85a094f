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
#include "core/providers/aws/aws_check_table.h"
#include "core/providers/aws/query_client.h"

namespace veydrin::providers {
namespace {

using cleanup::CleanupContext;
using scan::Step;

// The steps, in their order, from the check table beside the scanner.
constexpr auto kAwsSteps = scan::steps_of<aws::kChecks>();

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

// The operation the check rows name for the finding's kind, in the finding's region, with the
// AWS profile that found it.
std::optional<CleanupResult> clean_aws_finding(const CleanupContext& context, const WastedResource& finding) {
  const aws::Scanner scanner = aws::Scanner::create(load_cleanup_config(context, finding), {}, {2.0, 5.0, 7});
  const auto* operation = cleanup_operation_of(aws::kChecks, finding.resource_type);
  if (!operation) throw std::runtime_error("Cleanup not supported for " + finding.resource_type);
  return operation->clean(scanner, finding);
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
          .cleanup = clean_aws_finding,
          .cleanup_kinds = {cleanup_kinds_of(aws::kChecks)}};
}

}  // namespace veydrin::providers
