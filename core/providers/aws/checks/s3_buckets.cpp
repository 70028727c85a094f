// S3 buckets: empty buckets, and buckets with data but no lifecycle rules. Buckets are listed
// account-wide; each is judged in its own region, where its requests and its size metric are
// answered. A bucket whose answers cannot decide it is unjudged, never clean. A bucket created
// within the look-back is left alone: it may be about to be filled.
#include <map>

#include "core/json/number_format.h"
#include "core/net/timestamp.h"
#include "core/providers/aws/checks.h"
#include "core/providers/object_storage/bucket_emptiness.h"
#include "core/providers/object_storage/bucket_targets.h"

namespace veydrin::aws {
namespace {

constexpr double kS3GbMonthlyPrice = 0.022;
constexpr double kS3UnknownSizeMonthlyCost = 5.0;
constexpr std::int64_t kBucketSizeDays = 3;  // the size is published once a day
constexpr int kBucketsPerPage = 1000;        // asking with a page size makes S3 name each bucket's region

enum class Contents { empty, objects, unknown };

// What a bucket's listings say about its contents, and why that is unknown when it is.
struct Holding {
  Contents contents;
  std::string unknown_because;
};

// One ListObjectsV2 page of at most one key: what it says about the bucket.
Holding bucket_contents(const net::S3Client& s3, const std::string& bucket) {
  net::S3ListObjectsRequest one_key;
  one_key.max_keys = 1;
  net::S3ObjectPage page;
  try {
    page = s3.list_objects_v2(bucket, one_key);
  } catch (const net::Error& e) {
    return {Contents::unknown, e.what()};  // not judged empty; the size alone can still qualify it
  }
  const bool listed = page.has_contents && !page.contents.empty();
  if (page.key_count && *page.key_count != 0) {
    if (listed || *page.key_count > 0) return {Contents::objects, {}};
    return {Contents::unknown, "the listing's KeyCount is negative"};
  }
  if (listed) return {Contents::objects, {}};
  // A versioned bucket with only noncurrent versions or delete markers lists no object, yet it
  // holds billed data and cannot be deleted as empty.
  // Parts of an upload in progress are billed data too, and the upload fails if the bucket goes.
  net::S3VersionsRequest one_version;
  one_version.max_keys = 1;
  net::S3UploadsRequest one_upload;
  one_upload.max_uploads = 1;
  try {
    auto versions = s3.list_object_versions(bucket, one_version);
    if (!versions.versions.empty() || !versions.delete_markers.empty()) return {Contents::objects, {}};
    if (!s3.list_multipart_uploads(bucket, one_upload).uploads.empty()) return {Contents::objects, {}};
    return {Contents::empty, {}};
  } catch (const net::Error& e) {
    return {Contents::unknown, e.what()};
  }
}

enum class Website { none, configured, unknown };

// An empty bucket configured as a website (often only to redirect a domain) still serves that
// domain, and deleting it frees its name for anyone to take.
Website bucket_website(const net::S3Client& s3, const std::string& bucket, std::string& unknown_because) {
  try {
    s3.call("GetBucketWebsite", "GET", bucket, {}, {{"website", ""}});
    return Website::configured;
  } catch (const net::Error& e) {
    if (e.kind() == net::ErrorKind::service && e.code() == "NoSuchWebsiteConfiguration") return Website::none;
    unknown_because = e.what();
    return Website::unknown;
  }
}

enum class Lifecycle { missing, present, unknown };

// Only "no configuration" or an empty rule list means the rules are missing; a denied or failed
// request proves nothing either way, and `unknown_because` tells why.
Lifecycle bucket_lifecycle(const net::S3Client& s3, const std::string& bucket, std::string& unknown_because) {
  try {
    return s3.get_bucket_lifecycle_configuration(bucket).empty() ? Lifecycle::missing : Lifecycle::present;
  } catch (const net::Error& e) {
    if (e.kind() == net::ErrorKind::service && e.code() == "NoSuchLifecycleConfiguration") return Lifecycle::missing;
    unknown_because = e.what();
    return Lifecycle::unknown;
  }
}

// One bucket, judged by a scanner of its own region: the empty-bucket or the lifecycle finding, or
// none; what could not be read about it goes to `unjudged`.
std::optional<WastedResource> judge_bucket(const Scanner& scanner, const std::string& name,
                                           std::vector<Unjudged>& unjudged) {
  const Holding holding = bucket_contents(scanner.s3, name);
  if (holding.contents == Contents::empty) {
    std::string unread;
    switch (bucket_website(scanner.s3, name, unread)) {
      case Website::configured:
        return std::nullopt;
      case Website::unknown:
        add_unjudged(unjudged, name, "website", std::move(unread));
        return std::nullopt;
      case Website::none:
        break;
    }
    return WastedResource{
        name, "AWS",   scanner.region, "S3 Bucket", "Empty bucket (0 objects). Suggest deletion if no longer needed.",
        0.0,  "DELETE"};
  }
  // The size is published per storage class; without StorageType there is no datapoint.
  // The size only prices the finding: a bucket without a datapoint is costed at the flat rate.
  auto bytes = scanner.read_metric({"AWS/S3",
                                    "BucketSizeBytes",
                                    {{"BucketName", name}, {"StorageType", "StandardStorage"}},
                                    kBucketSizeDays,
                                    86'400,
                                    NoDatapoints::zero},
                                   Statistic::maximum, unjudged);
  const double gb = bytes.value_or(0.0) / kBytesPerGb;
  std::string unread;
  const Lifecycle lifecycle = bucket_lifecycle(scanner.s3, name, unread);
  if (lifecycle == Lifecycle::unknown) add_unjudged(unjudged, name, "lifecycle", std::move(unread));
  if (lifecycle != Lifecycle::missing) return std::nullopt;
  if (holding.contents != Contents::objects && !(gb > 1.0)) {
    // Without rules the bucket is a finding whether it is empty or not; which one is unknown.
    if (holding.contents == Contents::unknown) add_unjudged(unjudged, name, "objects", holding.unknown_because);
    return std::nullopt;
  }
  return WastedResource{name,
                        "AWS",
                        scanner.region,
                        "S3 Bucket",
                        "No lifecycle policy configured for non-empty bucket (" + json::format_fixed(gb, 1) +
                            " GB estimated). Suggest moving cold data to cheaper tiers.",
                        gb > 0 ? gb * kS3GbMonthlyPrice : kS3UnknownSizeMonthlyCost,
                        "ARCHIVE"};
}

}  // namespace

// What the bucket names as its replication destinations and logging target, asked in its region.
object_storage::NamedTargets bucket_targets(const Scanner& scanner, const std::string& name) {
  constexpr auto kDialect = object_storage::ListingDialect::s3_xml;
  return object_storage::read_named_targets(kDialect, [&](object_storage::ListingKind kind) {
    net::Response answer = scanner.s3.send("GET", name, "", object_storage::listing_params(kDialect, kind));
    return object_storage::StorageAnswer{static_cast<std::uint16_t>(answer.status), std::move(answer.body)};
  });
}

CheckResult scan_s3_buckets(const Scanner& scanner) {
  scanner.window_start(kBucketSizeDays);  // refuse an impossible window before any request
  const std::int64_t created_before = scanner.window_start(scanner.scan_policy.lookback_days);
  CheckResult out;
  object_storage::AccountTargets targets;
  std::map<std::string, Scanner> elsewhere;  // scanners of the other regions that hold buckets
  net::S3ListBucketsRequest listing;
  listing.max_buckets = kBucketsPerPage;
  for (const auto& bucket : scanner.s3.list_buckets(listing)) {
    if (bucket.name.empty()) continue;
    std::optional<std::string> bucket_region = bucket.region;
    if (!bucket_region) {
      try {
        bucket_region = scanner.s3.bucket_region(bucket.name);
      } catch (const net::Error&) {
        // judged here: its requests fail and leave it unjudged if it lives elsewhere
      }
    }
    const Scanner* there = &scanner;
    if (bucket_region && *bucket_region != scanner.region) {
      auto found = elsewhere.find(*bucket_region);
      if (found == elsewhere.end()) {
        try {
          found = elsewhere.emplace(*bucket_region, scanner.in_region(*bucket_region)).first;
        } catch (const net::Error& e) {  // a region name no endpoint can be made for
          add_unjudged(out.unjudged, bucket.name, "region " + *bucket_region, e.what());
          targets.note(bucket.name, object_storage::NamedTargets{{}, "region " + *bucket_region, e.what()});
          continue;
        }
      }
      there = &found->second;
    }
    const auto created = bucket.creation_date ? net::parse_rfc3339(*bucket.creation_date) : std::nullopt;
    if (!created)
      add_unjudged(out.unjudged, bucket.name, "CreationDate", "no readable time it was created");
    else if (*created <= created_before)
      if (auto finding = judge_bucket(*there, bucket.name, out.unjudged)) out.found.push_back(std::move(*finding));
    // Even a bucket left alone may name another.
    targets.note(bucket.name, bucket_targets(*there, bucket.name));
  }
  targets.weigh(out);
  return out;
}

}  // namespace veydrin::aws
