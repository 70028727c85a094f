// S3 bucket check of the AWS scanner: empty buckets, and buckets with data but no lifecycle
// rules.
#include "core/json/number_format.h"
#include "core/providers/aws/scanner.h"

namespace veydrin::aws {
namespace {

constexpr double kBytesPerGb = 1024.0 * 1024.0 * 1024.0;
constexpr double kS3GbMonthlyPrice = 0.022;
constexpr double kS3UnknownSizeMonthlyCost = 5.0;
constexpr std::int64_t kBucketSizeDays = 3;  // the size is published once a day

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
  return listed ? Contents::objects : Contents::empty;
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
  for (const auto& bucket : s3.list_buckets()) {
    if (bucket.name.empty()) continue;
    Contents contents = bucket_contents(s3, bucket.name);
    if (contents == Contents::empty) {
      out.push_back({bucket.name, "AWS", region, "S3 Bucket",
                     "Empty bucket (0 objects). Suggest deletion if no longer needed.", 0.0, "DELETE"});
      continue;
    }
    // The size is published per storage class; without StorageType there is no datapoint.
    auto bytes = read_metric_max({"AWS/S3",
                                  "BucketSizeBytes",
                                  {{"BucketName", bucket.name}, {"StorageType", "StandardStorage"}},
                                  kBucketSizeDays});
    const double gb = bytes.value_or(0.0) / kBytesPerGb;
    if (!lifecycle_missing(s3, bucket.name)) continue;
    if (contents != Contents::objects && !(gb > 1.0)) continue;
    out.push_back({bucket.name, "AWS", region, "S3 Bucket",
                   "No lifecycle policy configured for non-empty bucket (" + json::format_fixed(gb, 1) +
                       " GB estimated). Suggest moving cold data to cheaper tiers.",
                   gb > 0 ? gb * kS3GbMonthlyPrice : kS3UnknownSizeMonthlyCost, "ARCHIVE"});
  }
  return out;
}

}  // namespace veydrin::aws
