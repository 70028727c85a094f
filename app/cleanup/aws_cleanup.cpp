// The "AWS" cleanup row. A finding is deleted in the account that found it: the AWS profile
// the newest completed scan attributed it to, else the default chain. The configuration is
// loaded under the AWS environment lock, so a scan that has put its own account's variables in
// force cannot lend them; the loaded configuration then carries its keys explicitly and the
// requests run after the lock is let go.
#include <mutex>
#include <stdexcept>

#include "app/accounts/proxy_environment.h"
#include "app/cleanup/provider_cleanups.h"
#include "app/jobs/scan_selection.h"
#include "core/providers/aws/scanner.h"

namespace veydrin::cleanup {
namespace {

std::optional<std::string> attributed_aws_profile(const jobs::AttributionMap& attribution,
                                                  const WastedResource& finding) {
  auto it = attribution.find(jobs::resource_attribution_key(finding));
  if (it == attribution.end()) return std::nullopt;
  std::string_view account = it->second.account_id;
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
  if (auto profile = attributed_aws_profile(context.attribution, finding)) {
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

}  // namespace

CleanupOutcome clean_aws_finding(const CleanupContext& context, const WastedResource& finding) {
  const aws::Scanner scanner = aws::Scanner::create(load_cleanup_config(context, finding), {}, {2.0, 5.0, 7});
  aws::CleanupOperation operation = aws::cleanup_operation(finding.resource_type);
  if (!operation) throw std::runtime_error("Cleanup not supported for " + finding.resource_type);
  (scanner.*operation)(finding.id);
  return CleanupOutcome::cleaned;
}

}  // namespace veydrin::cleanup
