// S3 bucket check of the AWS scanner: empty buckets, and buckets with data but no lifecycle
// rules. Buckets are listed account-wide; each is judged in its own region, where its requests and
// its size metric are answered.
#include <map>

#include "core/json/number_format.h"
#include "core/providers/aws/scanner.h"

namespace veydrin::aws {
namespace {

constexpr double kBytesPerGb = 1024.0 * 1024.0 * 1024.0;
constexpr double kS3GbMonthlyPrice = 0.022;
constexpr double kS3UnknownSizeMonthlyCost = 5.0;
constexpr std::int64_t kBucketSizeDays = 3;  // the size is published once a day
constexpr int kBucketsPerPage = 1000;        // asking with a page size makes S3 name each bucket's region

enum class Contents { empty, objects, unknown };

// One ListObjectsV2 page of at most one key: what it says about the bucket.
Contents bucket_contents(const net::S3Client& s3, const std::string& bucket) {
  net::S3ListObjectsRequest one_key;
  one_key.max_keys = 1;
  net::S3ObjectPage page;
  try {
    page = s3.list_objects_v2(bucket, one_key);
  } catch (const net::Error&) {
    return Contents::unknown;  // not judged empty; the size alone can still qualify it
  }
  const bool listed = page.has_contents && !page.contents.empty();
  if (page.key_count && *page.key_count != 0)
    return listed || *page.key_count > 0 ? Contents::objects : Contents::unknown;
  if (listed) return Contents::objects;
  // A versioned bucket with only noncurrent versions or delete markers lists no object, yet it
  // holds billed data and cannot be deleted as empty.
  net::S3VersionsRequest one_version;
  one_version.max_keys = 1;
  try {
    auto versions = s3.list_object_versions(bucket, one_version);
    return versions.versions.empty() && versions.delete_markers.empty() ? Contents::empty : Contents::objects;
  } catch (const net::Error&) {
    return Contents::unknown;
  }
}

// Only "no configuration" or an empty rule list means the rules are missing; a denied or failed
// request proves nothing, so it never makes a finding.
bool lifecycle_missing(const net::S3Client& s3, const std::string& bucket) {
  try {
    return s3.get_bucket_lifecycle_configuration(bucket).empty();
  } catch (const net::Error& e) {
    return e.kind() == net::ErrorKind::service && e.code() == "NoSuchLifecycleConfiguration";
  }
}

}  // namespace

std::vector<WastedResource> Scanner::scan_s3_buckets() const {
  window_start(kBucketSizeDays);  // refuse an impossible window before any request
  std::vector<WastedResource> out;
  std::map<std::string, Scanner> elsewhere;  // scanners of the other regions that hold buckets
  net::S3ListBucketsRequest listing;
  listing.max_buckets = kBucketsPerPage;
  for (const auto& bucket : s3.list_buckets(listing)) {
    if (bucket.name.empty()) continue;
    std::optional<std::string> bucket_region = bucket.region;
    if (!bucket_region) {
      try {
        bucket_region = s3.bucket_region(bucket.name);
      } catch (const net::Error&) {
        // judged here: its requests fail and make no finding if it lives elsewhere
      }
    }
    const Scanner* there = this;
    if (bucket_region && *bucket_region != region) {
      auto found = elsewhere.find(*bucket_region);
      if (found == elsewhere.end()) {
        try {
          found = elsewhere.emplace(*bucket_region, in_region(*bucket_region)).first;
        } catch (const net::Error& e) {  // a region name no endpoint can be made for
          unreadable_metrics.push_back(bucket.name + " region " + *bucket_region + ": " + e.what());
          continue;
        }
      }
      there = &found->second;
    }
    if (auto finding = there->judge_bucket(bucket.name)) out.push_back(std::move(*finding));
  }
  for (auto& [name, scanner] : elsewhere)
    unreadable_metrics.insert(unreadable_metrics.end(), scanner.unreadable_metrics.begin(),
                              scanner.unreadable_metrics.end());
  return out;
}

std::optional<WastedResource> Scanner::judge_bucket(const std::string& name) const {
  Contents contents = bucket_contents(s3, name);
  if (contents == Contents::empty)
    return WastedResource{
        name, "AWS",   region, "S3 Bucket", "Empty bucket (0 objects). Suggest deletion if no longer needed.",
        0.0,  "DELETE"};
  // The size is published per storage class; without StorageType there is no datapoint.
  auto bytes = read_metric_max(
      {"AWS/S3", "BucketSizeBytes", {{"BucketName", name}, {"StorageType", "StandardStorage"}}, kBucketSizeDays});
  const double gb = bytes.value_or(0.0) / kBytesPerGb;
  if (!lifecycle_missing(s3, name)) return std::nullopt;
  if (contents != Contents::objects && !(gb > 1.0)) return std::nullopt;
  return WastedResource{name,
                        "AWS",
                        region,
                        "S3 Bucket",
                        "No lifecycle policy configured for non-empty bucket (" + json::format_fixed(gb, 1) +
                            " GB estimated). Suggest moving cold data to cheaper tiers.",
                        gb > 0 ? gb * kS3GbMonthlyPrice : kS3UnknownSizeMonthlyCost,
                        "ARCHIVE"};
}

}  // namespace veydrin::aws
