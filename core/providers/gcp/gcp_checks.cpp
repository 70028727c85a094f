// The Google Cloud resource checks: unattached disks, unused addresses, old snapshots, buckets
// that are empty or have no lifecycle rule, and the Recommender's idle machines; and the
// Compute Engine deletes of the cleanup.
#include <cmath>
#include <set>
#include <stdexcept>

#include "core/json/codec.h"
#include "core/net/error_answer.h"
#include "core/net/timestamp.h"
#include "core/net/url.h"
#include "core/net/xml_answer.h"
#include "core/providers/gcp/gcp_aggregated.h"
#include "core/providers/gcp/gcp_judgements.h"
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

}  // namespace

CheckResult GcpScanner::scan_disks() const {
  CheckResult out;
  GcpJudge judge{*this, out.unjudged};
  auto unreachable =
      for_each_aggregated(*this, "/aggregated/disks", "disks", [&](const std::string& scope, const json::Value& disk) {
        add_judged(out, judge_disk(judge, scope, disk, DiskRule::plain));
      });
  out.unjudged.insert(out.unjudged.end(), unreachable.begin(), unreachable.end());
  return out;
}

CheckResult GcpScanner::scan_addresses() const {
  CheckResult out;
  GcpJudge judge{*this, out.unjudged};
  auto unreachable = for_each_aggregated(*this, "/aggregated/addresses", "addresses",
                                         [&](const std::string& scope, const json::Value& address) {
                                           add_judged(out, judge_address(judge, scope, address, false));
                                         });
  out.unjudged.insert(out.unjudged.end(), unreachable.begin(), unreachable.end());
  return out;
}

CheckResult GcpScanner::scan_snapshots() const {
  std::string token = get_token();
  std::vector<json::Value> snapshots;
  for_each_page(token, compute_url("/global/snapshots"), [&](const std::string& body) {
    json::Value page = json::parse(body);
    if (const json::Value* items = json::member(page, "items"); items && items->is_array())
      for (auto& item : *items) snapshots.push_back(std::move(item));
    return page_token(page);
  });
  CheckResult out;
  GcpJudge judge{*this, out.unjudged};
  for (const auto& snapshot : snapshots) add_judged(out, judge_snapshot(judge, snapshot));
  return out;
}

namespace {

// Whether a listing answers at least one item; throws when it fails.
bool lists_any(const GcpScanner& scanner, const std::string& token, const std::string& url) {
  const json::Value answer = json::parse(scanner.get(token, url));
  const json::Value* items = json::member(answer, "items");
  return items && items->is_array() && !items->empty();
}

// Why a bucket is not empty, or nullopt when it holds nothing: no object version of any kind
// (objects.list with versions=true also lists noncurrent versions, which cost money and restore
// deleted data), no soft-deleted object (listed apart, with softDeleted=true: they are billed
// and can be restored until their retention ends), and no multipart upload in progress (listed
// by the XML API only). Throws when a listing fails.
Kept bucket_contents(const GcpScanner& scanner, const std::string& token, const std::string& bucket) {
  const std::string base = scanner.settings().storage_base_url;
  const std::string objects = base + "/storage/v1/b/" + net::percent_encode(bucket) + "/o?maxResults=1&";
  if (lists_any(scanner, token, objects + "versions=true")) return std::string("holds objects");
  if (lists_any(scanner, token, objects + "softDeleted=true")) return std::string("holds soft-deleted objects");
  const net::XmlDoc uploads = net::read_xml_answer(
      scanner.send(token, "GET", base + "/" + net::percent_encode(bucket) + "?uploads&max-uploads=1"),
      "GCS ListMultipartUploads");
  if (uploads->document_element().child("Upload")) return std::string("holds an upload in progress");
  return std::nullopt;
}

// Why an empty bucket is still in use: another bucket writes its usage logs to it, or it sends
// Pub/Sub notifications (notificationConfigs) that something subscribes to. Throws when the
// notification list fails.
Kept bucket_use(const GcpScanner& scanner, const std::string& token, const std::string& bucket,
                const std::set<std::string>& log_targets) {
  if (log_targets.contains(bucket)) return std::string("in use: receives another bucket's usage logs");
  if (lists_any(scanner, token,
                scanner.settings().storage_base_url + "/storage/v1/b/" + net::percent_encode(bucket) +
                    "/notificationConfigs"))
    return std::string("in use: sends Pub/Sub notifications");
  return std::nullopt;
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
  std::set<std::string> log_targets;
  for (const auto& bucket : buckets)
    if (bucket.logging && bucket.logging->logBucket) log_targets.insert(*bucket.logging->logBucket);
  CheckResult out;
  GcpJudge judge{*this, out.unjudged};
  for (auto& bucket : buckets) {
    // A bucket made within the look-back may be filled yet: neither advice holds for it.
    if (bucket.timeCreated) {
      const json::Value created = *bucket.timeCreated;
      auto recent = judge.within_look_back(bucket.name, "timeCreated", &created);
      if (!recent || *recent) continue;
    }
    std::string region = bucket.location.value_or("global");
    // A listing that fails in any way says nothing about emptiness: the lifecycle test follows,
    // and a bucket it passes is unjudged rather than clean.
    bool empty = false;
    std::string unread;
    try {
      empty = !bucket_contents(*this, token, bucket.name) && !bucket_use(*this, token, bucket.name, log_targets);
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

CheckResult GcpScanner::scan_idle_vm_recommendations(std::string_view location) const {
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
  CheckResult out;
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
    out.found.push_back(finding(std::move(id), std::string(location), "Compute Instance",
                                std::move(recommendation.description), cost, "RIGHTSIZE"));
  }
  return out;
}

}  // namespace veydrin::gcp
