// The one emptiness judge of the S3-dialect stores: the order of its three listings, what each
// answer proves, and why a bucket stays undecided.
// Answers follow the S3 API (botocore s3 2006-03-01: ListObjects, ListObjectVersions,
// ListMultipartUploads) and bce-sdk-go's BOS models (ListObjectsResult, ListMultipartUploadsResult).
#include "core/providers/object_storage/bucket_emptiness.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace veydrin::object_storage {
namespace {

constexpr const char* kNoObjects = "<ListBucketResult><Name>b</Name><KeyCount>0</KeyCount></ListBucketResult>";
constexpr const char* kNoVersions = "<ListVersionsResult><Name>b</Name></ListVersionsResult>";
constexpr const char* kNoUploads = "<ListMultipartUploadsResult><Bucket>b</Bucket></ListMultipartUploadsResult>";

struct Script {
  std::map<ListingKind, StorageAnswer> answers;
  std::vector<std::string> asked;

  EmptinessVerdict judge(ListingDialect dialect = ListingDialect::s3_xml) {
    return judge_bucket_emptiness(dialect, [this](ListingKind kind) {
      asked.emplace_back(listing_name(kind));
      auto it = answers.find(kind);
      if (it == answers.end()) throw std::runtime_error("dispatch failure: connection refused");
      return it->second;
    });
  }
};

Script s3(StorageAnswer objects, StorageAnswer versions = {200, kNoVersions},
          StorageAnswer uploads = {200, kNoUploads}) {
  return {{{ListingKind::objects, objects}, {ListingKind::versions, versions}, {ListingKind::uploads, uploads}}, {}};
}

TEST(BucketEmptiness, EmptyOnlyWhenObjectsVersionsAndUploadsListNothing) {
  struct Case {
    const char* name;
    Script script;
    Emptiness expected;
    std::vector<std::string> asked;
  } cases[] = {
      {"nothing anywhere", s3({200, kNoObjects}), Emptiness::empty, {"objects", "versions", "uploads"}},
      {"an object",
       s3({200, "<ListBucketResult><Contents><Key>k</Key></Contents></ListBucketResult>"}),
       Emptiness::not_empty,
       {"objects"}},
      {"a noncurrent version",
       s3({200, kNoObjects}, {200, "<ListVersionsResult><Version><Key>k</Key></Version></ListVersionsResult>"}),
       Emptiness::not_empty,
       {"objects", "versions"}},
      {"a delete marker",
       s3({200, kNoObjects},
          {200,
           "<ListVersionsResult xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><DeleteMarker><Key>k</Key>"
           "</DeleteMarker></ListVersionsResult>"}),
       Emptiness::not_empty,
       {"objects", "versions"}},
      {"an upload in progress",
       s3({200, kNoObjects}, {200, kNoVersions},
          {200, "<ListMultipartUploadsResult><Upload><Key>k</Key></Upload></ListMultipartUploadsResult>"}),
       Emptiness::not_empty,
       {"objects", "versions", "uploads"}},
      {"versions refused",
       s3({200, kNoObjects}, {403, "<Error><Code>AccessDenied</Code></Error>"}),
       Emptiness::undecided,
       {"objects", "versions"}},
      {"versions not offered", s3({200, kNoObjects}, {501, ""}), Emptiness::undecided, {"objects", "versions"}},
      {"versions answered by another document",
       s3({200, kNoObjects}, {200, kNoObjects}),
       Emptiness::undecided,
       {"objects", "versions"}},
      {"objects unreadable", s3({200, "<html/>"}), Emptiness::undecided, {"objects"}},
      {"uploads unanswered",
       Script{{{ListingKind::objects, {200, kNoObjects}}, {ListingKind::versions, {200, kNoVersions}}}},
       Emptiness::undecided,
       {"objects", "versions", "uploads"}},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.script.judge().emptiness, c.expected) << c.name;
    EXPECT_EQ(c.script.asked, c.asked) << c.name;
  }
}

TEST(BucketEmptiness, AnUndecidedVerdictNamesItsListingAndWhy) {
  auto refused = s3({200, kNoObjects}, {403, "<Error><Code>AccessDenied</Code><Message>m</Message></Error>"}).judge();
  EXPECT_EQ(refused.listing, "versions");
  EXPECT_EQ(refused.reason, "HTTP 403 AccessDenied");
  Script silent;
  auto unanswered = silent.judge();
  EXPECT_EQ(unanswered.listing, "objects");
  EXPECT_EQ(unanswered.reason, "dispatch failure: connection refused");
  std::vector<Unjudged> unjudged;
  add_undecided_emptiness(unjudged, "logs", refused);
  add_undecided_emptiness(unjudged, "data", s3({200, kNoObjects}).judge());
  ASSERT_EQ(unjudged.size(), 1u);
  EXPECT_EQ(unjudged[0].request, "logs versions");
}

TEST(BucketEmptiness, BosListsInJson) {
  auto bos = [](std::string objects, std::string versions, std::string uploads) {
    return Script{{{ListingKind::objects, {200, std::move(objects)}},
                   {ListingKind::versions, {200, std::move(versions)}},
                   {ListingKind::uploads, {200, std::move(uploads)}}},
                  {}};
  };
  const std::string none = R"({"name":"b","maxKeys":1,"isTruncated":false,"contents":[]})";
  const std::string no_uploads = R"({"bucket":"b","maxUploads":1,"isTruncated":false,"uploads":[]})";
  EXPECT_EQ(bos(none, none, no_uploads).judge(ListingDialect::bos_json).emptiness, Emptiness::empty);
  EXPECT_EQ(bos(none, R"({"contents":[{"key":"k","versionId":"v","deleteMarker":true}]})", no_uploads)
                .judge(ListingDialect::bos_json)
                .emptiness,
            Emptiness::not_empty);
  EXPECT_EQ(bos(none, none, R"({"uploads":[{"key":"k","uploadId":"u"}]})").judge(ListingDialect::bos_json).emptiness,
            Emptiness::not_empty);
  auto unreadable = bos(none, R"({"name":"b"})", no_uploads).judge(ListingDialect::bos_json);
  EXPECT_EQ(unreadable.emptiness, Emptiness::undecided);
  EXPECT_EQ(unreadable.reason, "the answer names no contents");
  auto refused = Script{{{ListingKind::objects, {403, R"({"code":"AccessDenied","message":"m"})"}}}, {}};
  EXPECT_EQ(refused.judge(ListingDialect::bos_json).reason, "HTTP 403 AccessDenied");
}

TEST(BucketEmptiness, EachDialectAsksForOneEntry) {
  using enum ListingKind;
  EXPECT_EQ(listing_query(ListingDialect::s3_xml, objects), "max-keys=1");
  EXPECT_EQ(listing_query(ListingDialect::s3_xml, objects, true), "list-type=2&max-keys=1");
  EXPECT_EQ(listing_query(ListingDialect::s3_xml, versions), "versions&max-keys=1");
  EXPECT_EQ(listing_query(ListingDialect::s3_xml, uploads), "uploads&max-uploads=1");
  EXPECT_EQ(listing_query(ListingDialect::bos_json, objects), "maxKeys=1");
  EXPECT_EQ(listing_query(ListingDialect::bos_json, versions), "versions&maxKeys=1");
  EXPECT_EQ(listing_query(ListingDialect::bos_json, uploads), "uploads&maxUploads=1");
  EXPECT_EQ(listing_subresource(objects), "");
  EXPECT_EQ(listing_subresource(uploads), "uploads");
}

}  // namespace
}  // namespace veydrin::object_storage
