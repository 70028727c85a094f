#pragma once
// The Azure scanner: one subscription, read through Azure Resource Manager and Azure Monitor
// with a client-credentials token of the Microsoft identity platform. Each check takes a fresh
// token, sends its requests one after another on the caller's thread, follows `nextLink` pages
// (on the management host only, at most net::kMaxApiPages) and throws on failure: a transport
// error, an answer outside 200 to 299 (net::Error with Azure's code and message) or a body that
// does not decode (json::Error). The scanner keeps no token between calls.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/scan_policy.h"
#include "core/model/wasted_resource.h"
#include "core/net/endpoint_overrides.h"
#include "core/net/http_client.h"
#include "core/net/operation_poll.h"
#include "core/providers/check_table.h"

namespace veydrin::azure {

inline constexpr std::string_view kManagementBaseUrl = "https://management.azure.com";
inline constexpr std::string_view kLoginBaseUrl = "https://login.microsoftonline.com";
// Service names of the endpoint overrides (provider key "azure").
inline constexpr std::string_view kManagementService = "management";
inline constexpr std::string_view kLoginService = "login";

// The CPU idle threshold of the VM and SQL checks when the scanner has no policy.
inline constexpr double kDefaultCpuIdlePercent = 2.0;
// The network idle limit of the VM check when the scanner has no policy: megabytes (MiB) an hour.
inline constexpr double kDefaultNetworkIdleMb = 5.0;
// The look-back of the checks: the metric window, and how recently a resource may have come into
// its state (created, detached) before a check leaves it alone.
inline constexpr std::int64_t kLookBackSeconds = 7 * 86'400;

struct AzureCredentials {
  std::string subscription_id;
  std::string tenant_id;
  std::string client_id;
  std::string client_secret;
};

struct AzureSettings {
  std::string management_base_url = std::string(kManagementBaseUrl);
  std::string login_base_url = std::string(kLoginBaseUrl);
  net::Route route;
  net::Limits limits;
  std::string extra_ca_file;
  std::function<std::int64_t()> clock;      // Unix seconds; empty: the system clock
  net::OperationPolling operation_polling;  // how long an accepted delete is waited for

  // The public addresses, or those the overrides give for "azure".
  static AzureSettings with_endpoints(const net::EndpointOverrides& endpoints);
};

// The aggregation a metric is read with: each metric publishes its own (storage capacity only
// Average, storage transactions Total), and a point carries only an aggregation that was asked for
// and is published.
enum class MetricAggregation { maximum, average, total };

class AzureScanner {
 public:
  // Validates nothing and sends nothing: bad credentials fail at the first token request.
  AzureScanner(AzureCredentials credentials, std::optional<ScanPolicy> policy, AzureSettings settings = {});

  std::string get_token() const;
  // The largest value the aggregation took in any hour of the last 7 days, with a token of its
  // own; nullopt when no data point carries one (a resource Monitor has not measured yet).
  std::optional<double> get_metric_max(std::string_view resource_id, std::string_view metric,
                                       MetricAggregation aggregation = MetricAggregation::maximum) const;
  // The same, or nullopt after adding "{name} {metric}: {why}" to `unjudged`: a metric that could
  // not be read, or has no value in the window, is unknown, never 0.
  std::optional<double> read_metric_max(std::string_view name, std::string_view resource_id, std::string_view metric,
                                        std::vector<Unjudged>& unjudged,
                                        MetricAggregation aggregation = MetricAggregation::maximum) const;

  // Resource checks (azure_judgements.h judges each resource). What a check could not read of a
  // resource (a metric, a time, the locks, a replication link) leaves that resource unjudged.
  CheckResult scan_disks() const;
  CheckResult scan_public_ips() const;
  CheckResult scan_app_service_plans() const;
  CheckResult scan_nics() const;
  // A database whose load, or a server whose databases, cannot be read is unjudged.
  CheckResult scan_idle_sql() const;
  // The machines and, apart, their run states (statusOnly=true), joined by id: a machine with no
  // power state, or whose CPU or network cannot be read, is unjudged.
  CheckResult scan_idle_vms() const;
  // An account whose capacity, or (when it holds data) whose management policy, cannot be read
  // is unjudged.
  CheckResult scan_storage_containers() const;
  CheckResult scan_snapshots() const;
  // Managed Kubernetes footprint, from configuration, names and tags alone; the leftovers outside
  // the clusters only when the resource's own members show them unused.
  CheckResult scan_aks_node_pools() const;
  CheckResult scan_aks_nodepool_floor_risk() const;
  CheckResult scan_aks_orphan_pv_disks() const;
  // An address whose properties do not read is unjudged.
  CheckResult scan_aks_orphan_public_ips() const;
  CheckResult scan_aks_missing_owner_tags() const;
  CheckResult scan_aks_requests_limits_drift_proxy() const;
  // Every check in order; a failing check adds nothing and never fails the whole.
  std::vector<WastedResource> scan() const;

  // DELETE {management}/{ARM id}?api-version={version}. Done on 200 or 204; an accepted delete
  // (201, 202) is done when the operation its Azure-AsyncOperation (else Location) header names
  // reports success, read on the management host only, within `operation_polling`. A refusal, a
  // failed or canceled operation, or one that does not finish in time throws
  // "Azure Delete Failed: ..." (or the polling's own text).
  void delete_resource(std::string_view resource_id, std::string_view api_version) const;
  // The same for any change of a resource ("PATCH" with a JSON body, named `verb` in its texts:
  // "Azure Update Failed: ..."); an update is done on 200 or 201 unless it names an
  // Azure-AsyncOperation to follow.
  void change_resource(std::string_view verb, const std::string& method, std::string_view resource_id,
                       std::string_view api_version, const std::string& body = {}) const;

  // Whether an RFC 3339 creation time lies strictly before the cutoff; false when it does not parse.
  static bool should_flag_snapshot(std::string_view created, std::int64_t cutoff);

  double cpu_idle_threshold() const;
  // Bytes an hour in each direction below which a machine's network is idle.
  double network_idle_bytes() const;
  const std::string& subscription_id() const { return credentials_.subscription_id; }

  // Internal plumbing shared by the check files.
  // A request with a JSON body when `body` is not empty.
  net::Response send(const std::string& token, const std::string& method, const std::string& url,
                     const std::string& body = {}) const;
  // GET of a management path (path and query), whatever the status.
  net::Response answer(const std::string& token, const std::string& target) const;
  // The same; an answer outside 2xx throws Azure's error.
  std::string get(const std::string& token, const std::string& target) const;
  // Every page of a collection: `read_page` decodes one body and returns its nextLink.
  void for_each_page(const std::string& token, const std::string& first_target,
                     const std::function<std::optional<std::string>(const std::string& body)>& read_page) const;
  // "/subscriptions/{id}{path}?api-version={version}" with the subscription as one encoded segment.
  std::string subscription_target(std::string_view provider_path, std::string_view api_version) const;
  std::int64_t now() const;

 private:
  AzureCredentials credentials_;
  std::optional<ScanPolicy> policy_;
  AzureSettings settings_;
  net::HttpClient http_;
};

// An ARM id from an answer, checked before it becomes part of a request path: it must start
// with "/subscriptions/" and hold no "..", "?" or "#". Throws std::runtime_error otherwise.
const std::string& checked_arm_id(const std::string& id);

// The AKS node-price and size rules, shared by the checks and their tests.
double vm_size_monthly_cost(std::string_view vm_size);
bool aks_vm_size_is_large(std::string_view vm_size);

}  // namespace veydrin::azure
