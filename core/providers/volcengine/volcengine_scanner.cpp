#include "core/providers/volcengine/volcengine_scanner.h"

#include <chrono>
#include <optional>
#include <stdexcept>

#include "core/net/s3/s3_client.h"
#include "core/net/url.h"
#include "core/providers/object_storage/bucket_emptiness.h"
#include "core/providers/object_storage/bucket_targets.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/providers/volcengine/volcengine_check_table.h"
#include "core/text/number_text.h"
#include "core/text/utf8.h"

namespace veydrin::volcengine {
namespace {

using signed_api::integer_at;
using signed_api::list_at;
using signed_api::names_something;
using signed_api::text_at;

constexpr std::string_view kProvider = "Volcengine";
constexpr std::string_view kRedisService = "redis";
// Refusals are {"ResponseMetadata": {..., "Error": {"Code": ..., "Message": ...}}}.
const signed_api::RefusalShape kRefusal{{"ResponseMetadata", "Error", "Code"},
                                        {"ResponseMetadata", "Error", "Message"}};

std::string action_of(std::string_view query) {
  auto start = query.find("Action=");
  if (start == std::string_view::npos) return "OpenAPI";
  start += 7;
  return std::string(query.substr(start, query.find('&', start) - start));
}

WastedResource finding(const json::Value& item, std::string_view id_member, const std::string& region, std::string type,
                       std::string details, double cost, const char* action = "DELETE") {
  return {text_at(item, {id_member}, "unknown"),
          std::string(kProvider),
          region,
          std::move(type),
          std::move(details),
          cost,
          action};
}

// Locked for an overdue payment or a security matter, or overdue: not the user's to judge.
bool locked(const json::Value& item) {
  return names_something(item, {"LockReason"}) || text_at(item, {"BusinessStatus"}, "Normal") != "Normal" ||
         names_something(item, {"OverdueTime"});
}

// A yearly or monthly resource: its finding is only worth a look, its details name the term.
struct Term {
  bool prepaid;
  std::string note;
  const char* action(bool other_signal = false) const { return prepaid || other_signal ? "REVIEW" : "DELETE"; }
};
Term term_of(bool prepaid, const json::Value& item, std::string_view end_member) {
  return {prepaid, prepaid ? signed_api::prepaid_term(text_at(item, {end_member})) : std::string()};
}

}  // namespace

VolcengineSettings VolcengineScanner::settings_with_endpoints(const net::EndpointOverrides& endpoints) {
  VolcengineSettings settings;
  settings.client.connect_to = signed_api::connect_all_to(endpoints, "volcengine");
  return settings;
}

VolcengineScanner::VolcengineScanner(std::string access_key, std::string secret_key, std::string region,
                                     VolcengineSettings settings)
    : access_key_(std::move(access_key)),
      secret_key_(std::move(secret_key)),
      region_(std::move(region)),
      settings_(std::move(settings)),
      client_(settings_.client) {}

SignedValues VolcengineScanner::sign_ecs(std::string_view service, std::string_view method, std::string_view path,
                                         std::string_view query, std::string_view body, std::int64_t seconds) const {
  return sign_request(access_key_, secret_key_, region_, service, method, path, query, settings_.openapi_host, body,
                      seconds);
}

SignedValues VolcengineScanner::sign_vke_redis(std::string_view method, std::string_view path, std::string_view query,
                                               std::string_view host, std::int64_t seconds) const {
  return sign_request(access_key_, secret_key_, region_, kRedisService, method, path, query, host, "", seconds);
}

json::Value VolcengineScanner::get(std::string_view service, const std::string& query) const {
  const std::string& host = settings_.openapi_host;
  const std::int64_t now = settings_.seams.now();
  SignedValues signed_values = service == kRedisService ? sign_vke_redis("GET", "/", query, host, now)
                                                        : sign_ecs(service, "GET", "/", query, "", now);
  net::Request request;
  // Sent in the table's order; the signature covers the sorted form.
  request.url = "https://" + host + "/?" + query;
  request.headers = {{"Authorization", std::move(signed_values.authorization)},
                     {"X-Date", std::move(signed_values.x_date)},
                     {"Host", host}};
  request.route = settings_.route;
  request.limits = settings_.limits;
  return signed_api::read_json_answer(client_.send(request), kProvider, action_of(query), kRefusal);
}

std::vector<json::Value> VolcengineScanner::list(std::string_view service, const std::string& query,
                                                 std::string_view member) const {
  std::vector<json::Value> items;
  std::int64_t page_number = 1;
  // The token is the query's tail for the next page: ECS pages by NextToken, the other services
  // by page number against a total.
  net::for_each_token_page(
      signed_api::page_bound(kProvider, action_of(query)),
      [&](const std::string& next_page) {
        json::Value answer = get(service, query + next_page);
        const json::Value& found = signed_api::at(answer, {"Result", member});
        // A 2xx answer without its list says nothing of the resources: it is no empty listing.
        if (!found.is_array())
          throw net::Error(
              net::ErrorKind::response,
              "Volcengine " + action_of(query) + ": the answer names no Result." + std::string(member) + " list");
        for (const auto& item : found) items.push_back(item);
        if (std::string next = text_at(answer, {"Result", "NextToken"}); !next.empty())
          return "&NextToken=" + net::percent_encode(next);
        auto total = integer_at(answer, {"Result", "TotalCount"});
        if (!total) total = integer_at(answer, {"Result", "Total"});
        if (!total || found.empty() || static_cast<std::int64_t>(items.size()) >= *total) return std::string();
        return "&PageNumber=" + std::to_string(++page_number);
      },
      net::RepeatedToken::ends_listing);
  return items;
}

CheckResult VolcengineScanner::scan_instances() const {
  CheckResult out;
  // Instance states are upper case: RUNNING, STOPPING, STOPPED, ...
  for (const auto& item : list("ecs", "Action=DescribeInstances&Version=2020-04-01&Status=STOPPED", "Instances")) {
    if (text_at(item, {"Status"}) != "STOPPED" || names_something(item, {"DeletionProtection"})) continue;
    const Term term = term_of(text_at(item, {"InstanceChargeType"}) == "PrePaid", item, "ExpiredAt");
    out.found.push_back(finding(item, "InstanceId", region_, "ECS Instance",
                                "Stopped Instance: " + text_at(item, {"InstanceName"}) + term.note, 50.0,
                                term.action()));
  }
  return out;
}

CheckResult VolcengineScanner::scan_ebs() const {
  CheckResult out;
  // Block storage is its own service (storage_ebs), filtered by VolumeStatus in lower case; Size is
  // a JSON number that may come as a numeric text.
  for (const auto& item :
       list("storage_ebs", "Action=DescribeVolumes&Version=2020-04-01&VolumeStatus=available", "Volumes")) {
    // Available, naming no instance, and not protected from deletion by its owner.
    if (text_at(item, {"Status"}) != "available" || names_something(item, {"InstanceId"}) ||
        names_something(item, {"DeleteProtection"}) || names_something(item, {"OverdueTime"}))
      continue;
    // BillingType 1 (PayType "pre") is yearly or monthly.
    const Term term =
        term_of(integer_at(item, {"BillingType"}) == 1 || text_at(item, {"PayType"}) == "pre", item, "ExpiredTime");
    std::int64_t size = integer_at(item, {"Size"}).value_or(0);
    if (const auto& text = signed_api::at(item, {"Size"}); text.is_string())
      size = text::parse_int64(text.get_ref<const std::string&>()).value_or(0);
    out.found.push_back(finding(
        item, "VolumeId", region_, "EBS Volume",
        "Unattached Volume: " + text_at(item, {"VolumeName"}) + " (" + std::to_string(size) + " GB)" + term.note,
        static_cast<double>(size) * 0.3, term.action()));
  }
  return out;
}

CheckResult VolcengineScanner::scan_eips() const {
  CheckResult out;
  for (const auto& item :
       list("vpc", "Action=DescribeEipAddresses&Version=2020-04-01&Status=Available", "EipAddresses")) {
    if (text_at(item, {"Status"}) != "Available" || names_something(item, {"InstanceId"}) || locked(item)) continue;
    // BillingType 1 is yearly or monthly; 2 and 3 are by bandwidth or traffic.
    const Term term = term_of(integer_at(item, {"BillingType"}) == 1, item, "ExpiredTime");
    out.found.push_back(finding(item, "AllocationId", region_, "EIP",
                                "Unbound EIP: " + text_at(item, {"EipAddress"}) + term.note, 20.0, term.action()));
  }
  return out;
}

CheckResult VolcengineScanner::scan_clb() const {
  CheckResult out;
  for (const auto& item : list("clb", "Action=DescribeLoadBalancers&Version=2020-04-01", "LoadBalancers")) {
    // A balancer that a cloud service manages (ServiceManaged) belongs to that service; one locked
    // or overdue (OverdueTime) is not its user's to judge.
    if (text_at(item, {"Status"}) != "Inactive" || locked(item) || names_something(item, {"ServiceManaged"})) continue;
    const std::string id = text_at(item, {"LoadBalancerId"}, "unknown");
    // A stopped balancer that still has listeners or server groups is a sign, not proof: it may be
    // started again. The listing names neither; the balancer's attributes name both.
    bool configured = false;
    try {
      const json::Value attributes = get(
          "clb", "Action=DescribeLoadBalancerAttributes&Version=2020-04-01&LoadBalancerId=" + net::percent_encode(id));
      const json::Value& listeners = signed_api::at(attributes, {"Result", "Listeners"});
      const json::Value& groups = signed_api::at(attributes, {"Result", "ServerGroups"});
      if (!listeners.is_array() || !groups.is_array())
        throw net::Error(net::ErrorKind::response, "the answer names no Listeners or ServerGroups list");
      configured = !listeners.empty() || !groups.empty();
    } catch (const std::exception& e) {
      add_unjudged(out.unjudged, id, "listeners and server groups", e.what());
      continue;
    }
    const bool read_only = text_at(item, {"ModificationProtectionStatus"}, "NonProtection") != "NonProtection";
    const Term term = term_of(integer_at(item, {"LoadBalancerBillingType"}) == 1, item, "ExpiredTime");
    out.found.push_back(finding(item, "LoadBalancerId", region_, "CLB",
                                "Inactive Load Balancer: " + text_at(item, {"LoadBalancerName"}) + term.note, 60.0,
                                term.action(configured || read_only)));
  }
  return out;
}

CheckResult VolcengineScanner::scan_redis() const {
  CheckResult out;
  const std::string query = "Action=DescribeDBInstances&Version=2020-12-07&RegionId=" + net::percent_encode(region_);
  for (const auto& item : list(kRedisService, query, "DBInstances")) {
    if (!text::equals_ignore_ascii_case(text_at(item, {"Status"}), "running") ||
        text_at(item, {"DeletionProtection"}) == "enabled")
      continue;
    // The listing describes no connection count: a count that is not given is unknown, never
    // zero. A moment without connections is a sign, not proof, that the cache is unused.
    auto connections = integer_at(item, {"Connections"});
    if (!connections) {
      add_unjudged(out.unjudged, text_at(item, {"InstanceId"}, "unknown"), "connections",
                   "the listing names no connection count");
      continue;
    }
    if (*connections == 0)
      out.found.push_back(finding(item, "InstanceId", region_, "Redis Instance",
                                  "No active connections: " + text_at(item, {"InstanceName"}), 80.0, "REVIEW"));
  }
  return out;
}

std::vector<std::string> VolcengineScanner::tos_endpoints() const {
  if (!settings_.tos_endpoints.empty()) return settings_.tos_endpoints;
  if (!net::is_valid_region(region_))
    throw std::runtime_error("Volcengine region is not a valid host label: " + region_);
  return {"https://tos-s3-" + region_ + "." + settings_.tos_domain,
          "https://tos-" + region_ + "." + settings_.tos_domain};
}

CheckResult VolcengineScanner::scan_tos() const {
  using object_storage::Emptiness;
  using object_storage::Lifecycle;
  std::optional<net::S3Client> store;
  std::vector<net::S3Bucket> buckets;
  std::optional<net::Error> last_error;
  for (const auto& endpoint : tos_endpoints()) {
    net::S3Config config{
        endpoint,         region_, {access_key_, secret_key_, ""}, net::HttpClient(settings_.client), settings_.route,
        settings_.limits, {}};
    if (settings_.seams.clock)
      config.clock = [clock = settings_.seams.clock] { return std::chrono::system_clock::from_time_t(clock()); };
    net::S3Client client(std::move(config));
    try {
      buckets = client.list_buckets();
      store.emplace(std::move(client));
      break;
    } catch (const net::Error& e) {
      last_error = e;
    }
  }
  if (!store) throw *last_error;

  const std::int64_t created_before = object_storage::look_back_start(settings_.seams.now(), settings_.lookback_days);
  CheckResult out;
  object_storage::AccountTargets targets;
  const std::string endpoint = store->config().endpoint;
  for (const auto& bucket : buckets) {
    if (bucket.name.empty()) continue;
    constexpr auto kDialect = object_storage::ListingDialect::s3_xml;
    auto ask = [&](object_storage::ListingKind kind) {
      net::Response answer = store->send("GET", bucket.name, "", object_storage::listing_params(kDialect, kind, true));
      return object_storage::StorageAnswer{static_cast<std::uint16_t>(answer.status), std::move(answer.body)};
    };
    const auto age = object_storage::bucket_age(bucket.creation_date, created_before);
    if (age != object_storage::BucketAge::settled) {
      // Not judged, but it may still name an older bucket.
      if (age == object_storage::BucketAge::unknown) object_storage::add_unknown_age(out.unjudged, bucket.name);
      targets.note(bucket.name, object_storage::read_named_targets(kDialect, ask));
      continue;
    }
    auto emptiness_at = [&](const std::string&) { return object_storage::judge_bucket_emptiness(kDialect, ask); };
    std::string unread;  // why the lifecycle is undecided
    auto lifecycle_at = [&](const std::string&) {
      try {
        return store->get_bucket_lifecycle_configuration(bucket.name).empty() ? Lifecycle::missing : Lifecycle::present;
      } catch (const net::Error& e) {
        if (e.code() == "NoSuchLifecycleConfiguration") return Lifecycle::missing;
        unread = e.what();
        return Lifecycle::undecided;
      }
    };
    auto facts = object_storage::learn_bucket_facts(std::span(&endpoint, 1), emptiness_at, lifecycle_at);
    targets.note(bucket.name, facts);
    if (auto found = object_storage::bucket_finding(object_storage::kTos, bucket.name, region_, facts))
      out.found.push_back(std::move(*found));
    // The store's own refusal names the reason; the family's note stands for anything else.
    if (!unread.empty()) add_unjudged(out.unjudged, bucket.name, "lifecycle", std::move(unread));
    object_storage::add_undecided(out.unjudged, bucket.name, facts);
  }
  targets.weigh(out);
  return out;
}

std::vector<WastedResource> VolcengineScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::volcengine
