// The AWS profiles of the user's profile files, one after another: each with its own proxy, AWS
// environment and scanner, validated with one DescribeRegions call before its steps run.
#include "app/accounts/connection_failure.h"
#include "app/accounts/proxy_environment.h"
#include "app/accounts/proxy_url.h"
#include "app/base/telemetry.h"
#include "app/jobs/connectivity_failure.h"
#include "app/providers/aws.h"
#include "app/providers/provider_labels.h"
#include "app/scan/scan_phases.h"
#include "core/json/value.h"
#include "core/net/error.h"
#include "core/providers/aws/aws_config.h"
#include "core/providers/aws/checks.h"
#include "core/text/utf8.h"

namespace veydrin::scan {
namespace {

std::optional<std::string> non_blank_trimmed(std::string_view value) {
  auto trimmed = text::trim(value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// The short kind of a failed validation, as the AWS client names it.
std::string validation_failure_detail(const std::exception& error) {
  if (auto* net_error = dynamic_cast<const net::Error*>(&error)) return std::string(net_error->short_text());
  return std::string(net::short_text(net::ErrorKind::construction));
}

void scan_aws_profile(ScanState& scan, const std::string& name) {
  const std::size_t start = scan.totals.findings.size();
  const std::string account_id = std::string(jobs::aws_local_prefix) + name;
  const std::string account_label = "AWS (" + name + ")";

  auto assignment = scan.aws_proxy_assignments.find(account_id);
  auto choice = accounts::normalize_account_proxy_choice(
      assignment == scan.aws_proxy_assignments.end() ? std::nullopt : std::optional(assignment->second));
  const accounts::ProxyRoute route = accounts::resolve_proxy_runtime(scan.store, choice);
  auto proxy_guard = accounts::apply_proxy_env_with_guard(scan.environment, route.mode, route.url);
  scan.announce("Scanning AWS profile '" + name + "'...");

  auto entry = scan.aws_profile_index.find(name);
  const jobs::AwsLocalProfile* profile = entry == scan.aws_profile_index.end() ? nullptr : &entry->second;
  std::string region = non_blank_trimmed(scan.request.aws_region.value_or(""))
                           .value_or(non_blank_trimmed(profile ? profile->region : "").value_or("us-east-1"));
  auto key = non_blank_trimmed(profile ? profile->key : "");
  auto secret = non_blank_trimmed(profile ? profile->secret : "");
  const bool key_pair = key && secret;
  auto aws_guard = accounts::apply_aws_env_with_guard(scan.environment, key_pair ? std::nullopt : std::optional(name),
                                                      key, secret, region);

  const ScanPolicy policy = scan.thresholds.resolve_account_scan_policy("aws", std::nullopt);
  EnabledRules rules = scan.rules_of(account_id);
  scan.announce("AWS " + name + ": Validating credentials...");
  scan.totals.attempted += 1;

  std::optional<aws::Scanner> scanner;
  try {
    aws::AwsSettings settings;
    settings.http = net::HttpClient({scan.endpoints.extra_ca_file});
    settings.route = accounts::to_net_route(route);
    settings.endpoints = scan.endpoints.endpoints.services_of("aws");
    aws::AwsConfig config = aws::load_aws_config(std::move(settings), scan.environment);
    if (config.region.empty()) config.region = region;
    aws::QueryClient(config, aws::kEc2).call("DescribeRegions");
    scanner = aws::Scanner::create(config, scan.custom_policies, policy);
  } catch (const std::exception& e) {
    scan.totals.failed += 1;
    const std::string detail = validation_failure_detail(e);
    auto failure = jobs::classify_cloud_connectivity_failure(detail, route.mode);
    std::string message = accounts::format_connection_failure_message("AWS", failure.stage, failure.reason_code,
                                                                      route.mode, route.url, failure.hint);
    scan.credential_failures.push(account_label, message);
    scan.totals.check_failures.push_back(
        jobs::unrun_failure("aws", name, "credentials", message, jobs::refusal_status(e)));
    base::report_telemetry(scan.store, "app_scan_auth_error",
                           json::Value{{"provider", "aws"}, {"account", name}, {"error", message}});
    scan.announce("AWS " + name + ": Credential validation failed. Skipping account.");
    scan.unread_accounts.push_back(jobs::aws_scanned_name(name));
    return;
  }
  scan.totals.succeeded += 1;
  const ScanState::ReadMark checks_start = scan.read_mark();

  AccountRun run{scan, "aws", providers::provider_label("aws"), name, std::move(rules), route, true};
  run_steps(run, providers::aws_steps(), *scanner);
  aws::drop_orphan_volumes_reported_unattached(scan.totals.findings, start);
  jobs::attribute_results_for_account(scan.totals.findings, start, account_id, account_label, scan.attribution);
  scan.note_unread_since(checks_start, jobs::aws_scanned_name(name));
}

}  // namespace

void scan_aws_profiles(ScanState& scan) {
  for (const auto& name : scan.aws_profiles) scan_aws_profile(scan, name);
}

}  // namespace veydrin::scan
