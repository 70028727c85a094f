#pragma once
// The four bucket checks of a store that speaks S3, over any S3 client: empty buckets, buckets
// without lifecycle rules, incomplete multipart uploads and object versions older than 30 days.
// Each lists the buckets once (first page only) and sends one request per bucket with a name
// that is not blank, one after another. A failed listing throws std::runtime_error whose text is
// the short kind ("service error", "dispatch failure", ...) with the net::Error nested as cause;
// a failed request about one bucket passes that bucket over, so one refused bucket never hides
// the rest. Findings follow the listing's order and carry the untrimmed bucket name as id.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/check_result.h"
#include "core/model/wasted_resource.h"
#include "core/net/s3/s3_client.h"

namespace veydrin::s3_compatible {

// What every finding of one store carries besides the bucket.
struct BucketFindingLabels {
  std::string provider;  // the store's display name
  std::string region;
};

inline constexpr std::int64_t kOldVersionAgeSeconds = 30 * 86'400;
inline constexpr int kEmptyProbeMaxKeys = 1;
inline constexpr int kMaxUploadsRead = 100;
inline constexpr int kMaxVersionsRead = 200;

CheckResult find_empty_buckets(const net::S3Client& s3, const BucketFindingLabels& labels);
CheckResult find_buckets_without_lifecycle(const net::S3Client& s3, const BucketFindingLabels& labels);
CheckResult find_incomplete_multipart_uploads(const net::S3Client& s3, const BucketFindingLabels& labels);
// Versions (never delete markers) last modified before `now` minus 30 days, to the whole second.
// A bucket whose answer holds a LastModified that is not a timestamp is unjudged, as is any
// bucket whose own request fails.
CheckResult find_old_object_versions(const net::S3Client& s3, const BucketFindingLabels& labels,
                                     std::chrono::system_clock::time_point now);

// The first page of ListBuckets as the checks read it; the error form above.
net::S3BucketPage list_buckets_for_checks(const net::S3Client& s3);

}  // namespace veydrin::s3_compatible
