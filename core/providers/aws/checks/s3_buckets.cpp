// S3 buckets: empty buckets, and buckets with data but no lifecycle rules. Buckets are listed account-wide; each is
// judged in its own region, where its requests and its size metric are answered. A bucket whose answers cannot decide
// it is unjudged, never clean.
#include <map>

#include "core/json/number_format.h"
#include "core/providers/aws/checks.h"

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
  net::S3VersionsRequest one_version;
  one_version.max_keys = 1;
  try {
    auto versions = s3.list_object_versions(bucket, one_version);
    if (versions.versions.empty() && versions.delete_markers.empty()) return {Contents::empty, {}};
    return {Contents::objects, {}};
  } catch (const net::Error& e) {
    return {Contents::unknown, e.what()};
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
  if (holding.contents == Contents::empty)
    return WastedResource{
        name, "AWS",   scanner.region, "S3 Bucket", "Empty bucket (0 objects). Suggest deletion if no longer needed.",
        0.0,  "DELETE"};
  // The size is published per storage class; without StorageType there is no datapoint.
  auto bytes = scanner.read_metric(
      {"AWS/S3", "BucketSizeBytes", {{"BucketName", name}, {"StorageType", "StandardStorage"}}, kBucketSizeDays},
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

CheckResult scan_s3_buckets(const Scanner& scanner) {
  scanner.window_start(kBucketSizeDays);  // refuse an impossible window before any request
  CheckResult out;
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
          continue;
        }
      }
      there = &found->second;
    }
    if (auto finding = judge_bucket(*there, bucket.name, out.unjudged)) out.found.push_back(std::move(*finding));
  }
  return out;
}

}  // namespace veydrin::aws
