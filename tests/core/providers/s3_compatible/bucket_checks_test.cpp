// The four bucket checks: how each judges one bucket's answers, what proves a bucket in use, and
// what a failed listing or a failed bucket request does.
// The store answers as botocore's s3 2006-03-01 model describes (tests/support/fake_s3_store.h).
#include "core/providers/s3_compatible/bucket_checks.h"

#include <gtest/gtest.h>

#include "tests/core/providers/s3_compatible/store_fixture.h"

namespace veydrin::s3_compatible {
namespace {

using testing::FakeBucket;
using testing::FakeResponse;
using testing::FakeS3Store;
using testing::FakeVersion;
using testing::old_uploads;
using testing::xml_answer;

FakeResponse refusal(const std::string& code, int status = 403) {
  return FakeResponse::text(status, "<Error><Code>" + code + "</Code><Message>m</Message></Error>", "application/xml");
}

std::vector<std::string> ids(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.id);
  return out;
}

std::vector<std::string> lines(const std::vector<Unjudged>& unjudged) {
  std::vector<std::string> out;
  for (const auto& u : unjudged) out.push_back(u.request + ": " + u.reason);
  return out;
}

StoreConnection at_fixed_time() {
  StoreConnection connection;
  connection.clock = fixed_clock();
  return connection;
}

// One bucket per thing the S3 API lists that shows a bucket in use, none of them advised for
// deletion, beside the one truly empty bucket.
TEST(EmptyBucketCheck, OnlyABucketListingNoObjectVersionMarkerOrUploadIsEmpty) {
  FakeS3Store store({
      {.name = "object", .objects = 1},
      {.name = "noncurrent-version", .versions = {{"2026-01-01T00:00:00Z", false}}},
      {.name = "delete-marker", .delete_markers = {{"2026-01-01T00:00:00Z", true}}},
      {.name = "upload-in-progress", .uploads = {"2026-02-28T00:00:00Z"}},
      {.name = "old-upload", .uploads = old_uploads(1)},
      {.name = "website", .website = true},
      {.name = "empty"},
  });
  auto result = scanner_at(store.endpoint()).judge_empty_buckets();
  EXPECT_EQ(ids(result.found), std::vector<std::string>{"empty"});
  EXPECT_TRUE(result.unjudged.empty()) << lines(result.unjudged).front();
  // Objects, then versions, then uploads, then the website; a bucket that shows something is
  // asked nothing more of them, but every bucket is asked which other buckets it names.
  const auto log = store.request_log();
  EXPECT_EQ(std::vector<std::string>(log.end() - 6, log.end()),
            (std::vector<std::string>{"GET /empty?list-type=2&max-keys=1", "GET /empty?versions&max-keys=1",
                                      "GET /empty?uploads&max-uploads=1", "GET /empty?website",
                                      "GET /empty?replication", "GET /empty?logging"}));
  EXPECT_EQ(std::vector<std::string>(log.begin() + 1, log.begin() + 5),
            (std::vector<std::string>{"GET /object?list-type=2&max-keys=1", "GET /object?replication",
                                      "GET /object?logging", "GET /noncurrent-version?list-type=2&max-keys=1"}));
}

// What the code did before: an empty bucket that another bucket replicates into or writes its
// access logs to was advised for deletion. The naming bucket's configuration keeps it.
TEST(EmptyBucketCheck, ABucketAnotherNamesAsReplicaOrLogTargetIsInUse) {
  FakeS3Store store({
      {.name = "source",
       .objects = 1,
       .replication_destinations = {"arn:aws:s3:::replica", "plain-replica"},
       .logging_target = "access-logs"},
      {.name = "replica"},
      {.name = "plain-replica"},
      {.name = "access-logs"},
      {.name = "self-logging", .logging_target = "self-logging"},  // names no other bucket
      {.name = "empty"},
  });
  auto result = scanner_at(store.endpoint()).judge_empty_buckets();
  EXPECT_EQ(ids(result.found), (std::vector<std::string>{"self-logging", "empty"}));
  EXPECT_TRUE(result.unjudged.empty()) << lines(result.unjudged).front();
}

// A store that offers neither call (NotImplemented), or that ignores the sub-resource and lists
// the bucket's objects, names no bucket; a refused configuration leaves every other empty bucket
// unjudged, since any of them could be what it names.
TEST(EmptyBucketCheck, AConfigurationThatCannotBeReadLeavesOtherEmptyBucketsUnjudged) {
  const auto not_offered = refusal("NotImplemented", 501);
  const auto listing = testing::xml_answer("<ListBucketResult><Name>b</Name><KeyCount>0</KeyCount></ListBucketResult>");
  {
    FakeS3Store store({
        {.name = "a", .answers = {{"replication", not_offered}, {"logging", not_offered}}},
        {.name = "b", .answers = {{"replication", listing}, {"logging", listing}}},
    });
    auto result = scanner_at(store.endpoint()).judge_empty_buckets();
    EXPECT_EQ(ids(result.found), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(result.unjudged.empty()) << lines(result.unjudged).front();
  }
  FakeS3Store store({
      {.name = "full", .objects = 1, .answers = {{"logging", refusal("AccessDenied")}}},
      {.name = "empty"},
      {.name = "refused-itself", .answers = {{"replication", refusal("AccessDenied")}}},
  });
  auto result = scanner_at(store.endpoint()).judge_empty_buckets();
  EXPECT_TRUE(result.found.empty()) << ids(result.found).front();
  EXPECT_EQ(lines(result.unjudged), (std::vector<std::string>{
                                        "empty targets: full logging: HTTP 403 AccessDenied",
                                        "refused-itself targets: full logging: HTTP 403 AccessDenied",
                                    }));
}

// What the code did before: a bucket whose object listing was empty was called empty even when its
// version listing was refused. Any listing that cannot be read leaves the bucket unjudged.
TEST(EmptyBucketCheck, AListingThatCannotBeReadLeavesTheBucketUnjudged) {
  auto answer = [](const char* kind, FakeResponse r) { return std::map<std::string, FakeResponse>{{kind, r}}; };
  FakeS3Store store({
      {.name = "versions-refused", .answers = answer("versions", refusal("AccessDenied"))},
      {.name = "versions-not-offered", .answers = answer("versions", refusal("NotImplemented", 501))},
      {.name = "uploads-unreadable", .answers = answer("uploads", FakeResponse::text(200, "{}"))},
      {.name = "objects-refused", .answers = answer("list-type", refusal("AccessDenied"))},
      {.name = "versions-html", .answers = answer("versions", FakeResponse::text(200, "<html/>", "text/html"))},
      {.name = "website-refused", .answers = answer("website", refusal("AccessDenied"))},
      // A store that offers no websites (MinIO, Storj, ...) answers NotImplemented: nothing to serve.
      {.name = "websites-not-offered", .answers = answer("website", refusal("NotImplemented", 501))},
      {.name = " spaced "},
  });
  auto result = scanner_at(store.endpoint()).judge_empty_buckets();
  EXPECT_EQ(ids(result.found), (std::vector<std::string>{"websites-not-offered", " spaced "}));
  EXPECT_EQ(lines(result.unjudged), (std::vector<std::string>{
                                        "versions-refused versions: HTTP 403 AccessDenied",
                                        "versions-not-offered versions: HTTP 501 NotImplemented",
                                        "uploads-unreadable uploads: the answer is no ListMultipartUploadsResult",
                                        "objects-refused objects: HTTP 403 AccessDenied",
                                        "versions-html versions: the answer is no ListVersionsResult",
                                        "website-refused website: HTTP 403 AccessDenied",
                                    }));
  EXPECT_EQ(store.request_log().back(), "GET /%20spaced%20?logging");
}

// What the code did before: a bucket made a moment ago, still being set up, was advised for
// deletion. A bucket made within the look-back is left alone, though what it names still counts;
// one whose creation time cannot be read is unjudged.
TEST(EmptyBucketCheck, ABucketMadeWithinTheLookBackIsLeftAlone) {
  FakeS3Store store({
      {.name = "made-long-ago", .creation_date = "2024-01-01T00:00:00.000Z"},
      {.name = "made-at-the-start", .creation_date = "2026-01-30T00:00:00Z"},  // exactly 30 days before
      {.name = "made-a-second-later", .creation_date = "2026-01-30T00:00:01Z"},
      {.name = "made-yesterday", .creation_date = "2026-02-28T00:00:00.000Z", .logging_target = "log-target"},
      {.name = "log-target"},
      {.name = "no-date", .creation_date = ""},
      {.name = "bad-date", .creation_date = "yesterday"},
  });
  StoreConnection connection = at_fixed_time();
  connection.lookback_days = 30;
  auto result = scanner_at(store.endpoint(), store_member(StoreMemberId::minio), connection).judge_empty_buckets();
  EXPECT_EQ(ids(result.found), (std::vector<std::string>{"made-long-ago", "made-at-the-start"}));
  EXPECT_EQ(lines(result.unjudged), (std::vector<std::string>{
                                        "no-date CreationDate: no readable time it was created",
                                        "bad-date CreationDate: no readable time it was created",
                                    }));
  // Only what a bucket left alone names is asked of it.
  for (const auto& line : store.request_log())
    EXPECT_EQ(line.find("GET /made-yesterday?list-type"), std::string::npos) << line;
}

TEST(EmptyBucketCheck, ReadsKeyCountAndContentsTogether) {
  auto answer = [](const char* body) { return std::map<std::string, FakeResponse>{{"list-type", xml_answer(body)}}; };
  FakeS3Store store({
      {.name = "count-0", .answers = answer("<ListBucketResult><KeyCount>0</KeyCount></ListBucketResult>")},
      {.name = "neither", .answers = answer("<ListBucketResult><Name>n</Name></ListBucketResult>")},
      {.name = "count-1", .answers = answer("<ListBucketResult><KeyCount>1</KeyCount></ListBucketResult>")},
      {.name = "contents-only",
       .answers = answer("<ListBucketResult><Contents><Key>k</Key></Contents></ListBucketResult>")},
  });
  EXPECT_EQ(ids(scanner_at(store.endpoint()).judge_empty_buckets().found),
            (std::vector<std::string>{"count-0", "neither"}));
}

TEST(LifecycleCheck, OnlyNoRulesOrTheStoresOwnNoConfigurationCodeIsAFinding) {
  FakeS3Store store({
      {.name = "a", .lifecycle_rules = std::nullopt},
      {.name = "one-rule", .lifecycle_rules = 1},
      {.name = "no-rules", .lifecycle_rules = 0},
      {.name = "lower-case-code", .answers = {{"lifecycle", refusal("nosuchlifecycleconfiguration", 404)}}},
      {.name = "denied", .answers = {{"lifecycle", refusal("AccessDenied")}}},
      {.name = "c", .lifecycle_rules = std::nullopt},
  });
  auto result = scanner_at(store.endpoint()).judge_missing_lifecycle();
  EXPECT_EQ(ids(result.found), (std::vector<std::string>{"a", "no-rules", "c"}));
  EXPECT_EQ(result.found[0].details, "No lifecycle policy configured.");
  EXPECT_EQ(result.found[0].action_type, "ARCHIVE");
  EXPECT_DOUBLE_EQ(result.found[0].estimated_monthly_cost, 5.0);
  EXPECT_EQ(result.unjudged.size(), 2u);
}

// Storj's gateway has no lifecycle API: whatever it answers, no bucket "lacks" rules; the step stays
// and ends failed with its record.
TEST(LifecycleCheck, AStoreWithoutALifecycleApiLeavesEveryBucketUnjudged) {
  FakeS3Store store({
      {.name = "no-config", .answers = {{"lifecycle", refusal("NoSuchLifecycleConfiguration", 404)}}},
      {.name = "not-offered", .answers = {{"lifecycle", refusal("NotImplemented", 501)}}},
      {.name = "rules", .lifecycle_rules = 1},
      {.name = "no-rules", .lifecycle_rules = 0},
  });
  auto result = scanner_at(store.endpoint(), store_member(StoreMemberId::storj)).judge_missing_lifecycle();
  EXPECT_TRUE(result.found.empty());
  EXPECT_EQ(
      lines(result.unjudged),
      (std::vector<std::string>{"no-config GetBucketLifecycleConfiguration: Storj DCS has no lifecycle API: "
                                "service error: S3 GetBucketLifecycleConfiguration: NoSuchLifecycleConfiguration: "
                                "m (HTTP 404)",
                                "not-offered GetBucketLifecycleConfiguration: Storj DCS has no lifecycle API: "
                                "service error: S3 GetBucketLifecycleConfiguration: NotImplemented: m (HTTP 501)",
                                "no-rules GetBucketLifecycleConfiguration: Storj DCS has no lifecycle API: no "
                                "rules listed"}));
}

// The cut-off is 2026-02-22T00:00:00Z: an upload begun after it is still in progress.
TEST(MultipartCheck, CountsOnlyUploadsBegunMoreThanSevenDaysAgo) {
  FakeS3Store store({
      {.name = "old", .uploads = old_uploads(2)},
      {.name = "in-progress", .uploads = {"2026-02-28T12:00:00Z", "2026-02-22T00:00:00.000Z"}},
      {.name = "second-before", .uploads = {"2026-02-21T23:59:59.999Z", "2026-02-27T00:00:00Z"}},
      {.name = "none"},
      {.name = "no-list", .answers = {{"uploads", xml_answer("<ListMultipartUploadsResult/>")}}},
      {.name = "no-time", .uploads = {"", testing::kOldUpload}},
      {.name = "not-offered", .answers = {{"uploads", refusal("NotImplemented", 501)}}},
  });
  auto result = scanner_at(store.endpoint(), store_member(StoreMemberId::minio), at_fixed_time())
                    .judge_orphan_multipart_uploads();
  ASSERT_EQ(ids(result.found), (std::vector<std::string>{"old", "second-before", "no-time"}));
  EXPECT_EQ(result.found[0].details, "2 incomplete multipart uploads found.");
  EXPECT_EQ(result.found[1].details, "1 incomplete multipart uploads found.");
  EXPECT_DOUBLE_EQ(result.found[1].estimated_monthly_cost, 0.5);
  EXPECT_EQ(result.found[0].resource_type, "S3 Multipart Upload");
  EXPECT_EQ(lines(result.unjudged),
            (std::vector<std::string>{"no-time ListMultipartUploads: 1 upload(s) without a readable Initiated",
                                      "not-offered ListMultipartUploads: service error: S3 ListMultipartUploads: "
                                      "NotImplemented: m (HTTP 501)"}));
}

TEST(MultipartCheck, FollowsTheUploadListingAcrossPages) {
  FakeS3Store store({{.name = "many", .uploads = old_uploads(250)}});
  auto result = scanner_at(store.endpoint(), store_member(StoreMemberId::minio), at_fixed_time())
                    .judge_orphan_multipart_uploads();
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0].details, "250 incomplete multipart uploads found.");
  EXPECT_DOUBLE_EQ(result.found[0].estimated_monthly_cost, 125.0);
  EXPECT_EQ(store.request_log(), (std::vector<std::string>{"GET /", "GET /many?uploads&max-uploads=100",
                                                           "GET /many?uploads&key-marker=k99&max-uploads=100&"
                                                           "upload-id-marker=u99",
                                                           "GET /many?uploads&key-marker=k199&max-uploads=100&"
                                                           "upload-id-marker=u199"}));
}

