#pragma once
// The four bucket checks of a store that speaks S3, over any S3 client: empty buckets, buckets
// without lifecycle rules, multipart uploads left unfinished and noncurrent object versions
// older than 30 days. Each lists the buckets (every page) and asks about each bucket whose name is
// not blank, one request after another. A failed listing throws std::runtime_error whose text is
// the short kind ("service error", "dispatch failure", ...) with the net::Error nested as cause;
// a bucket whose own request fails is unjudged with its record, so one refused bucket never hides
// the rest and never reads as clean. Findings follow the listing's order and carry the untrimmed
// bucket name as id.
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
// An upload begun within this long is still in progress, not left behind.
inline constexpr std::int64_t kUploadInProgressSeconds = 7 * 86'400;
inline constexpr int kUploadsPerPage = 100;
inline constexpr int kVersionsPerPage = 200;

// Empty only when the bucket lists no object, no version or delete marker and no upload, is no
// website (object_storage::judge_bucket_emptiness), and no other bucket of the store names it as
// its replication destination or logging target (object_storage::AccountTargets). A bucket
// created after `created_before` (Unix seconds) is left alone; one whose listing gives no readable
// CreationDate is unjudged.
CheckResult find_empty_buckets(const net::S3Client& s3, const BucketFindingLabels& labels, std::int64_t created_before);
// Missing only when the store answers NoSuchLifecycleConfiguration or an empty rule list. A store
// without a lifecycle API (`lifecycle_api` false) can prove neither: any answer but a rule list
// leaves the bucket unjudged.
CheckResult find_buckets_without_lifecycle(const net::S3Client& s3, const BucketFindingLabels& labels,
                                           bool lifecycle_api = true);
// Uploads whose Initiated lies more than 7 days before `now`, every page; an upload without a
// readable Initiated leaves its bucket unjudged (the others still count).
CheckResult find_incomplete_multipart_uploads(const net::S3Client& s3, const BucketFindingLabels& labels,
                                              std::chrono::system_clock::time_point now);
// Noncurrent versions (IsLatest false; never delete markers) last modified before `now` minus 30
// days, to the whole second, every page. A version without a readable IsLatest or LastModified
// leaves its bucket unjudged.
CheckResult find_old_object_versions(const net::S3Client& s3, const BucketFindingLabels& labels,
                                     std::chrono::system_clock::time_point now);

// Every bucket of the store as the checks read them; the error form above.
std::vector<net::S3Bucket> list_buckets_for_checks(const net::S3Client& s3);

}  // namespace veydrin::s3_compatible
