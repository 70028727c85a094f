// The one emptiness judge of the S3-dialect stores: the order of its three listings and the
// website question, what each answer proves, and why a bucket stays undecided.
// Answers follow the S3 API (botocore s3 2006-03-01: ListObjects, ListObjectVersions,
// ListMultipartUploads, GetBucketWebsite) and bce-sdk-go's BOS models (ListObjectsResult,
// ListMultipartUploadsResult, GetBucketStaticWebsite).
#include "core/providers/object_storage/bucket_emptiness.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

namespace veydrin::object_storage {
namespace {

constexpr const char* kNoObjects = "<ListBucketResult><Name>b</Name><KeyCount>0</KeyCount></ListBucketResult>";
constexpr const char* kNoVersions = "<ListVersionsResult><Name>b</Name></ListVersionsResult>";
constexpr const char* kNoUploads = "<ListMultipartUploadsResult><Bucket>b</Bucket></ListMultipartUploadsResult>";
constexpr const char* kNoWebsite =
    "<Error><Code>NoSuchWebsiteConfiguration</Code><Message>The specified bucket does not have a website "
    "configuration</Message><BucketName>b</BucketName></Error>";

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

Script s3(StorageAnswer objects, StorageAnswer versions = {200, kNoVersions}, StorageAnswer uploads = {200, kNoUploads},
          StorageAnswer website = {404, kNoWebsite}) {
  return {{{ListingKind::objects, objects},
           {ListingKind::versions, versions},
           {ListingKind::uploads, uploads},
           {ListingKind::website, website}},
          {}};
}

// A bucket whose three listings list nothing, with this answer about its website.
Script listing_nothing(StorageAnswer website) {
  return s3({200, kNoObjects}, {200, kNoVersions}, {200, kNoUploads}, std::move(website));
}

TEST(BucketEmptiness, EmptyOnlyWhenObjectsVersionsAndUploadsListNothing) {
  const std::vector<std::string> all = {"objects", "versions", "uploads", "website"};
  struct Case {
    const char* name;
    Script script;
    Emptiness expected;
    std::vector<std::string> asked;
  } cases[] = {
      {"nothing anywhere", s3({200, kNoObjects}), Emptiness::empty, all},
      {"a store without websites",
       listing_nothing({501,
                        "<Error><Code>NotImplemented</Code><Message>A header you provided implies functionality "
                        "that is not implemented</Message></Error>"}),
       Emptiness::empty, all},
      // A bucket that only redirects a domain lists nothing, yet serves the domain.
      {"a website",
       listing_nothing({200,
                        "<WebsiteConfiguration><RedirectAllRequestsTo><HostName>example.com</HostName>"
                        "</RedirectAllRequestsTo></WebsiteConfiguration>"}),
       Emptiness::not_empty, all},
      {"website refused", listing_nothing({403, "<Error><Code>AccessDenied</Code></Error>"}), Emptiness::undecided,
       all},
      {"the bucket gone before its website was asked",
       listing_nothing({404, "<Error><Code>NoSuchBucket</Code></Error>"}), Emptiness::undecided, all},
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
    // Whatever the listings showed, the bucket is asked which buckets it names (these scripts
    // answer none of that, which stops at the first).
    c.asked.push_back("replication");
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
  // GetBucketStaticWebsite: 404 NoSuchBucketStaticWebSiteConfig without one, 501
  // StaticWebSiteIsDisable where the region allows none.
  auto bos = [](std::string objects, std::string versions, std::string uploads,
                StorageAnswer website = {404, R"({"code":"NoSuchBucketStaticWebSiteConfig","message":"m"})"}) {
    return Script{{{ListingKind::objects, {200, std::move(objects)}},
                   {ListingKind::versions, {200, std::move(versions)}},
                   {ListingKind::uploads, {200, std::move(uploads)}},
                   {ListingKind::website, std::move(website)}},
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
  EXPECT_EQ(bos(none, none, no_uploads, {200, R"({"index":"index.html","notFound":"404.html"})"})
                .judge(ListingDialect::bos_json)
                .emptiness,
            Emptiness::not_empty);
  EXPECT_EQ(bos(none, none, no_uploads, {501, R"({"code":"StaticWebSiteIsDisable","message":"m"})"})
                .judge(ListingDialect::bos_json)
                .emptiness,
            Emptiness::empty);
  EXPECT_EQ(bos(none, none, no_uploads, {404, R"({"code":"NoSuchBucket","message":"m"})"})
                .judge(ListingDialect::bos_json)
                .emptiness,
            Emptiness::undecided);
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
  EXPECT_EQ(listing_query(ListingDialect::s3_xml, website), "website");
  EXPECT_EQ(listing_query(ListingDialect::bos_json, website), "website");
  EXPECT_EQ(listing_subresource(objects), "");
  EXPECT_EQ(listing_subresource(uploads), "uploads");
  EXPECT_EQ(listing_subresource(website), "website");
  EXPECT_EQ(listing_query(ListingDialect::s3_xml, replication), "replication");
  EXPECT_EQ(listing_query(ListingDialect::s3_xml, logging), "logging");
  EXPECT_EQ(listing_query(ListingDialect::bos_json, replication), "replication&list");
  EXPECT_EQ(listing_query(ListingDialect::bos_json, logging), "logging");
  EXPECT_EQ(listing_subresource(replication), "replication");
  EXPECT_EQ(listing_subresource(logging), "logging");
}

}  // namespace
}  // namespace veydrin::object_storage
