// The bucket family: the listing records, the two tests on raw answers, the facts learnt host by
// host and the findings they call for.
// Answers follow the S3 API (botocore s3 2006-03-01: ListBuckets, ListObjectsV2, GetBucketLifecycleConfiguration).
#include "core/providers/object_storage/bucket_family.h"

#include <gtest/gtest.h>

namespace veydrin::object_storage {
namespace {

TEST(ListingEmptiness, ReadsKeyCountThenContentsThenRoot) {
  struct Case {
    const char* body;
    Emptiness expected;
  } cases[] = {
      {"<ListBucketResult><KeyCount>0</KeyCount></ListBucketResult>", Emptiness::empty},
      {"<ListBucketResult><KeyCount>\n 1 \t</KeyCount></ListBucketResult>", Emptiness::not_empty},
      {"<ListBucketResult><KeyCount>+0</KeyCount></ListBucketResult>", Emptiness::empty},
      // a readable count decides alone
      {"<ListBucketResult><KeyCount>0</KeyCount><Contents><Key>k</Key></Contents></ListBucketResult>",
       Emptiness::empty},
      // not numbers: the other marks decide
      {"<ListBucketResult><KeyCount>-0</KeyCount><Contents></Contents></ListBucketResult>", Emptiness::not_empty},
      {"<ListBucketResult><KeyCount></KeyCount></ListBucketResult>", Emptiness::empty},
      {"<ListBucketResult><KeyCount>18446744073709551616</KeyCount><Contents>", Emptiness::not_empty},
      {"<ListBucketResult><KeyCount>++1</KeyCount></ListBucketResult>", Emptiness::empty},
      {"<KeyCount>0", Emptiness::undecided},
      {"<ListBucketResult><Contents><Key>k</Key></Contents></ListBucketResult>", Emptiness::not_empty},
      {"<ListBucketResult xmlns=\"http://example.com/doc/2006-03-01/\"><Name>b</Name></ListBucketResult>",
       Emptiness::empty},
      {"", Emptiness::undecided},
      {"<html><body>Gateway</body></html>", Emptiness::undecided},
      {"<Error><Code>AccessDenied</Code></Error>", Emptiness::undecided},
      // an error document with a mark is judged by it
      {"<Error><Code>x</Code><KeyCount>3</KeyCount></Error>", Emptiness::not_empty},
  };
  for (const auto& c : cases) EXPECT_EQ(listing_emptiness(c.body), c.expected) << c.body;
}

TEST(LifecycleMissing, A404OrTheNoConfigurationPhrasesButNotAMissingBucket) {
  struct Case {
    std::uint16_t status;
    const char* body;
    bool expected;
  } cases[] = {
      {404, "", true},
      {404, "<Error><Code>NoSuchLifecycleConfiguration</Code></Error>", true},
      {400, "<Error><Code>NoSuchLifecycleConfiguration</Code></Error>", true},
      {200, "The bucket has No Such LIFECYCLE rules", true},
      {403, "<Error><Code>AccessDenied</Code></Error>", false},
      {200, "<LifecycleConfiguration><Rule><ID>r</ID></Rule></LifecycleConfiguration>", false},
      {500, "", false},
      // the bucket itself is gone: nothing is learnt about its lifecycle
      {404, "<Error><Code>NoSuchBucket</Code></Error>", false},
  };
  for (const auto& c : cases) EXPECT_EQ(lifecycle_missing(c.status, c.body), c.expected) << c.status << c.body;
}

TEST(AnswerFacts, OnlyA2xxLifecycleIsPresent) {
  EXPECT_EQ(lifecycle_of(std::nullopt), Lifecycle::undecided);
  EXPECT_EQ(lifecycle_of(StorageAnswer{404, ""}), Lifecycle::missing);
  EXPECT_EQ(lifecycle_of(StorageAnswer{200, "<LifecycleConfiguration/>"}), Lifecycle::present);
  EXPECT_EQ(lifecycle_of(StorageAnswer{403, "denied"}), Lifecycle::undecided);
  EXPECT_EQ(lifecycle_of(StorageAnswer{404, "<Code>NoSuchBucket</Code>"}), Lifecycle::undecided);
  EXPECT_TRUE(names_missing_bucket({404, "<Code>NoSuchBucket</Code>"}));
  EXPECT_FALSE(names_missing_bucket({403, "<Code>NoSuchBucket</Code>"}));
}

TEST(BucketListing, DecodesByLocalNameInAnyOrder) {
  auto listing = decode_bucket_listing(
      "<?xml version=\"1.0\"?><x:ListAllMyBucketsResult xmlns:x=\"urn:example\" a=\"b\">stray"
      "<x:Buckets><Bucket><CreationDate>2024</CreationDate><Location>ap-beijing</Location><Name> a </Name></Bucket>"
      "<Bucket><Name>b</Name></Bucket></x:Buckets><Owner><DisplayName>d</DisplayName><ID>o</ID></Owner>"
      "</x:ListAllMyBucketsResult>",
      ListingShape::with_owner);
  ASSERT_TRUE(listing);
  EXPECT_EQ(listing->owner_id, "o");
  ASSERT_TRUE(listing->buckets);
  ASSERT_EQ(listing->buckets->size(), 2u);
  EXPECT_EQ((*listing->buckets)[0].name, " a ");
  EXPECT_EQ((*listing->buckets)[0].location, "ap-beijing");
  EXPECT_FALSE((*listing->buckets)[1].location);
}

TEST(BucketListing, RefusesMissingRequiredAndRepeatedElements) {
  const char* refused[] = {
      "<R><Buckets><Bucket><Location>l</Location></Bucket></Buckets></R>",
      "<R><Buckets><Bucket><Name>a</Name><Name>b</Name></Bucket></Buckets></R>",
      "<R><Buckets/><Buckets/></R>",
      "<R><Owner><DisplayName>d</DisplayName></Owner></R>",
      "<R><Buckets><Bucket><Name>a</Name></Bucket><Other/><Bucket><Name>b</Name></Bucket></Buckets></R>",
      "not xml",
      "",
  };
  for (const char* body : refused) EXPECT_FALSE(decode_bucket_listing(body, ListingShape::with_owner)) << body;
  // Without an Owner field an owner without ID is just an unknown element.
  EXPECT_TRUE(decode_bucket_listing("<R><Owner/></R>", ListingShape::without_owner));
  auto no_list = decode_bucket_listing("<R><Buckets></Buckets></R>", ListingShape::with_owner);
  ASSERT_TRUE(no_list);
  EXPECT_FALSE(no_list->buckets);
}

TEST(BucketFacts, AsksHostsInTurnUntilBothFactsAreDecided) {
  struct Case {
    std::vector<Emptiness> emptiness;  // per host
    std::vector<Lifecycle> lifecycle;  // per host
    std::vector<std::string> expected_calls;
    BucketFacts expected;
  } cases[] = {
      // empty at the first host: no lifecycle request at all
      {{Emptiness::empty}, {Lifecycle::missing}, {"e0"}, {Emptiness::empty, Lifecycle::undecided}},
      // a refused listing still leads to the lifecycle, and the next host is asked for both
      {{Emptiness::undecided, Emptiness::not_empty},
       {Lifecycle::undecided, Lifecycle::missing},
       {"e0", "l0", "e1", "l1"},
       {Emptiness::not_empty, Lifecycle::missing}},
      // decided at the first host: the second is never asked
      {{Emptiness::not_empty, Emptiness::empty},
       {Lifecycle::present, Lifecycle::missing},
       {"e0", "l0"},
       {Emptiness::not_empty, Lifecycle::present}},
      // a decided lifecycle is not asked again
      {{Emptiness::undecided, Emptiness::undecided},
       {Lifecycle::missing, Lifecycle::present},
       {"e0", "l0", "e1"},
       {Emptiness::undecided, Lifecycle::missing}},
  };
  const std::vector<std::string> hosts = {"0", "1"};
  for (const auto& c : cases) {
    std::vector<std::string> calls;
    auto facts = learn_bucket_facts(
        hosts,
        [&](const std::string& h) {
          calls.push_back("e" + h);
          return EmptinessVerdict{c.emptiness.at(std::stoul(h))};
        },
        [&](const std::string& h) {
          calls.push_back("l" + h);
          return c.lifecycle.at(std::stoul(h));
        });
    EXPECT_EQ(calls, c.expected_calls);
    EXPECT_EQ(facts.emptiness, c.expected.emptiness);
    EXPECT_EQ(facts.lifecycle, c.expected.lifecycle);
  }
}

TEST(BucketFinding, EmptyWinsThenMissingLifecycleThenNothing) {
  auto empty = bucket_finding(kObs, "logs", "cn-north-4", {Emptiness::empty, Lifecycle::missing});
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, (WastedResource{"logs", "Huawei", "cn-north-4", "OBS Bucket", "Empty OBS bucket (0 objects).", 1.0,
                                    "DELETE"}));
  auto lifecycle = bucket_finding(kCos, "b", "ap-beijing", {Emptiness::undecided, Lifecycle::missing});
  ASSERT_TRUE(lifecycle);
  EXPECT_EQ(*lifecycle,
            (WastedResource{"b", "Tencent", "ap-beijing", "COS Bucket",
                            "No lifecycle policy configured. Suggest archiving cold data.", 5.0, "ARCHIVE"}));
  EXPECT_EQ(bucket_finding(kCos, "b", "r", {Emptiness::empty, Lifecycle::undecided})->details,
            "Empty bucket (0 objects).");
  EXPECT_FALSE(bucket_finding(kBos, "b", "r", {Emptiness::undecided, Lifecycle::undecided}));
  EXPECT_FALSE(bucket_finding(kBos, "b", "r", {Emptiness::not_empty, Lifecycle::present}));
}

TEST(BucketRegion, ABlankLocationTakesTheScannersRegion) {
  EXPECT_EQ(bucket_region(std::nullopt, "ap-guangzhou"), "ap-guangzhou");
  EXPECT_EQ(bucket_region(" \t", "ap-guangzhou"), "ap-guangzhou");
  EXPECT_EQ(bucket_region("ap-beijing", "ap-guangzhou"), "ap-beijing");
}

TEST(HostSafeBucketName, OnlyNamesThatStayInsideTheirLabels) {
  for (const char* ok : {"logs", "a", "data-1250000000", "my.bucket", "0a"})
    EXPECT_TRUE(is_host_safe_bucket_name(ok)) << ok;
  for (const char* bad : {"", " logs", "Logs", "a..b", "-a", "a-", ".a", "a/b", "a:443", "evil.example#", "a\nb",
                          "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
    EXPECT_FALSE(is_host_safe_bucket_name(bad)) << bad;
}

}  // namespace
}  // namespace veydrin::object_storage
