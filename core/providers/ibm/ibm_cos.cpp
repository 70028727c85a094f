// Cloud Object Storage: the bucket list and two tests per bucket over the shared S3 client, with
// an IAM token in place of SigV4 and the service instance candidates tried in turn.
#include <set>
#include <stdexcept>

#include "core/net/bearer_api.h"
#include "core/net/error_answer.h"
#include "core/net/paging.h"
#include "core/net/s3/s3_client.h"
#include "core/providers/ibm/ibm_scanner.h"
#include "core/providers/object_storage/bucket_emptiness.h"
#include "core/providers/object_storage/bucket_targets.h"
#include "core/text/utf8.h"

namespace veydrin::ibm {
namespace {

void push_unique_string(std::vector<std::string>& list, std::set<std::string>& seen, std::string_view value) {
  std::string trimmed(text::trim(value));
  if (trimmed.empty() || !seen.insert(trimmed).second) return;
  list.push_back(std::move(trimmed));
}

const std::string* string_member(const json::Value& item, const char* name) {
  if (!item.is_object()) return nullptr;
  auto it = item.find(name);
  return it != item.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

std::string candidate_name(const std::optional<std::string>& candidate, const std::optional<std::string>& configured) {
  if (!candidate) return "no service instance id header";
  if (candidate == configured) return "configured service instance id";
  return "auto-discovered service instance id";
}

constexpr object_storage::StorageMember kCosMember{"IBM", "COS Bucket", "Empty bucket (0 objects)."};

// Resource instances are read 200 at a time; discovery stops after this many pages.
constexpr int kMaxInstancePages = 100;

bool is_success(long status) { return status >= 200 && status < 300; }

// Why a bucket request gave nothing readable: the status of the answer kept, else the last error.
std::string unread_reason(const CosPass& pass) {
  if (pass.answer) return "HTTP " + std::to_string(pass.answer->status);
  return pass.last_error.empty() ? std::string("no answer") : pass.last_error;
}

}  // namespace

std::string cos_region_of(std::string_view location_constraint) {
  // A provisioning code is the location and the storage class: "us-south-standard", "eu-cold",
  // "ams03-smart", "jp-tok-onerate_active".
  static constexpr std::string_view kClasses[] = {"standard", "vault", "cold", "flex", "smart", "onerate_active"};
  auto dash = location_constraint.rfind('-');
  if (dash != std::string_view::npos)
    for (auto storage_class : kClasses)
      if (location_constraint.substr(dash + 1) == storage_class)
        return std::string(location_constraint.substr(0, dash));
  return std::string(location_constraint);
}

namespace {}  // namespace

bool is_cos_resource_instance(const json::Value& resource) {
  std::string joined;
  for (const char* name : {"resource_id", "crn", "name", "resource_name", "type"})
    if (const auto* value = string_member(resource, name)) joined += *value + " ";
  std::string lower = text::to_lower_unicode(joined);
  return lower.find("cloud-object-storage") != std::string::npos ||
         lower.find("cloud object storage") != std::string::npos;
}

std::optional<std::string> extract_resource_guid_from_id(std::string_view id) {
  std::string_view trimmed = text::trim(id);
  if (trimmed.empty()) return std::nullopt;
  auto slash = trimmed.rfind('/');
  std::string_view last = text::trim(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
  if (last.empty()) return std::nullopt;
  return std::string(last);
}

bool cos_lifecycle_missing(long status, std::string_view body) {
  if (status < 0 || status > 0xffff) return false;
  return object_storage::lifecycle_missing(static_cast<std::uint16_t>(status), body) ||
         text::to_lower_ascii(body).find("lifecycle configuration does not exist") != std::string::npos;
}

std::vector<std::string> IbmScanner::discover_cos_service_instance_ids(const std::string& token) const {
  std::vector<std::string> ids;
  std::set<std::string> seen;
  // The resource controller pages by next_url, a path on its own host; discovery only adds
  // candidates, so a page that fails ends it with what was found (the configured id and no header
  // remain).
  const std::string& base = settings_.resource_controller_base_url;
  const std::string first = "/v2/resource_instances?type=service_instance&limit=200";
  net::for_each_token_page(
      {kMaxInstancePages, {}},
      [&](const std::string& next_url) -> std::string {
        json::Value answer;
        try {
          net::Response response = http_.send(net::bearer_request("GET", base + (next_url.empty() ? first : next_url),
                                                                  token, settings_.route, settings_.limits));
          if (!response.ok()) return "";
          answer = json::parse(response.body);
        } catch (const std::exception&) {
          return "";
        }
        auto resources = answer.is_object() ? answer.find("resources") : answer.end();
        if (!answer.is_object() || resources == answer.end() || !resources->is_array()) return "";
        for (const auto& resource : *resources) {
          if (!is_cos_resource_instance(resource)) continue;
          if (const auto* guid = string_member(resource, "guid")) push_unique_string(ids, seen, *guid);
          if (const auto* id = string_member(resource, "id")) {
            push_unique_string(ids, seen, *id);
            if (auto last = extract_resource_guid_from_id(*id)) push_unique_string(ids, seen, *last);
          }
          if (const auto* crn = string_member(resource, "crn")) push_unique_string(ids, seen, *crn);
        }
        // The next page stays on the resource controller's own host.
        const auto* next = string_member(answer, "next_url");
        return next && next->starts_with("/v2/resource_instances?") ? *next : std::string();
      },
      net::RepeatedToken::ends_listing);
  return ids;
}

IbmScanner::Candidates IbmScanner::resolve_cos_service_instance_candidates(const std::string& token) const {
  auto discovered = discover_cos_service_instance_ids(token);
  Candidates out;
  out.discovered = discovered.size();
  if (cos_service_instance_id_) out.list.emplace_back(*cos_service_instance_id_);
  out.list.emplace_back(std::nullopt);
  for (auto& id : discovered)
    if (std::find(out.list.begin(), out.list.end(), std::optional<std::string>(id)) == out.list.end())
      out.list.emplace_back(std::move(id));
  return out;
}

CosPass IbmScanner::cos_get_text_with_candidates(const std::string& token, const std::string& bucket,
                                                 const std::vector<std::pair<std::string, std::string>>& query,
                                                 const std::vector<std::optional<std::string>>& candidates) const {
  CosPass pass;
  std::string endpoint = cos_endpoint();
  for (const auto& candidate : candidates) {
    net::S3Config config;
    config.endpoint = endpoint;
    config.http = http_;
    config.route = settings_.route;
    config.limits = settings_.limits;
    std::optional<std::string> header;
    if (candidate && !text::is_blank(*candidate)) header = std::string(text::trim(*candidate));
    config.bearer = net::S3BearerAuth{token, header};
    net::Response response;
    try {
      response = net::S3Client(std::move(config)).send("GET", bucket, "", query);
    } catch (const std::exception& e) {
      pass.last_error = e.what();
      continue;
    }
    if (response.ok() || response.status == 404) {
      pass.answer = CosAnswer{std::move(response.body), response.status, candidate};
      return pass;
    }
    if (!pass.answer) pass.answer = CosAnswer{std::move(response.body), response.status, candidate};
  }
  return pass;
}

CheckResult IbmScanner::scan_cos() const {
  std::string token = get_token();
  auto candidates = resolve_cos_service_instance_candidates(token).list;
  // The extended listing names each bucket's provisioning code; it pages by marker.
  std::vector<net::S3ListedBucket> buckets;
  std::optional<std::string> working;
  bool first_page = true;
  net::for_each_token_page(net::list_page_bound("IBM COS ListBuckets"), [&](const std::string& marker) {
    std::vector<std::pair<std::string, std::string>> query{{"extended", ""}};
    if (!marker.empty()) query.emplace_back("marker", marker);
    CosPass listing = cos_get_text_with_candidates(
        token, "", query, first_page ? candidates : std::vector<std::optional<std::string>>{working});
    first_page = false;
    // No bucket list is a failed check, not an account without buckets.
    if (!listing.answer) throw std::runtime_error("IBM COS bucket list failed: " + listing.last_error);
    if (!is_success(listing.answer->status))
      throw net::service_error("IBM COS", "/", listing.answer->status, listing.answer->body);
    working = listing.answer->candidate;
    auto listed = net::read_bucket_listing(listing.answer->body);
    buckets.insert(buckets.end(), listed.buckets.begin(), listed.buckets.end());
    return listed.is_truncated && !listed.buckets.empty() ? listed.buckets.back().name : std::string();
  });

  // The candidate that answered the list goes first for every bucket.
  std::vector<std::optional<std::string>> ordered{working};
  for (auto& candidate : candidates)
    if (candidate != working) ordered.push_back(std::move(candidate));

  CheckResult out;
  object_storage::AccountTargets targets;
  for (const auto& bucket : buckets) {
    std::string name(text::trim(bucket.name));
    if (name.empty()) continue;
    // An empty <LocationConstraint> stands: the finding's region is then empty.
    std::string region = bucket.location ? cos_region_of(*bucket.location) : region_;
    object_storage::BucketFacts facts;
    constexpr auto kDialect = object_storage::ListingDialect::s3_xml;
    auto verdict = object_storage::judge_bucket_emptiness(kDialect, [&](object_storage::ListingKind kind) {
      CosPass pass = cos_get_text_with_candidates(token, name, object_storage::listing_params(kDialect, kind), ordered);
      if (!pass.answer) throw std::runtime_error(unread_reason(pass));
      return object_storage::StorageAnswer{static_cast<std::uint16_t>(pass.answer->status), pass.answer->body};
    });
    facts.emptiness = verdict.emptiness;
    facts.undecided_because = verdict;
    targets.note(name, verdict.targets);
    CosPass lifecycle;
    if (facts.emptiness != object_storage::Emptiness::empty) {
      lifecycle = cos_get_text_with_candidates(token, name, {{"lifecycle", ""}}, ordered);
      if (lifecycle.answer && cos_lifecycle_missing(lifecycle.answer->status, lifecycle.answer->body))
        facts.lifecycle = object_storage::Lifecycle::missing;
      else if (lifecycle.answer && is_success(lifecycle.answer->status))
        facts.lifecycle = object_storage::Lifecycle::present;
    }
    if (auto finding = object_storage::bucket_finding(kCosMember, name, region, facts))
      out.found.push_back(std::move(*finding));
    // Clean only when it is known to hold something and to have a lifecycle rule.
    object_storage::add_undecided_emptiness(out.unjudged, name, verdict);
    if (facts.emptiness != object_storage::Emptiness::empty && facts.lifecycle == object_storage::Lifecycle::undecided)
      add_unjudged(out.unjudged, name, "lifecycle", unread_reason(lifecycle));
  }
  targets.weigh(out);
  return out;
}

std::string IbmScanner::check_cos_access_summary() const {
  std::string token = get_token();
  auto candidates = resolve_cos_service_instance_candidates(token);
  std::string count = std::to_string(candidates.discovered);
  CosPass listing;
  try {
    listing = cos_get_text_with_candidates(token, "", {}, candidates.list);
  } catch (const std::exception&) {
    // an endpoint that cannot be built is as unreachable as one that does not answer
  }
  if (!listing.answer) return "COS check: endpoint unreachable (auto-discovered candidates: " + count + ").";
  std::string name = candidate_name(listing.answer->candidate, cos_service_instance_id_);
  long status = listing.answer->status;
  if (status >= 200 && status < 300)
    return "COS check: reachable using " + name + " (auto-discovered candidates: " + count + ").";
  return "COS check: returned HTTP " + std::to_string(status) + " using " + name +
         " (auto-discovered candidates: " + count + ").";
}

}  // namespace veydrin::ibm
