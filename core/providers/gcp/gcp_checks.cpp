// The Google Cloud resource checks: unattached disks, unused addresses, old snapshots, buckets
// that are empty or have no lifecycle rule, and the Recommender's idle machines; and the
// Compute Engine deletes of the cleanup.
#include <cmath>
#include <regex>
#include <set>
#include <stdexcept>

#include "core/json/codec.h"
#include "core/net/error_answer.h"
#include "core/net/operation_poll.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/net/xml_answer.h"
#include "core/providers/gcp/gcp_aggregated.h"
#include "core/providers/gcp/gcp_records.h"
#include "core/providers/gcp/resource_use.h"
#include "core/text/number_text.h"

namespace veydrin::gcp {
namespace {

constexpr std::int64_t kSnapshotMaxAgeSeconds = 30 * 86'400;
// The recommender lists its dismissed, claimed, succeeded and failed recommendations too: only an
// active one still stands.
constexpr std::string_view kActiveRecommendations = "stateInfo.state = ACTIVE";

WastedResource finding(std::string id, std::string region, const char* type, std::string details, double cost,
                       const char* action = "DELETE") {
  return {std::move(id), "GCP", std::move(region), type, std::move(details), cost, action};
}

std::string name_of(const json::Value& resource) {
  const json::Value* name = json::member(resource, "name");
  return name && name->is_string() ? name->get<std::string>() : std::string();
}

// Google's resource names (RFC 1035 labels) and zone or region names.
bool is_resource_name(std::string_view name) {
  static const std::regex pattern("[a-z]([-a-z0-9]{0,61}[a-z0-9])?");
  return std::regex_match(name.begin(), name.end(), pattern);
}
bool is_location_name(std::string_view name) {
  static const std::regex pattern("[a-z]+(-[a-z0-9]+)+");
  return name.size() <= 63 && std::regex_match(name.begin(), name.end(), pattern);
}

}  // namespace

CheckResult GcpScanner::scan_disks() const {
  CheckResult out;
  out.unjudged =
      for_each_aggregated(*this, "/aggregated/disks", "disks", [&](const std::string& scope, const json::Value& disk) {
        if (!disk_shown_unused(disk)) return;
        std::string name = name_of(disk);
        out.found.push_back(
            finding(name, remove_all(scope, "zones/"), "Persistent Disk", "Orphaned Disk: " + name, 10.0));
      });
  return out;
}

CheckResult GcpScanner::scan_addresses() const {
  CheckResult out;
  out.unjudged = for_each_aggregated(
      *this, "/aggregated/addresses", "addresses", [&](const std::string& scope, const json::Value& address) {
        if (!address_shown_unused(address)) return;
        out.found.push_back(finding(name_of(address), remove_all(scope, "regions/"), "External IP", "Unused IP", 2.5));
      });
  return out;
}

std::vector<WastedResource> GcpScanner::scan_snapshots() const {
  std::string token = get_token();
  std::vector<json::Value> snapshots;
  for_each_page(token, compute_url("/global/snapshots"), [&](const std::string& body) {
    json::Value page = json::parse(body);
    if (const json::Value* items = json::member(page, "items"); items && items->is_array())
      for (auto& item : *items) snapshots.push_back(std::move(item));
    return page_token(page);
  });
  const std::int64_t cutoff = now() - kSnapshotMaxAgeSeconds;
  std::vector<WastedResource> out;
  for (const auto& snapshot : snapshots) {
    if (!snapshot_shown_settled(snapshot)) continue;
    const json::Value* created = json::member(snapshot, "creationTimestamp");
    if (!created || !created->is_string()) continue;
    auto instant = net::parse_rfc3339(created->get<std::string>());
    if (!instant || !(*instant < cutoff)) continue;
    std::string region = "global";
    const json::Value* locations = json::member(snapshot, "storageLocations");
    if (locations && locations->is_array() && !locations->empty() && locations->front().is_string())
      region = locations->front().get<std::string>();
    std::string name = name_of(snapshot);
    out.push_back(finding(name, std::move(region), "Snapshot", "Old Snapshot: " + name, 3.0));
  }
  return out;
}

namespace {

// Whether a bucket holds nothing: no object version of any kind (objects.list with versions=true
// also lists noncurrent versions, which cost money and restore deleted data) and no multipart
// upload in progress (listed by the XML API only). Throws when either listing fails.
bool bucket_is_empty(const GcpScanner& scanner, const std::string& token, const std::string& bucket) {
  const std::string base = scanner.settings().storage_base_url;
  json::Value objects = json::parse(
      scanner.get(token, base + "/storage/v1/b/" + net::percent_encode(bucket) + "/o?versions=true&maxResults=1"));
  const json::Value* items = json::member(objects, "items");
  if (items && items->is_array() && !items->empty()) return false;
  const net::XmlDoc uploads = net::read_xml_answer(
      scanner.send(token, "GET", base + "/" + net::percent_encode(bucket) + "?uploads&max-uploads=1"),
      "GCS ListMultipartUploads");
  return !uploads->document_element().child("Upload");
}

}  // namespace

CheckResult GcpScanner::scan_storage_buckets() const {
  std::string token = get_token();
  std::vector<GcpBucket> buckets;
  for_each_page(token, settings().storage_base_url + "/storage/v1/b?project=" + net::percent_encode(key().project_id),
                [&](const std::string& body) {
                  auto page = json::from_text<GcpBucketList>(body);
                  if (page.items)
                    for (auto& bucket : *page.items) buckets.push_back(std::move(bucket));
                  return page.nextPageToken.value_or("");
                });
  // A bucket another bucket writes its usage logs to is in use, however empty it is now.
  std::set<std::string> log_targets;
  for (const auto& bucket : buckets)
    if (bucket.logging && bucket.logging->logBucket) log_targets.insert(*bucket.logging->logBucket);
  CheckResult out;
  for (auto& bucket : buckets) {
    std::string region = bucket.location.value_or("global");
    // A listing that fails in any way says nothing about emptiness: the lifecycle test follows,
    // and a bucket it passes is unjudged rather than clean.
    bool empty = false;
    std::string unread;
    try {
      empty = !log_targets.contains(bucket.name) && bucket_is_empty(*this, token, bucket.name);
    } catch (const std::exception& e) {
      unread = e.what();
    }
    if (empty) {
      out.found.push_back(finding(std::move(bucket.name), std::move(region), "GCS Bucket",
                                  "Empty bucket (0 objects). Review for deletion.", 0.0));
      continue;
    }
    bool has_rule = bucket.lifecycle && bucket.lifecycle->rule && !bucket.lifecycle->rule->empty();
    if (has_rule) {
      if (!unread.empty()) out.unjudged.push_back({1, std::move(unread), bucket.name + " objects"});
      continue;
    }
    out.found.push_back(finding(std::move(bucket.name), std::move(region), "GCS Bucket",
                                "No lifecycle policy configured for " + bucket.storageClass.value_or("STANDARD") +
                                    " storage class bucket. Suggest archiving cold objects.",
                                5.0, "ARCHIVE"));
  }
  return out;
}

std::vector<WastedResource> GcpScanner::scan_idle_vm_recommendations(std::string_view location) const {
  std::string token = get_token();
  std::vector<GcpRecommendation> recommendations;
  for_each_page(token,
                settings().recommender_base_url + "/v1/projects/" + net::percent_encode(key().project_id) +
                    "/locations/" + net::percent_encode(location) +
                    "/recommenders/google.compute.instance.IdleResourceRecommender/recommendations?filter=" +
                    net::percent_encode(kActiveRecommendations),
                [&](const std::string& body) {
                  auto page = json::from_text<GcpRecommendationList>(body);
                  if (page.recommendations)
                    for (auto& r : *page.recommendations)
                      if (!r.stateInfo || !r.stateInfo->state || *r.stateInfo->state == "ACTIVE")
                        recommendations.push_back(std::move(r));
                  return page.nextPageToken.value_or("");
                });
  std::vector<WastedResource> out;
  std::size_t position = 0;
  for (auto& recommendation : recommendations) {
    ++position;
    std::string units = "0";
    if (const auto& projection = recommendation.primaryImpact.costProjection; projection && projection->cost.units)
      units = *projection->cost.units;
    auto amount = text::parse_double(units);
    double cost = amount ? std::fabs(*amount) : 0.0;
    std::string id;
    if (recommendation.name) {
      const std::string& name = *recommendation.name;
      auto slash = name.rfind('/');
      std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
      if (!last.empty()) id = "gcp-rec-" + last;
    }
    if (id.empty()) id = "gcp-rec-" + std::string(location) + "-" + std::to_string(position);
    out.push_back(finding(std::move(id), std::string(location), "Compute Instance",
                          std::move(recommendation.description), cost, "RIGHTSIZE"));
  }
  return out;
}

namespace {

std::string operation_failure(const std::string& what, const json::Value& error) {
  std::string text = "GCP " + what + " failed";
  const json::Value* errors = json::member(error, "errors");
  if (errors && errors->is_array() && !errors->empty())
    for (const char* key : {"code", "message"})
      if (const json::Value* part = json::member((*errors)[0], key); part && part->is_string())
        text += ": " + part->get<std::string>();
  return text;
}

// Whether an Operation is DONE; one that ended with `error`, or that is no Operation, throws.
bool operation_done(const std::string& body, const std::string& what) {
  json::Value operation;
  try {
    operation = json::parse(body);
  } catch (const std::exception&) {
  }
  if (!operation.is_object())
    throw std::runtime_error("GCP " + what + " answered no Operation: the delete is not known to be done");
  if (const json::Value* error = json::member(operation, "error"))
    throw std::runtime_error(operation_failure(what, *error));
  const json::Value* status = json::member(operation, "status");
  const std::string state = status && status->is_string() ? status->get<std::string>() : std::string();
  if (state == "DONE") return true;
  if (state == "PENDING" || state == "RUNNING") return false;
  throw std::runtime_error("GCP " + what +
                           " answered an Operation in no known state: the delete is not known to be done");
}

// A delete is done when its Operation is DONE without `error`. A PENDING or RUNNING one is read
// again at its address in the resource's scope ("/zones/{z}", "/regions/{r}" or "/global")
// within the scanner's polling bounds.
void finish_operation(const GcpScanner& scanner, const std::string& token, const net::Response& response,
                      const std::string& scope, const std::string& what) {
  if (!response.ok()) throw net::service_error("GCP", what, response.status, response.body);
  if (operation_done(response.body, what)) return;
  const json::Value operation = json::parse(response.body);
  const json::Value* name = json::member(operation, "name");
  if (!name || !name->is_string() || name->get_ref<const std::string&>().empty())
    throw std::runtime_error("GCP " + what + " answered an unfinished Operation without a name");
  const std::string url = scanner.compute_url(scope + "/operations/" + net::percent_encode(name->get<std::string>()));
  net::wait_for_operation(scanner.settings().operation_polling, "GCP " + what, std::nullopt,
                          [&] { return net::OperationState{operation_done(scanner.get(token, url), what)}; });
}

}  // namespace

void GcpScanner::delete_disk(std::string_view region, std::string_view name) const {
  bool regional = region.starts_with("regions/");
  std::string_view location = regional ? region.substr(8) : region;
  if (!is_resource_name(name) || !is_location_name(location))
    throw std::runtime_error("GCP disk '" + std::string(name) + "' in '" + std::string(region) +
                             "' is not a Compute Engine disk name and location");
  const std::string scope = std::string(regional ? "/regions/" : "/zones/") + std::string(location);
  std::string token = get_token();
  finish_operation(*this, token, send(token, "DELETE", compute_url(scope + "/disks/" + std::string(name))), scope,
                   "disks.delete");
}

void GcpScanner::release_address(std::string_view region, std::string_view name) const {
  std::string_view location = region.starts_with("regions/") ? region.substr(8) : region;
  bool global = location == "global";
  if (!is_resource_name(name) || (!global && !is_location_name(location)))
    throw std::runtime_error("GCP address '" + std::string(name) + "' in '" + std::string(region) +
                             "' is not a Compute Engine address name and region");
  const std::string scope = global ? std::string("/global") : "/regions/" + std::string(location);
  std::string token = get_token();
  finish_operation(*this, token, send(token, "DELETE", compute_url(scope + "/addresses/" + std::string(name))), scope,
                   "addresses.delete");
}

}  // namespace veydrin::gcp
