#include "core/providers/baidu/baidu_scanner.h"

#include <stdexcept>

#include "core/net/url.h"
#include "core/providers/baidu/baidu_check_table.h"
#include "core/providers/baidu/bce_signer.h"
#include "core/providers/object_storage/bucket_emptiness.h"
#include "core/providers/object_storage/bucket_targets.h"
#include "core/providers/object_storage/storage_request.h"
#include "core/providers/signed_api/answer_reading.h"
#include "core/text/utf8.h"

namespace veydrin::baidu {
namespace {

using signed_api::integer_at;
using signed_api::list_at;
using signed_api::names_something;
using signed_api::text_at;

constexpr std::string_view kProvider = "Baidu";
// Refusals are {"requestId": ..., "code": ..., "message": ...}.
const signed_api::RefusalShape kRefusal{{"code"}, {"message"}};

// Exact comparison, letter case included, with the SDK's words ("Stopped", "Available").
bool status_is(const json::Value& item, std::string_view word) { return text_at(item, {"status"}) == word; }

// paymentTiming "Prepaid": a yearly or monthly resource, whose deletion saves nothing until its term
// ends. Its finding is only worth a look and names the term.
bool prepaid(const json::Value& item) { return text_at(item, {"paymentTiming"}) == "Prepaid"; }
std::string term_note(const json::Value& item) {
  return prepaid(item) ? signed_api::prepaid_term(text_at(item, {"expireTime"})) : std::string();
}
const char* advice(const json::Value& item) { return prepaid(item) ? "REVIEW" : "DELETE"; }

}  // namespace

BaiduSettings BaiduScanner::settings_with_endpoints(const net::EndpointOverrides& endpoints) {
  BaiduSettings settings;
  settings.client.connect_to = signed_api::connect_all_to(endpoints, "baidu");
  return settings;
}

BaiduScanner::BaiduScanner(std::string access_key, std::string secret_key, std::string region, BaiduSettings settings)
    : access_key_(std::move(access_key)),
      secret_key_(std::move(secret_key)),
      region_(std::move(region)),
      settings_(std::move(settings)),
      client_(settings_.client) {}

std::string BaiduScanner::service_host(std::string_view service) const {
  if (!net::is_valid_region(region_)) throw std::runtime_error("Baidu region is not a valid host label: " + region_);
  return std::string(service) + "." + region_ + "." + settings_.api_domain;
}

net::Request BaiduScanner::signed_get(std::string_view host, std::string_view path, std::string_view query) const {
  // One clock reading for the header and the authorization, so they name the same second.
  const std::int64_t now = settings_.seams.now();
  net::Request request;
  request.url = "https://" + std::string(host) + std::string(path) + (query.empty() ? "" : "?" + std::string(query));
  request.headers = {{"Authorization", bce_authorization(access_key_, secret_key_, "GET", path, query, host, now)},
                     {"x-bce-date", bce_timestamp(now)},
                     {"Host", std::string(host)}};
  request.route = settings_.route;
  request.limits = settings_.limits;
  return request;
}

json::Value BaiduScanner::request(std::string_view service, std::string_view path, std::string_view query) const {
  net::Response response = client_.send(signed_get(service_host(service), path, query));
  return signed_api::read_json_answer(response, kProvider, std::string(service) + " " + std::string(path), kRefusal);
}

std::optional<object_storage::StorageAnswer> BaiduScanner::bos_get_text(std::string_view host, std::string_view path,
                                                                        std::string_view query) const {
  return object_storage::send_storage_request(client_, signed_get(host, path, query));
}

std::vector<json::Value> BaiduScanner::list(std::string_view service, std::string_view path,
                                            std::string_view member) const {
  std::vector<json::Value> items;
  net::for_each_token_page(
      signed_api::page_bound(kProvider, path),
      [&](const std::string& marker) {
        json::Value answer = request(service, path, marker.empty() ? "" : "marker=" + net::percent_encode(marker));
        // A 2xx answer without its list says nothing of the resources: it is no empty listing.
        if (!signed_api::at(answer, {member}).is_array())
          throw net::Error(net::ErrorKind::response,
                           "Baidu " + std::string(path) + ": the answer names no " + std::string(member) + " list");
        for (const auto& item : list_at(answer, {member})) items.push_back(item);
        return signed_api::at(answer, {"isTruncated"}) == true ? text_at(answer, {"nextMarker"}) : std::string();
      },
      net::RepeatedToken::ends_listing);
  return items;
}

CheckResult BaiduScanner::scan_bcc() const {
  CheckResult out;
  // Only a Stopped instance (every other status is running or passing) that its owner did not
  // protect from deletion (deletionProtection 1).
  for (const auto& item : list("bcc", "/v2/instance", "instances"))
    if (status_is(item, "Stopped") && integer_at(item, {"deletionProtection"}) != 1)
      out.found.push_back({text_at(item, {"id"}), std::string(kProvider), region_, "BCC Instance",
                           "Stopped: " + text_at(item, {"name"}) + term_note(item), 0.0, advice(item)});
  return out;
}

CheckResult BaiduScanner::scan_cds() const {
  CheckResult out;
  // Volumes are a BCC resource: the BCC host lists them. Only an Available volume that lists no
  // attachment, is no system volume and is not protected from deletion is unused.
  for (const auto& item : list("bcc", "/v2/volume", "volumes")) {
    if (!status_is(item, "Available") || names_something(item, {"attachments"}) ||
        names_something(item, {"isSystemVolume"}) || names_something(item, {"enableDeleteProtection"}))
      continue;
    std::int64_t size = integer_at(item, {"diskSizeInGB"}).value_or(0);
    out.found.push_back({text_at(item, {"id"}), std::string(kProvider), region_, "CDS Disk",
                         "Unattached " + std::to_string(size) + "GB" + term_note(item), static_cast<double>(size) * 0.4,
                         advice(item)});
  }
  return out;
}

CheckResult BaiduScanner::scan_eips() const {
  CheckResult out;
  for (const auto& item : list("eip", "/v1/eip", "eipList")) {
    // "available" is unbound; an address that names an instance, or is protected, is kept.
    if (!status_is(item, "available") || names_something(item, {"instanceId"}) ||
        names_something(item, {"deleteProtect"}))
      continue;
    std::string eip = text_at(item, {"eip"});
    out.found.push_back(
        {eip, std::string(kProvider), region_, "EIP", "Unbound: " + eip + term_note(item), 25.0, advice(item)});
  }
  return out;
}

CheckResult BaiduScanner::scan_blb() const {
  // The list names no listener or backend counts: each available balancer is asked for its
  // listeners and its backend servers. A balancer whose lists are refused is unknown, not idle.
  CheckResult out;
  for (const auto& item : list("blb", "/v1/blb", "blbList")) {
    // A balancer that may not be deleted (allowDelete false) belongs to the service that made it.
    if (!status_is(item, "available") || signed_api::at(item, {"allowDelete"}) == false) continue;
    const std::string id = text_at(item, {"blbId"});
    if (id.empty() ||
        id.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_") != std::string::npos) {
      out.unjudged.push_back({1, "its id cannot be part of a path", "balancer skipped"});
      continue;
    }
    std::size_t listeners = 0, backends = 0;
    try {
      listeners = list("blb", "/v1/blb/" + id + "/listener", "listenerList").size();
      backends = list("blb", "/v1/blb/" + id + "/backendserver", "backendServerList").size();
    } catch (const std::exception& e) {
      add_unjudged(out.unjudged, id, "listeners and backends", e.what());
      continue;
    }
    if (listeners != 0 && backends != 0) continue;
    out.found.push_back(
        {id, std::string(kProvider), region_, "BLB", "Idle Load Balancer: " + text_at(item, {"name"}), 18.0, "DELETE"});
  }
  return out;
}

// BOS lists objects, versions and uploads in JSON: "contents" and "uploads" arrays.
constexpr auto kBosDialect = object_storage::ListingDialect::bos_json;

object_storage::AskListing BaiduScanner::ask_at(const std::string& host) const {
  return [this, host](object_storage::ListingKind kind) {
    return object_storage::storage_answer(client_,
                                          signed_get(host, "/", object_storage::listing_query(kBosDialect, kind)));
  };
}

object_storage::EmptinessVerdict BaiduScanner::emptiness_at(const std::string& host) const {
  return object_storage::judge_bucket_emptiness(kBosDialect, ask_at(host));
}

object_storage::NamedTargets BaiduScanner::named_targets_at(const std::string& host) const {
  return object_storage::read_named_targets(kBosDialect, ask_at(host));
}

object_storage::Lifecycle BaiduScanner::lifecycle_at(const std::string& host) const {
  return object_storage::lifecycle_of(bos_get_text(host, "/", "lifecycle"));
}

CheckResult BaiduScanner::scan_bos() const {
  const std::string listing_host = service_host("bos");
  // BOS answers JSON: {"owner": {...}, "buckets": [{"name", "location", "creationDate"}]}; an error
  // status throws the refusal its body names.
  json::Value answer =
      signed_api::read_json_answer(client_.send(signed_get(listing_host, "/", "")), kProvider, "ListBuckets", kRefusal);
  const json::Value& listed = signed_api::at(answer, {"buckets"});
  if (!listed.is_array())
    throw net::Error(net::ErrorKind::response, "Baidu ListBuckets: the reply names no bucket list");
  struct Listed {
    std::string name;
    std::optional<std::string> location, creation_date;
  };
  auto text_of = [](const json::Value& value) {
    return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
  };
  std::vector<Listed> buckets;
  for (const auto& item : listed) {
    const json::Value& name = signed_api::at(item, {"name"});
    if (!name.is_string()) throw net::Error(net::ErrorKind::response, "Baidu ListBuckets: a bucket without a name");
    buckets.push_back({name.get<std::string>(), text_of(signed_api::at(item, {"location"})),
                       text_of(signed_api::at(item, {"creationDate"}))});
  }
  const std::int64_t created_before = object_storage::look_back_start(settings_.seams.now(), settings_.lookback_days);
  CheckResult out;
  object_storage::AccountTargets targets;
  for (const auto& bucket : buckets) {
    // A name that could not be a host label is passed over: it could steer the request elsewhere.
    if (text::is_blank(bucket.name)) continue;
    if (!object_storage::is_host_safe_bucket_name(bucket.name)) {
      out.unjudged.push_back({1, "its name cannot be part of a host name", "bucket skipped"});
      continue;
    }
    // The bucket's own location first, where it names a usable region, then the scanner's.
    std::vector<std::string> hosts;
    std::string location(text::trim(bucket.location.value_or("")));
    if (net::is_valid_region(location) && location != region_)
      hosts.push_back(bucket.name + ".bos." + location + "." + settings_.api_domain);
    hosts.push_back(bucket.name + "." + listing_host);
    const auto age = object_storage::bucket_age(bucket.creation_date, created_before);
    if (age != object_storage::BucketAge::settled) {
      // Not judged, but it may still name an older bucket.
      if (age == object_storage::BucketAge::unknown) object_storage::add_unknown_age(out.unjudged, bucket.name);
      object_storage::NamedTargets named;
      for (const auto& host : hosts)
        if ((named = named_targets_at(host)).read()) break;
      targets.note(bucket.name, named);
      continue;
    }
    auto facts = object_storage::learn_bucket_facts(
        hosts, [this](const std::string& host) { return emptiness_at(host); },
        [this](const std::string& host) { return lifecycle_at(host); });
    targets.note(bucket.name, facts);
    if (auto finding = object_storage::bucket_finding(object_storage::kBos, bucket.name,
                                                      object_storage::bucket_region(bucket.location, region_), facts))
      out.found.push_back(std::move(*finding));
    object_storage::add_undecided(out.unjudged, bucket.name, facts);
  }
  targets.weigh(out);
  return out;
}

std::vector<WastedResource> BaiduScanner::scan() const { return run_whole_scan(*this, kChecks); }

}  // namespace veydrin::baidu
