#include "app/monitor/collect_metrics.h"

#include <algorithm>
#include <iostream>

#include "app/accounts/aws_profile_files.h"
#include "app/accounts/connection_check.h"
#include "app/accounts/proxy_environment.h"
#include "app/accounts/proxy_route.h"
#include "app/accounts/proxy_url.h"
#include "app/base/startup_log.h"
#include "app/base/store_access.h"
#include "app/jobs/scan_selection.h"
#include "app/jobs/scan_thresholds.h"
#include "app/monitor/monitor_storage.h"
#include "app/providers/provider_labels.h"
#include "app/providers/registry.h"
#include "app/store/scan_results.h"
#include "app/store/unix_time.h"
#include "core/net/url.h"
#include "core/providers/aws/aws_config.h"
#include "core/providers/aws/checks.h"
#include "core/text/utf8.h"

namespace veydrin::monitor {
namespace {

constexpr const char* kDefaultRegion = "us-east-1";

struct AwsKeys {
  std::string key;
  std::string secret;
  std::string region;
};

// What one run reads and builds as it goes.
struct Run {
  const base::AppHandle& app;
  const MonitorEndpoints& endpoints;
  store::StorePool store;
  env::Environment& environment;
  ScanPolicy policy;
  std::int64_t collected_at = 0;
  MonitorRows rows;
};

std::optional<std::string> non_blank_trimmed(std::string_view value) {
  auto trimmed = text::trim(value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

void collect_aws_profile(Run& run, const AwsWork& work, const std::map<std::string, AwsKeys>& credentials,
                         const std::map<std::string, std::string>& assignments) {
  const std::string account_id = std::string(jobs::aws_local_prefix) + work.profile;
  auto assignment = assignments.find(account_id);
  // A profile without an assignment goes direct, whatever the global proxy settings say.
  auto choice = accounts::normalize_account_proxy_choice(
      assignment == assignments.end() ? std::nullopt : std::optional(assignment->second));
  const accounts::ProxyRoute route = accounts::resolve_proxy_runtime(run.store, choice);
  auto proxy_guard = accounts::apply_proxy_env_with_guard(run.environment, route.mode, route.url);

  std::optional<std::string> key, secret;
  if (auto entry = credentials.find(work.profile); entry != credentials.end()) {
    key = non_blank_trimmed(entry->second.key);
    secret = non_blank_trimmed(entry->second.secret);
  }
  auto aws_guard = accounts::apply_aws_env_with_guard(run.environment, work.profile, key, secret, work.region);
  // The region becomes part of every host name.
  if (!net::is_valid_region(work.region)) throw std::runtime_error("invalid AWS region");

  aws::AwsSettings settings;
  settings.http = net::HttpClient({run.endpoints.extra_ca_file});
  settings.route = accounts::to_net_route(route);
  settings.endpoints = run.endpoints.endpoints.services_of("aws");
  settings.region = work.region;
  const aws::AwsConfig config = aws::load_aws_config(std::move(settings), run.environment);
  const aws::Scanner scanner = aws::Scanner::create(config, {}, run.policy);
  for (auto& metric : aws::collect_ec2_metrics(scanner)) {
    metric.provider = providers::provider_label(metric.provider);
    push_monitor_metric(monitor_row_of(std::move(metric), run.collected_at, "aws_cloudwatch", account_id), run.rows);
  }
}

void aws_phase(Run& run, const std::optional<std::string>& aws_profile, const std::optional<std::string>& aws_region) {
  const auto assignments = accounts::load_account_proxy_assignments(run.store);
  std::vector<std::pair<std::string, std::string>> listed;
  std::map<std::string, AwsKeys> credentials;
  try {
    for (auto& profile : accounts::AwsProfileFiles().list_profiles()) {
      listed.emplace_back(profile.name, profile.region);
      credentials.try_emplace(profile.name, AwsKeys{profile.key, profile.secret, profile.region});
    }
  } catch (const std::exception&) {
    listed.clear();
    credentials.clear();
  }
  for (const auto& work : aws_work_list(listed, aws_profile, aws_region)) {
    try {
      collect_aws_profile(run, work, credentials, assignments);
    } catch (const std::exception& e) {
      report_error_line(run.endpoints, "Monitor AWS metric collection failed for profile '" +
                                           base::escape_log_message(work.profile) +
                                           "': " + base::escape_log_message(e.what()) + "\n");
    }
  }
}

std::string check_account(Run& run, const store::CloudProfile& account) {
  if (text::is_blank(account.credentials)) return "credentials_missing";
  accounts::ConnectionTestRequest request{account.provider, account.credentials, std::nullopt, true,
                                          account.proxy_profile_id};
  accounts::ConnectionTestOptions options;
  options.probes = run.endpoints.probes;
  options.extra_ca_file = run.endpoints.extra_ca_file;
  options.endpoints = run.endpoints.endpoints;
  try {
    accounts::test_connection_within(run.app.runtime(), run.store, run.environment, std::move(request),
                                     std::move(options), credential_check_limit(account.timeout_seconds));
    return "connected";
  } catch (const accounts::ConnectionTestTimeout&) {
    return "auth_timeout_error";
  } catch (const std::exception&) {
    return "auth_error";
  }
}

// The live checks call the provider through the account's own proxy, as its credential check did.
LiveCheckContext live_context(const Run& run, const store::CloudProfile& account) {
  accounts::ProxyRoute route = accounts::resolve_proxy_runtime(run.store, account.proxy_profile_id);
  if (route.mode == "custom") route.url = accounts::normalize_custom_proxy_url(route.url);
  LiveCheckContext context{run.policy, accounts::to_net_route(route), run.endpoints.extra_ca_file, {}};
  context.base_url = run.endpoints.endpoints.base_url(account.provider, net::kApiService, "");
  context.endpoints = run.endpoints.endpoints;
  return context;
}

void account_phase(Run& run) {
  std::vector<store::CloudProfile> accounts;
  try {
    accounts = store::list_cloud_profiles(run.store);
  } catch (const std::exception&) {
  }
  const MonitorProviderTable& providers =
      run.endpoints.providers ? *run.endpoints.providers : providers::monitor_providers();
  for (const auto& account : accounts) {
    const std::string status = check_account(run, account);
    push_monitor_metric({.id = "profile:" + account.id,
                         .provider = providers::provider_label(account.provider),
                         .region = "-",
                         .resource_type = "Connected Account",
                         .name = account.name,
                         .status = status,
                         .updated_at = run.collected_at,
                         .source = status == "credentials_missing" ? "profile_config" : "profile_probe",
                         .account_id = account.id},
                        run.rows);
    if (status != "connected") continue;
    std::optional<LiveScanner> scanner;
    try {
      scanner = build_monitor_scanner(providers, account, live_context(run, account));
    } catch (const std::exception&) {
      // A proxy the account names that cannot be read: no live step rather than another route.
    }
    if (scanner)
      run_live_checks(account, providers::provider_label(account.provider), *scanner, run.collected_at, run.rows);
  }
}

void latest_scan_phase(Run& run) {
  std::vector<WastedResource> findings;
  try {
    findings = store::get_scan_results(run.store);
  } catch (const std::exception&) {
  }
  for (auto& finding : findings) {
    push_monitor_metric({.id = std::move(finding.id),
                         .provider = providers::provider_label(finding.provider),
                         .region = std::move(finding.region),
                         .resource_type = std::move(finding.resource_type),
                         .name = latest_scan_name(finding.details),
                         .status = monitor_status_from_action(finding.action_type),
                         .updated_at = run.collected_at,
                         .source = "latest_scan"},
                        run.rows);
  }
}

}  // namespace

void report_error_line(const MonitorEndpoints& endpoints, const std::string& line) {
  if (endpoints.error_line) {
    endpoints.error_line(line);
  } else {
    std::cerr << line << std::flush;
  }
}

std::vector<AwsWork> aws_work_list(const std::vector<std::pair<std::string, std::string>>& listed,
                                   const std::optional<std::string>& aws_profile,
                                   const std::optional<std::string>& aws_region) {
  if (aws_profile) {
    auto match = std::find_if(listed.begin(), listed.end(), [&](const auto& p) { return p.first == *aws_profile; });
    std::string region = aws_region ? *aws_region : match != listed.end() ? match->second : kDefaultRegion;
    return {{*aws_profile, std::move(region)}};
  }
  std::vector<AwsWork> work;
  for (const auto& [name, region] : listed)
    work.push_back({name, aws_region ? *aws_region : text::is_blank(region) ? kDefaultRegion : region});
  return work;
}

std::chrono::seconds credential_check_limit(std::optional<std::int64_t> timeout_seconds) {
  if (!timeout_seconds) return std::chrono::seconds(8);
  return std::chrono::seconds(std::clamp<std::int64_t>(*timeout_seconds, 5, 30));
}

std::vector<store::MonitorMetric> collect_metrics(const base::AppHandle& app,
                                                  const std::optional<std::string>& aws_profile,
                                                  const std::optional<std::string>& aws_region,
                                                  const MonitorEndpoints& endpoints) {
  Run run{.app = app,
          .endpoints = endpoints,
          .store = base::open_store(app.state()->db_path),
          .environment = endpoints.environment ? *endpoints.environment : env::process_environment()};
  run.policy = jobs::ScanThresholds::read(run.store).global();
  run.collected_at = store::unix_now();
  aws_phase(run, aws_profile, aws_region);
  account_phase(run);
  latest_scan_phase(run);
  sort_monitor_rows(run.rows.rows);
  save_resource_metrics(run.store, run.rows.rows, store::unix_now());
  return std::move(run.rows.rows);
}

}  // namespace veydrin::monitor
