#include "core/providers/azure/azure_scanner.h"

#include <chrono>
#include <stdexcept>

#include "core/json/codec.h"
#include "core/net/bearer_api.h"
#include "core/net/error_answer.h"
#include "core/net/provider_answer.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/providers/azure/azure_records.h"

namespace veydrin::azure {
namespace {

constexpr std::string_view kProvider = "Azure";
// Refusals read in the cloud's error shape.
const net::AnswerRules kAnswers{std::string(kProvider), net::RefusalText::error_shape};

// The path of a target or URL, for error texts: never the query, which may carry anything.
std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

}  // namespace

AzureSettings AzureSettings::with_endpoints(const net::EndpointOverrides& endpoints) {
  AzureSettings settings;
  settings.management_base_url = endpoints.base_url("azure", kManagementService, kManagementBaseUrl);
  settings.login_base_url = endpoints.base_url("azure", kLoginService, kLoginBaseUrl);
  return settings;
}

AzureScanner::AzureScanner(AzureCredentials credentials, std::optional<ScanPolicy> policy, AzureSettings settings)
    : credentials_(std::move(credentials)),
      policy_(policy),
      settings_(std::move(settings)),
      http_(net::ClientOptions{settings_.extra_ca_file}) {}

double AzureScanner::cpu_idle_threshold() const { return policy_ ? policy_->cpu_percent : kDefaultCpuIdlePercent; }

double AzureScanner::network_idle_bytes() const {
  return (policy_ ? policy_->network_mb : kDefaultNetworkIdleMb) * 1024.0 * 1024.0;
}

std::int64_t AzureScanner::now() const {
  if (settings_.clock) return settings_.clock();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string AzureScanner::get_token() const {
  const std::string path = "/" + net::percent_encode(credentials_.tenant_id) + "/oauth2/v2.0/token";
  net::Request request;
  request.method = "POST";
  request.url = settings_.login_base_url + path;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = "grant_type=client_credentials&client_id=" + net::percent_encode(credentials_.client_id) +
                 "&client_secret=" + net::percent_encode(credentials_.client_secret) +
                 "&scope=" + settings_.management_base_url + "/.default";
  request.carries_secret = true;  // the client secret
  request.route = settings_.route;
  request.limits = settings_.limits;
  return net::read_answer<AzureTokenResponse>(kAnswers, path, http_.send(request)).access_token;
}

net::Response AzureScanner::send(const std::string& token, const std::string& method, const std::string& url,
                                 const std::string& body) const {
  net::Request request = net::bearer_request(method, url, token, settings_.route, settings_.limits);
  if (!body.empty()) {
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = body;
  }
  return http_.send(request);
}

net::Response AzureScanner::answer(const std::string& token, const std::string& target) const {
  return send(token, "GET", settings_.management_base_url + target);
}

std::string AzureScanner::get(const std::string& token, const std::string& target) const {
  net::Response response = answer(token, target);
  net::check_status(kAnswers, path_of(target), response);
  return std::move(response.body);
}

void AzureScanner::for_each_page(const std::string& token, const std::string& first_target,
                                 const std::function<std::optional<std::string>(const std::string&)>& read_page) const {
  const std::string base = settings_.management_base_url + "/";
  net::for_each_token_page(net::api_page_bound(kProvider, path_of(first_target)), [&](const std::string& next_link) {
    std::string target = first_target;
    if (!next_link.empty()) {
      // The bearer token goes to the management host only, whatever a page points at.
      if (!next_link.starts_with(base))
        throw std::runtime_error("Azure API " + std::string(path_of(first_target)) +
                                 " points its next page at another host");
      target = next_link.substr(settings_.management_base_url.size());
    }
    return read_page(get(token, target)).value_or("");
  });
}

std::string AzureScanner::subscription_target(std::string_view provider_path, std::string_view api_version) const {
  return "/subscriptions/" + net::percent_encode(credentials_.subscription_id) + std::string(provider_path) +
         "?api-version=" + std::string(api_version);
}

std::optional<double> AzureScanner::get_metric_max(std::string_view resource_id, std::string_view metric,
                                                   MetricAggregation aggregation) const {
  std::string token = get_token();
  // Azure Monitor's documented form: a start/end timespan and an hourly grain, which every metric
  // read here publishes (storage capacity publishes no other).
  const std::int64_t end = now();
  const std::string timespan = net::format_iso8601(end - kLookBackSeconds) + "/" + net::format_iso8601(end);
  static constexpr const char* kNames[] = {"Maximum", "Average", "Total"};  // in MetricAggregation's order
  std::string target =
      checked_arm_id(std::string(resource_id)) +
      "/providers/microsoft.insights/metrics?api-version=2018-01-01&metricnames=" + net::percent_encode(metric) +
      "&timespan=" + net::percent_encode(timespan) +
      "&interval=PT1H&aggregation=" + kNames[static_cast<int>(aggregation)];
  auto answer = json::from_text<AzureMetricResponse>(get(token, target));
  std::optional<double> max;
  for (const auto& value : answer.value)
    for (const auto& series : value.timeseries)
      for (const auto& point : series.data) {
        const auto& v = aggregation == MetricAggregation::average ? point.average
                        : aggregation == MetricAggregation::total ? point.total
                                                                  : point.maximum;
        if (v && (!max || *v > *max)) max = *v;
      }
  return max;
}

std::optional<double> AzureScanner::read_metric_max(std::string_view name, std::string_view resource_id,
                                                    std::string_view metric, std::vector<Unjudged>& unjudged,
                                                    MetricAggregation aggregation) const {
  try {
    auto max = get_metric_max(resource_id, metric, aggregation);
    if (!max) add_unjudged(unjudged, std::string(name), metric, "no data point in the last 7 days");
    return max;
  } catch (const std::exception& e) {
    add_unjudged(unjudged, std::string(name), metric, e.what());
    return std::nullopt;
  }
}

bool AzureScanner::should_flag_snapshot(std::string_view created, std::int64_t cutoff) {
  auto instant = net::parse_rfc3339(created);
  return instant && *instant < cutoff;
}

const std::string& checked_arm_id(const std::string& id) {
  if (!id.starts_with("/subscriptions/") || id.find("..") != std::string::npos ||
      id.find_first_of("?#") != std::string::npos)
    throw std::runtime_error("Azure answered a resource id that is not a subscription path: " + id);
  return id;
}

}  // namespace veydrin::azure
