#pragma once
// Follows the S3 API of botocore's s3 2006-03-01 model (ListBuckets, ListObjectsV2, ListObjectVersions,
// ListMultipartUploads, GetBucketLifecycleConfiguration, GetBucketWebsite, GetBucketReplication,
// GetBucketLogging).
// An S3-compatible store on the fake AWS endpoint (every request's signature checked): buckets
// with objects, lifecycle rules, multipart uploads and versions, answered at path-style paths
// under an optional path prefix. Answers honour max-keys and max-uploads as S3 does, and page on
// with NextKeyMarker (and NextVersionIdMarker or NextUploadIdMarker) when truncated.
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fake_aws.h"

namespace veydrin::testing {

// One <Version> or <DeleteMarker>: its LastModified ("" writes none) and IsLatest.
struct FakeVersion {
  std::string last_modified;
  std::optional<bool> is_latest = false;  // nullopt writes no <IsLatest>
};

// An upload begun long ago, as most tests want them.
inline constexpr const char* kOldUpload = "2024-01-01T00:00:00.000Z";

struct FakeBucket {
  std::optional<std::string> name;                         // nullopt: a listing entry without <Name>
  std::string creation_date = "2024-01-01T00:00:00.000Z";  // the listing's CreationDate; "" writes none
  int objects = 0;
  std::optional<int> lifecycle_rules;  // nullopt: NoSuchLifecycleConfiguration
  std::vector<std::string> uploads;    // Initiated of each <Upload>; "" writes none
  std::vector<FakeVersion> versions;
  std::vector<FakeVersion> delete_markers;
  bool website = false;  // false: NoSuchWebsiteConfiguration
  // Each replication rule's Destination Bucket, as written (AWS writes an ARN); none:
  // ReplicationConfigurationNotFoundError.
  std::vector<std::string> replication_destinations;
  std::optional<std::string> logging_target;  // LoggingEnabled TargetBucket; nullopt: logging off
  // A scripted answer in place of one request kind: "list-type", "lifecycle", "uploads",
  // "versions", "website", "replication" or "logging".
  std::map<std::string, FakeResponse> answers;
};

class FakeS3Store {
 public:
  explicit FakeS3Store(std::vector<FakeBucket> buckets, FakeHttpServer::Options options = {},
                       std::string path_prefix = "");

  // The store's endpoint: base URL and path prefix.
  std::string endpoint() const { return aws_.base_url() + prefix_; }
  FakeAws& aws() { return aws_; }
  // Answers the n-th ListBuckets (from 0) with a script instead of the listing, where it gives one.
  void set_listing_override(std::function<std::optional<FakeResponse>(std::size_t n)> override_answer);
  // Lists this many buckets a page, naming the next page with <ContinuationToken>.
  void set_buckets_per_page(std::size_t n) { buckets_per_page_ = n; }
  // "METHOD target" of every well-signed request, in order.
  std::vector<std::string> request_log() const;

 private:
  FakeResponse listing(const FakeAwsCall& call);
  FakeResponse bucket_answer(const FakeBucket& bucket, const FakeAwsCall& call) const;

  FakeAws aws_;
  std::string prefix_;
  std::vector<FakeBucket> buckets_;
  std::mutex mutex_;
  std::size_t listings_ = 0;
  std::function<std::optional<FakeResponse>(std::size_t)> listing_override_;
  std::size_t buckets_per_page_ = 0;  // 0: all on one page
};

// `n` uploads begun at kOldUpload.
std::vector<std::string> old_uploads(int n);

// The path segment of a bucket name, encoded by RFC 3986's unreserved set alone.
std::string bucket_path_segment(const std::string& name);

}  // namespace veydrin::testing
