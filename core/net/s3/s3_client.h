#pragma once
// The S3 REST-XML client with path-style addressing: AWS S3, the S3-compatible stores and the
// object storage of other clouds that speak S3. Every failure throws net::Error; a service
// error carries the store's error code (for example "NoSuchLifecycleConfiguration").
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/net/paging.h"
#include "core/net/sign/sigv4_sender.h"
#include "core/net/url.h"
#include "core/net/xml_answer.h"

namespace veydrin::net {

// In place of SigV4 (IBM Cloud Object Storage): an IAM bearer token and, when given, the service
// instance the request is for.
struct S3BearerAuth {
  std::string token;
  std::optional<std::string> service_instance_id;  // "ibm-service-instance-id"
};

struct S3Config {
  // http(s)://host[:port][/path]; for AWS https://s3.{region}.amazonaws.com. A path is the prefix
  // of every request path. Any other form fails each request as construction before sending.
  std::string endpoint;
  std::string region;
  sign::Credentials credentials;
  HttpClient http;
  Route route;
  Limits limits;
  sign::Clock clock;
  std::optional<S3BearerAuth> bearer;  // set: requests carry the token and are not signed
};

struct S3Bucket {
  std::string name;
  std::optional<std::string> creation_date;
  std::optional<std::string> region;  // <BucketRegion>: AWS sends it when the listing was asked with a parameter
};

struct S3ListBucketsRequest {
  std::optional<int> max_buckets;  // AWS: 1 to 10,000; any parameter makes it name each bucket's region
};

struct S3Object {
  std::string key;
  std::int64_t size = 0;
  std::optional<std::string> last_modified;
  std::optional<std::string> storage_class;
};

struct S3ListObjectsRequest {
  std::optional<int> max_keys;
  std::optional<std::string> prefix;
  std::optional<std::string> continuation_token;
};

struct S3ObjectPage {
  std::vector<S3Object> contents;  // empty when the answer lists none
  bool has_contents = false;       // the answer held at least one <Contents>
  std::optional<std::int64_t> key_count;
  std::optional<std::string> next_continuation_token;
};

struct S3LifecycleRule {
  std::optional<std::string> id;
  std::optional<std::string> status;
};

// One page of ListBuckets: entries in the store's order; a <Bucket> without <Name> has no name.
struct S3BucketPage {
  std::vector<std::optional<std::string>> names;
  std::optional<std::string> continuation_token;
};

struct S3ObjectVersion {
  std::string key;
  std::optional<std::string> version_id;
  std::optional<bool> is_latest;             // nullopt when <IsLatest> is absent or neither "true" nor "false"
  std::optional<std::string> last_modified;  // as written: RFC 3339
};

struct S3VersionsRequest {
  std::optional<int> max_keys;
  std::optional<std::string> key_marker;
  std::optional<std::string> version_id_marker;
};

struct S3VersionPage {
  std::vector<S3ObjectVersion> versions;        // the <Version> entries
  std::vector<S3ObjectVersion> delete_markers;  // the <DeleteMarker> entries
  bool is_truncated = false;
  std::optional<std::string> next_key_marker;
  std::optional<std::string> next_version_id_marker;
};

struct S3MultipartUpload {
  std::string key;
  std::string upload_id;
  std::optional<std::string> initiated;
};

struct S3UploadsRequest {
  std::optional<int> max_uploads;
  std::optional<std::string> key_marker;
  std::optional<std::string> upload_id_marker;
};

struct S3UploadPage {
  std::vector<S3MultipartUpload> uploads;
  bool is_truncated = false;
  std::optional<std::string> next_key_marker;
  std::optional<std::string> next_upload_id_marker;
};

// One <Bucket> of a ListBuckets answer, read strictly: both texts as written.
struct S3ListedBucket {
  std::string name;
  // <LocationConstraint> of an extended listing (IBM COS "GET /?extended"), present even when empty:
  // the bucket's provisioning code, such as "us-south-standard".
  std::optional<std::string> location;
};
struct S3BucketListing {
  std::vector<S3ListedBucket> buckets;
  bool is_truncated = false;  // <IsTruncated>true</IsTruncated>: ask again from the last name as marker
};
// The buckets of a ListBuckets body (the root's name is not examined). Throws net::Error
// (response) for text that is not XML, a second <Buckets>, or a <Bucket> without <Name> or with
// a second <Name> or <LocationConstraint>.
S3BucketListing read_bucket_listing(std::string_view body);

// Listings of the store are followed page by page up to this many pages.
inline constexpr int kMaxListPages = 1000;
// The bound of such a listing (and of the AWS service listings): asking for one page more fails
// with a response error "{what}: more than 1000 pages".
PageBound list_page_bound(std::string what);

// True for http://host[:port][/path] and https://...: lower-case scheme, a host, a port of digits
// when a colon follows the host, path segments of URL characters without empty ones, no user
// info, query, fragment, blank, control or non-ASCII character.
bool is_usable_s3_endpoint(std::string_view endpoint);

class S3Client {
 public:
  explicit S3Client(S3Config config);

  // Every bucket, following ContinuationToken.
  std::vector<S3Bucket> list_buckets(const S3ListBucketsRequest& request = {}) const;
  // HeadBucket's x-amz-bucket-region header, which AWS sends with any status (a 301 for a bucket
  // of another region, a 403 for one the caller may not read); nullopt without it. Throws
  // net::Error only for transport failures.
  std::optional<std::string> bucket_region(const std::string& bucket) const;
  // The first page of ListBuckets alone, sent without parameters. A 2xx answer that is not a
  // ListAllMyBucketsResult is unreadable (response).
  S3BucketPage list_buckets_first_page() const;
  // One page of ListObjectsV2.
  S3ObjectPage list_objects_v2(const std::string& bucket, const S3ListObjectsRequest& request = {}) const;
  // The rules of the bucket's lifecycle configuration; a bucket without one throws the service
  // error "NoSuchLifecycleConfiguration".
  std::vector<S3LifecycleRule> get_bucket_lifecycle_configuration(const std::string& bucket) const;
  // One page of ListObjectVersions.
  S3VersionPage list_object_versions(const std::string& bucket, const S3VersionsRequest& request = {}) const;
  // One page of ListMultipartUploads.
  S3UploadPage list_multipart_uploads(const std::string& bucket, const S3UploadsRequest& request = {}) const;

  // The answer whatever its status, the body as received: for callers that judge the text
  // themselves. Throws net::Error only for transport failures and an unusable endpoint.
  Response send(const std::string& method, const std::string& bucket, const std::string& key = {},
                const QueryParams& query = {}, std::string body = {}) const;

  // Any other operation: `operation` names it in error texts; bucket and key may be empty.
  XmlDoc call(const std::string& operation, const std::string& method, const std::string& bucket,
              const std::string& key = {}, const QueryParams& query = {}, std::string body = {}) const;

  const S3Config& config() const { return config_; }

 private:
  S3Config config_;
  sign::SigV4Target target_;
  bool endpoint_usable_ = false;
};

}  // namespace veydrin::net
