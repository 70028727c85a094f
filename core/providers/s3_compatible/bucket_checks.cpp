#include "core/providers/s3_compatible/bucket_checks.h"

#include <exception>
#include <functional>
#include <stdexcept>

#include "core/net/timestamp.h"
#include "core/text/utf8.h"

namespace veydrin::s3_compatible {
namespace {

WastedResource finding(const BucketFindingLabels& labels, const std::string& bucket, const char* resource_type,
                       std::string details, double cost, const char* action) {
  return {bucket, labels.provider, labels.region, resource_type, std::move(details), cost, action};
}

// Calls `judge` for every bucket of the first listing page whose name is not blank; a bucket
// whose `request` fails (refused, missing, not offered, unreachable or unreadable) is unjudged.
CheckResult each_bucket(const net::S3Client& s3, std::string_view request,
                        const std::function<void(const std::string& bucket, std::vector<WastedResource>& out)>& judge) {
  CheckResult out;
  for (const auto& name : list_buckets_for_checks(s3).names) {
    if (!name || text::is_blank(*name)) continue;
    try {
      judge(*name, out.found);
    } catch (const std::exception& e) {
      out.unjudged.push_back({1, e.what(), *name + " " + std::string(request)});
    }
  }
  return out;
}

}  // namespace

net::S3BucketPage list_buckets_for_checks(const net::S3Client& s3) {
  try {
    return s3.list_buckets_first_page();
  } catch (const net::Error& e) {
    std::throw_with_nested(std::runtime_error(std::string(e.short_text())));
  }
}

CheckResult find_empty_buckets(const net::S3Client& s3, const BucketFindingLabels& labels) {
  return each_bucket(s3, "ListObjectsV2", [&](const std::string& bucket, std::vector<WastedResource>& out) {
    net::S3ObjectPage page = s3.list_objects_v2(bucket, {.max_keys = kEmptyProbeMaxKeys});
    bool no_keys = !page.key_count || *page.key_count == 0;
    if (no_keys && page.contents.empty())
      out.push_back(finding(labels, bucket, "S3 Bucket", "Empty bucket (0 objects).", 1.0, "DELETE"));
  });
}

CheckResult find_buckets_without_lifecycle(const net::S3Client& s3, const BucketFindingLabels& labels) {
  return each_bucket(
      s3, "GetBucketLifecycleConfiguration", [&](const std::string& bucket, std::vector<WastedResource>& out) {
        bool missing = false;
        try {
          missing = s3.get_bucket_lifecycle_configuration(bucket).empty();
        } catch (const net::Error& e) {
          // Only the store saying so proves there are no rules; a refusal proves nothing.
          if (e.kind() != net::ErrorKind::service || e.code() != "NoSuchLifecycleConfiguration") throw;
          missing = true;
        }
        if (missing)
          out.push_back(finding(labels, bucket, "S3 Bucket", "No lifecycle policy configured.", 5.0, "ARCHIVE"));
      });
}

CheckResult find_incomplete_multipart_uploads(const net::S3Client& s3, const BucketFindingLabels& labels) {
  return each_bucket(s3, "ListMultipartUploads", [&](const std::string& bucket, std::vector<WastedResource>& out) {
    const auto count = s3.list_multipart_uploads(bucket, {.max_uploads = kMaxUploadsRead}).uploads.size();
    if (count == 0) return;
    out.push_back(finding(labels, bucket, "S3 Multipart Upload",
                          std::to_string(count) + " incomplete multipart uploads found.",
                          static_cast<double>(count) * 0.5, "DELETE"));
  });
}

CheckResult find_old_object_versions(const net::S3Client& s3, const BucketFindingLabels& labels,
                                     std::chrono::system_clock::time_point now) {
  const std::int64_t cutoff =
      std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count() - kOldVersionAgeSeconds;
  return each_bucket(s3, "ListObjectVersions", [&](const std::string& bucket, std::vector<WastedResource>& out) {
    std::int64_t count = 0;
    for (const auto& version : s3.list_object_versions(bucket, {.max_keys = kMaxVersionsRead}).versions) {
      if (!version.last_modified) continue;
      auto seconds = net::parse_rfc3339(*version.last_modified);
      if (!seconds) throw net::Error(net::ErrorKind::response, "S3 ListObjectVersions: LastModified is not a time");
      if (*seconds < cutoff) ++count;
    }
    if (count == 0) return;
    out.push_back(finding(labels, bucket, "S3 Object Version",
                          std::to_string(count) + " object versions older than 30 days.",
                          static_cast<double>(count) * 0.05, "ARCHIVE"));
  });
}

}  // namespace veydrin::s3_compatible