// The cut-off is 2026-01-30T00:00:00Z; only noncurrent versions count.
TEST(OldVersionsCheck, CountsNoncurrentVersionsBeforeTheCutOffSecond) {
  FakeS3Store store({
      {.name = "at-cut-off", .versions = {{"2026-01-30T00:00:00.000Z"}, {"2026-01-30T00:00:00.999Z"}}},
      {.name = "second-before", .versions = {{"2026-01-29T23:59:59.999Z"}}},
      {.name = "current-only", .versions = {{"2019-01-01T00:00:00Z", true}}},
      {.name = "markers-only", .delete_markers = {{"2020-01-01T00:00:00Z"}, {"2021-01-01T00:00:00Z", true}}},
      {.name = "mixed", .versions = {{"2020-01-01T00:00:00Z", true}, {"2020-01-02T00:00:00Z"}}},
      {.name = "no-time", .versions = {{""}, {"2020-01-01T00:00:00Z"}}},
      {.name = "no-latest", .versions = {{"2020-01-01T00:00:00Z", std::nullopt}}},
      {.name = "offset", .versions = {{"2026-01-30T01:00:00+02:00"}}},
      {.name = "refused", .answers = {{"versions", refusal("AccessDenied")}}},
  });
  auto result = scanner_at(store.endpoint(), store_member(StoreMemberId::dell), at_fixed_time()).judge_old_versions();
  ASSERT_EQ(ids(result.found), (std::vector<std::string>{"second-before", "mixed", "no-time", "offset"}));
  EXPECT_EQ(result.found[0].details, "1 object versions older than 30 days.");
  EXPECT_DOUBLE_EQ(result.found[0].estimated_monthly_cost, 0.05);
  EXPECT_EQ(result.found[0].provider, "Dell EMC ECS");
  EXPECT_EQ(result.found[0].resource_type, "S3 Object Version");
  EXPECT_EQ(result.found[0].action_type, "ARCHIVE");
  EXPECT_EQ(lines(result.unjudged),
            (std::vector<std::string>{
                "no-time ListObjectVersions: 1 version(s) without a readable IsLatest or LastModified",
                "no-latest ListObjectVersions: 1 version(s) without a readable IsLatest or LastModified",
                "refused ListObjectVersions: service error: S3 ListObjectVersions: AccessDenied: m (HTTP 403)"}));
}

