#include "core/providers/s3_compatible/bucket_checks.h"

#include <exception>
#include <functional>
#include <stdexcept>

#include "core/net/timestamp.h"
#include "core/providers/object_storage/bucket_emptiness.h"
#include "core/providers/object_storage/bucket_family.h"
#include "core/providers/object_storage/bucket_targets.h"
#include "core/text/utf8.h"

namespace veydrin::s3_compatible {
namespace {

WastedResource finding(const BucketFindingLabels& labels, const std::string& bucket, const char* resource_type,
                       std::string details, double cost, const char* action) {
  return {bucket, labels.provider, labels.region, resource_type, std::move(details), cost, action};
}

// Calls `judge` for every listed bucket whose name is not blank; a bucket whose `request` fails
// (refused, missing, not offered, unreachable or unreadable) is unjudged.
CheckResult each_listed_bucket(const net::S3Client& s3, std::string_view request,
                               const std::function<void(const net::S3Bucket& bucket, CheckResult& out)>& judge) {
  CheckResult out;
  for (const auto& bucket : list_buckets_for_checks(s3)) {
    if (text::is_blank(bucket.name)) continue;
    try {
      judge(bucket, out);
    } catch (const std::exception& e) {
      add_unjudged(out.unjudged, bucket.name, request, e.what());
    }
  }
  return out;
}

CheckResult each_bucket(const net::S3Client& s3, std::string_view request,
                        const std::function<void(const std::string& bucket, CheckResult& out)>& judge) {
  return each_listed_bucket(s3, request,
                            [&](const net::S3Bucket& bucket, CheckResult& out) { judge(bucket.name, out); });
}

std::int64_t seconds_of(std::chrono::system_clock::time_point now) {
  return std::chrono::floor<std::chrono::seconds>(now.time_since_epoch()).count();
}

}  // namespace

std::vector<net::S3Bucket> list_buckets_for_checks(const net::S3Client& s3) {
  try {
    return s3.list_buckets();
  } catch (const net::Error& e) {
    std::throw_with_nested(std::runtime_error(std::string(e.short_text())));
  }
}

CheckResult find_empty_buckets(const net::S3Client& s3, const BucketFindingLabels& labels,
                               std::int64_t created_before) {
  using object_storage::BucketAge;
  using object_storage::ListingDialect;
  using object_storage::ListingKind;
  object_storage::AccountTargets targets;
  CheckResult result = each_listed_bucket(s3, "listings", [&](const net::S3Bucket& listed, CheckResult& out) {
    const std::string& bucket = listed.name;
    auto ask = [&](ListingKind listing) {
      net::Response answer =
          s3.send("GET", bucket, "", object_storage::listing_params(ListingDialect::s3_xml, listing, true));
      return object_storage::StorageAnswer{static_cast<std::uint16_t>(answer.status), std::move(answer.body)};
    };
    const BucketAge age = object_storage::bucket_age(listed.creation_date, created_before);
    if (age != BucketAge::settled) {
      // Not judged, but it may still name an older bucket.
      if (age == BucketAge::unknown) object_storage::add_unknown_age(out.unjudged, bucket);
      targets.note(bucket, object_storage::read_named_targets(ListingDialect::s3_xml, ask));
      return;
    }
    auto verdict = object_storage::judge_bucket_emptiness(ListingDialect::s3_xml, ask);
    targets.note(bucket, verdict.targets);
    if (verdict.emptiness == object_storage::Emptiness::empty)
      out.found.push_back(finding(labels, bucket, "S3 Bucket", "Empty bucket (0 objects).", 1.0, "DELETE"));
    object_storage::add_undecided_emptiness(out.unjudged, bucket, verdict);
  });
  targets.weigh(result);
  return result;
}

CheckResult find_buckets_without_lifecycle(const net::S3Client& s3, const BucketFindingLabels& labels,
                                           bool lifecycle_api) {
  // A store without a lifecycle API can show rules present, never missing.
  const std::string no_api = labels.provider + " has no lifecycle API: ";
  return each_bucket(s3, "GetBucketLifecycleConfiguration", [&](const std::string& bucket, CheckResult& out) {
    bool missing = false;
    try {
      missing = s3.get_bucket_lifecycle_configuration(bucket).empty();
    } catch (const net::Error& e) {
      if (!lifecycle_api) throw std::runtime_error(no_api + e.what());
      // Only the store saying so proves there are no rules; a refusal proves nothing.
      if (e.kind() != net::ErrorKind::service || e.code() != "NoSuchLifecycleConfiguration") throw;
      missing = true;
    }
    if (missing && !lifecycle_api) throw std::runtime_error(no_api + "no rules listed");
    if (missing)
      out.found.push_back(finding(labels, bucket, "S3 Bucket", "No lifecycle policy configured.", 5.0, "ARCHIVE"));
  });
}

CheckResult find_incomplete_multipart_uploads(const net::S3Client& s3, const BucketFindingLabels& labels,
                                              std::chrono::system_clock::time_point now) {
  const std::int64_t begun_before = seconds_of(now) - kUploadInProgressSeconds;
  return each_bucket(s3, "ListMultipartUploads", [&](const std::string& bucket, CheckResult& out) {
    std::int64_t left = 0, unreadable = 0;
    net::S3UploadsRequest page_request{.max_uploads = kUploadsPerPage};
    net::read_pages(net::list_page_bound("S3 ListMultipartUploads"), page_request,
                    [&](const net::S3UploadsRequest& request) -> std::optional<net::S3UploadsRequest> {
                      auto page = s3.list_multipart_uploads(bucket, request);
                      for (const auto& upload : page.uploads) {
                        auto initiated = upload.initiated ? net::parse_rfc3339(*upload.initiated) : std::nullopt;
                        if (!initiated)
                          ++unreadable;
                        else if (*initiated < begun_before)
                          ++left;
                      }
                      if (!page.is_truncated) return std::nullopt;
                      return net::S3UploadsRequest{.max_uploads = kUploadsPerPage,
                                                   .key_marker = page.next_key_marker,
                                                   .upload_id_marker = page.next_upload_id_marker};
                    });
    if (unreadable > 0)
      add_unjudged(out.unjudged, bucket, "ListMultipartUploads",
                   std::to_string(unreadable) + " upload(s) without a readable Initiated");
    if (left == 0) return;
    out.found.push_back(finding(labels, bucket, "S3 Multipart Upload",
                                std::to_string(left) + " incomplete multipart uploads found.",
                                static_cast<double>(left) * 0.5, "DELETE"));
  });
}

CheckResult find_old_object_versions(const net::S3Client& s3, const BucketFindingLabels& labels,
                                     std::chrono::system_clock::time_point now) {
  const std::int64_t cutoff = seconds_of(now) - kOldVersionAgeSeconds;
  return each_bucket(s3, "ListObjectVersions", [&](const std::string& bucket, CheckResult& out) {
    std::int64_t count = 0, unreadable = 0;
    net::S3VersionsRequest page_request{.max_keys = kVersionsPerPage};
    net::read_pages(net::list_page_bound("S3 ListObjectVersions"), page_request,
                    [&](const net::S3VersionsRequest& request) -> std::optional<net::S3VersionsRequest> {
                      auto page = s3.list_object_versions(bucket, request);
                      for (const auto& version : page.versions) {
                        auto modified =
                            version.last_modified ? net::parse_rfc3339(*version.last_modified) : std::nullopt;
                        if (!version.is_latest || !modified)
                          ++unreadable;
                        else if (!*version.is_latest && *modified < cutoff)
                          ++count;
                      }
                      if (!page.is_truncated) return std::nullopt;
                      return net::S3VersionsRequest{.max_keys = kVersionsPerPage,
                                                    .key_marker = page.next_key_marker,
                                                    .version_id_marker = page.next_version_id_marker};
                    });
    if (unreadable > 0)
      add_unjudged(out.unjudged, bucket, "ListObjectVersions",
                   std::to_string(unreadable) + " version(s) without a readable IsLatest or LastModified");
    if (count == 0) return;
    out.found.push_back(finding(labels, bucket, "S3 Object Version",
                                std::to_string(count) + " object versions older than 30 days.",
                                static_cast<double>(count) * 0.05, "ARCHIVE"));
  });
}

}  // namespace veydrin::s3_compatible