TEST(OldVersionsCheck, FollowsTheVersionListingAcrossPages) {
  FakeS3Store store({{.name = "many", .versions = std::vector<FakeVersion>(450, {"2019-05-05T05:05:05Z"})}});
  auto result = scanner_at(store.endpoint(), store_member(StoreMemberId::dell), at_fixed_time()).judge_old_versions();
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0].details, "450 object versions older than 30 days.");
  EXPECT_EQ(store.request_log().size(), 4u);  // the bucket listing and three pages
  EXPECT_EQ(store.request_log().back(), "GET /many?versions&key-marker=k399&max-keys=200&version-id-marker=v399");
}

TEST(BucketChecks, TheBucketListingIsFollowedAcrossPages) {
  FakeS3Store store({{.name = "a"}, {.name = "b", .objects = 1}, {.name = "c"}});
  store.set_buckets_per_page(2);
  EXPECT_EQ(ids(scanner_at(store.endpoint()).judge_empty_buckets().found), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(store.request_log().at(0), "GET /");
  EXPECT_EQ(store.request_log().at(1), "GET /?continuation-token=2");
}

TEST(BucketChecks, AFailedListingFailsTheCheckWithItsKindAndKeepsTheCause) {
  FakeS3Store store({{.name = "a"}});
  store.set_listing_override([](std::size_t n) -> std::optional<FakeResponse> {
    if (n == 0) return refusal("InvalidAccessKeyId");
    if (n == 1) return FakeResponse::text(200, "<html/>", "text/html");
    return std::nullopt;
  });
  net::S3Client s3 = scanner_at(store.endpoint()).s3_client();
  const BucketFindingLabels labels{"MinIO", "us-east-1"};
  for (std::string want : {"service error", "response error"}) {
    try {
      find_empty_buckets(s3, labels, kNow);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), want);
      try {
        std::rethrow_if_nested(e);
        ADD_FAILURE() << "no cause";
      } catch (const net::Error& cause) {
        EXPECT_EQ(cause.short_text(), want);
      }
    }
  }
  EXPECT_EQ(ids(find_empty_buckets(s3, labels, kNow).found), std::vector<std::string>{"a"});
}

TEST(BucketChecks, AStoreWithoutBucketsOrWithoutAListYieldsNothing) {
  FakeS3Store store({});
  store.set_listing_override([](std::size_t n) -> std::optional<FakeResponse> {
    if (n == 1) return xml_answer("<ListAllMyBucketsResult><Owner/></ListAllMyBucketsResult>");
    return std::nullopt;
  });
  EXPECT_TRUE(scanner_at(store.endpoint()).judge_missing_lifecycle().found.empty());
  EXPECT_TRUE(scanner_at(store.endpoint()).judge_orphan_multipart_uploads().found.empty());
}

}  // namespace
}  // namespace veydrin::s3_compatible
