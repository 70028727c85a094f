#include <gtest/gtest.h>

#include <map>

#include "tests/core/providers/aws/checks/delete_advice_fixture.h"
#include "tests/core/providers/aws/scanner_fixture.h"
#include "tests/support/fake_aws_answers.h"
#include "tests/support/proof_table.h"

namespace veydrin::aws {
namespace {

using testing::FakeAws;
using testing::FakeAwsCall;
using testing::FakeResponse;
using testing::xml_answer;

constexpr double kGb = 1024.0 * 1024.0 * 1024.0;

bool has_param(const FakeAwsCall& call, const std::string& name) { return param(call, name) != "<absent>"; }

FakeResponse s3_error(int status, const std::string& code) {
  return FakeResponse::text(status, testing::s3_error_xml(code, "m"), "application/xml");
}
const FakeResponse kNoLifecycle = s3_error(404, "NoSuchLifecycleConfiguration");

// One bucket's scripted answers: its listing, its size (nullopt: the reading fails), its
// lifecycle answer, its version and upload listings (by default none) and its website,
// replication and logging configurations (by default none), as botocore's s3 2006-03-01 model
// gives them.
struct FakeBucket {
  FakeResponse listing;
  std::optional<double> size_bytes;
  FakeResponse lifecycle;
  FakeResponse versions = xml_answer(testing::s3_versions_xml({}, {}));
  FakeResponse uploads = xml_answer(testing::s3_uploads_xml({}));
  FakeResponse website = s3_error(404, "NoSuchWebsiteConfiguration");
  FakeResponse replication = s3_error(404, "ReplicationConfigurationNotFoundError");
  FakeResponse logging = xml_answer("<BucketLoggingStatus xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"/>");
};

void script(FakeAws& fake, const std::vector<std::pair<std::string, FakeBucket>>& buckets) {
  std::vector<std::string> names;
  for (const auto& [name, bucket] : buckets) {
    names.push_back(name);
    fake.on_s3("GET", "/" + name, [bucket](const FakeAwsCall& call) {
      if (has_param(call, "lifecycle")) return bucket.lifecycle;
      if (has_param(call, "versions")) return bucket.versions;
      if (has_param(call, "uploads")) return bucket.uploads;
      if (has_param(call, "website")) return bucket.website;
      if (has_param(call, "replication")) return bucket.replication;
      if (has_param(call, "logging")) return bucket.logging;
      return bucket.listing;
    });
  }
  // S3 names each bucket's region only when the listing was asked with a parameter.
  fake.on_s3("GET", "/", [names](const FakeAwsCall& call) {
    return xml_answer(testing::s3_buckets_xml(
        names, call.params.empty() ? std::vector<std::string>{} : std::vector<std::string>(names.size(), "us-east-1")));
  });
  auto sizes = std::make_shared<std::map<std::string, std::optional<double>>>();
  for (const auto& [name, bucket] : buckets) (*sizes)[name] = bucket.size_bytes;
  fake.on_action("monitoring", "GetMetricStatistics", [sizes](const FakeAwsCall& call) {
    auto size = (*sizes)[param(call, "Dimensions.member.1.Value")];
    if (!size) return FakeAws::error(400, "Throttling", "Rate exceeded");
    return FakeResponse::text(
        200, testing::metric_statistics_xml(*size > 0 ? std::vector<double>{*size / 2, *size} : std::vector<double>{}));
  });
}

TEST(ScanS3Buckets, KeyCountAndContentsDecideEmptiness) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> key_count;
    std::vector<std::string> keys;
    bool empty;
  } cases[] = {
      {"nothing", std::nullopt, {}, true},  {"zero", 0, {}, true},
      {"count-only", 1, {}, false},         {"contents-only", std::nullopt, {"a"}, false},
      {"zero-but-listed", 0, {"a"}, false}, {"both", 1, {"a"}, false},
      {"negative-count", -1, {}, false},  // neither empty nor known to hold objects
  };
  std::vector<std::pair<std::string, FakeBucket>> buckets;
  for (const auto& c : cases)
    buckets.push_back({c.name, {xml_answer(testing::s3_objects_xml(c.key_count, c.keys)), 0.0, kNoLifecycle}});
  FakeAws fake;
  script(fake, buckets);
  const auto result = scan_s3_buckets(fake_scanner(fake));
  const auto& findings = result.found;
  std::map<std::string, WastedResource> by_bucket;
  for (const auto& f : findings) by_bucket[f.id] = f;
  EXPECT_EQ(findings.size(), 6u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool holds = !c.empty && std::string(c.name) != "negative-count";
    if (c.empty) {
      EXPECT_EQ(by_bucket[c.name],
                (WastedResource{c.name, "AWS", "us-east-1", "S3 Bucket",
                                "Empty bucket (0 objects). Suggest deletion if no longer needed.", 0.0, "DELETE"}));
    } else if (holds) {
      EXPECT_EQ(by_bucket[c.name].action_type, "ARCHIVE");
      EXPECT_DOUBLE_EQ(by_bucket[c.name].estimated_monthly_cost, 5.0);  // no size datapoint
    } else {
      EXPECT_FALSE(by_bucket.contains(c.name));
    }
    // An empty bucket is never asked for its size or lifecycle.
    std::size_t lifecycle_calls = 0;
    for (const auto& call : fake.calls("GET /" + std::string(c.name)))
      if (has_param(call, "lifecycle")) ++lifecycle_calls;
    EXPECT_EQ(lifecycle_calls, c.empty ? 0u : 1u);
  }
  // Without rules the bucket of a negative count is a finding either way, but which one is unknown.
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "negative-count objects");
  EXPECT_EQ(result.unjudged[0].reason, "the listing's KeyCount is negative");
  auto listing = fake.calls("GET /nothing").at(0);
  EXPECT_EQ(listing.params, (net::QueryParams{{"list-type", "2"}, {"max-keys", "1"}}));
  EXPECT_EQ(fake.calls("GetMetricStatistics").size(), 5u);
}

TEST(ScanS3Buckets, OnlyAMissingConfigurationOrAnEmptyRuleListMeansNoLifecycle) {
  auto listed = xml_answer(testing::s3_objects_xml(1, {"k"}));
  FakeAws fake;
  script(fake, {
                   {"two-gb-no-config", {listed, 2 * kGb, kNoLifecycle}},
                   {"empty-rules", {listed, 2 * kGb, xml_answer(testing::s3_lifecycle_xml(0))}},
                   {"has-rules", {listed, 500 * kGb, xml_answer(testing::s3_lifecycle_xml(1))}},
                   {"denied", {listed, 2 * kGb, s3_error(403, "AccessDenied")}},
                   {"other-404", {listed, 2 * kGb, s3_error(404, "NoSuchBucket")}},
                   {"server-error", {listed, 2 * kGb, s3_error(500, "InternalError")}},
                   {"garbled", {listed, 2 * kGb, FakeResponse::text(200, "{not xml")}},
               });
  const auto result = scan_s3_buckets(fake_scanner(fake));
  const auto& findings = result.found;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0], (WastedResource{"two-gb-no-config", "AWS", "us-east-1", "S3 Bucket",
                                         "No lifecycle policy configured for non-empty bucket (2.0 GB estimated). "
                                         "Suggest moving cold data to cheaper tiers.",
                                         0.022 * 2.0, "ARCHIVE"}));
  EXPECT_EQ(findings[1].id, "empty-rules");
  // A lifecycle that could not be read proves nothing: those buckets are unjudged, not clean.
  std::vector<std::string> unjudged;
  for (const auto& u : result.unjudged) unjudged.push_back(u.request);
  EXPECT_EQ(unjudged, (std::vector<std::string>{"denied lifecycle", "other-404 lifecycle", "server-error lifecycle",
                                                "garbled lifecycle"}));
  EXPECT_NE(result.unjudged[0].reason.find("AccessDenied"), std::string::npos) << result.unjudged[0].reason;
  // The size is asked for with the storage type it is published under.
  auto metric = fake.calls("GetMetricStatistics").at(0);
  EXPECT_EQ(metric.params, (net::QueryParams{{"Action", "GetMetricStatistics"},
                                             {"Version", "2010-08-01"},
                                             {"Namespace", "AWS/S3"},
                                             {"MetricName", "BucketSizeBytes"},
                                             {"Dimensions.member.1.Name", "BucketName"},
                                             {"Dimensions.member.1.Value", "two-gb-no-config"},
                                             {"Dimensions.member.2.Name", "StorageType"},
                                             {"Dimensions.member.2.Value", "StandardStorage"},
                                             {"StartTime", "2024-02-27T00:00:00Z"},
                                             {"EndTime", "2024-03-01T00:00:00Z"},
                                             {"Period", "86400"},
                                             {"Statistics.member.1", "Maximum"}}));
  auto lifecycle = fake.calls("GET /denied");
  ASSERT_EQ(lifecycle.size(), 4u);  // then its replication and logging
  EXPECT_EQ(lifecycle[1].request.query, "lifecycle");
}

TEST(ScanS3Buckets, AFailedListingLeavesOnlyTheSizeToQualifyABucket) {
  auto denied = s3_error(403, "AccessDenied");
  FakeAws fake;
  script(fake,
         {
             {"exactly-one-gb", {denied, kGb, kNoLifecycle}},
             {"one-byte-more", {denied, kGb + 1, kNoLifecycle}},
             {"size-unknown", {denied, std::nullopt, kNoLifecycle}},
             {"objects-size-unknown", {xml_answer(testing::s3_objects_xml(1, {"k"})), std::nullopt, kNoLifecycle}},
         });
  const auto result = scan_s3_buckets(fake_scanner(fake));
  const auto& findings = result.found;
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].id, "one-byte-more");
  EXPECT_DOUBLE_EQ(findings[0].estimated_monthly_cost, 0.022 * (kGb + 1) / kGb);
  EXPECT_NE(findings[0].details.find("(1.0 GB estimated)"), std::string::npos);
  // Holding objects is known; the unknown size falls back to the flat estimate and is unjudged.
  EXPECT_EQ(findings[1].id, "objects-size-unknown");
  EXPECT_DOUBLE_EQ(findings[1].estimated_monthly_cost, 5.0);
  EXPECT_NE(findings[1].details.find("(0.0 GB estimated)"), std::string::npos);
  // Without rules a bucket is a finding empty or not; with neither its contents nor a size over
  // 1 GB known, which finding is unknown.
  std::vector<std::string> unjudged;
  for (const auto& u : result.unjudged) unjudged.push_back(u.request);
  EXPECT_EQ(unjudged, (std::vector<std::string>{"exactly-one-gb objects", "size-unknown BucketSizeBytes, objects",
                                                "objects-size-unknown BucketSizeBytes"}));
}

TEST(ScanS3Buckets, AVersionedBucketWithOnlyOldVersionsOrDeleteMarkersIsNotEmpty) {
  // botocore's ListObjectVersions: <Version> and <DeleteMarker> entries; ListObjectsV2 shows
  // neither, so only the version listing tells such a bucket from an empty one.
  const auto none_current = xml_answer(testing::s3_objects_xml(0, {}));
  FakeAws fake;
  script(fake,
         {
             {"noncurrent", {none_current, 3 * kGb, kNoLifecycle, xml_answer(testing::s3_versions_xml({"a"}, {}))}},
             {"markers", {none_current, 0.0, kNoLifecycle, xml_answer(testing::s3_versions_xml({}, {"a"}))}},
             {"empty", {none_current, 0.0, kNoLifecycle, xml_answer(testing::s3_versions_xml({}, {}))}},
             {"versions-denied", {none_current, 0.0, kNoLifecycle, s3_error(403, "AccessDenied")}},
         });
  const auto result = scan_s3_buckets(fake_scanner(fake));
  std::vector<std::string> got;
  for (const auto& f : result.found) got.push_back(f.id + " " + f.action_type);
  EXPECT_EQ(got, (std::vector<std::string>{"noncurrent ARCHIVE", "markers ARCHIVE", "empty DELETE"}));
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "versions-denied objects");
  auto versions = fake.calls("GET /empty").at(1);
  EXPECT_EQ(versions.params, (net::QueryParams{{"versions", ""}, {"max-keys", "1"}}));
}

TEST(ScanS3Buckets, EachBucketIsJudgedInItsOwnRegion) {
  // ListBuckets names BucketRegion when asked with a parameter; HeadBucket's x-amz-bucket-region
  // header names it for any status. S3 refuses a bucket's requests signed for another region.
  FakeAws fake;
  const std::map<std::string, std::string> home{
      {"east", "us-east-1"}, {"west", "eu-west-1"}, {"unnamed", "ap-south-1"}};
  for (const auto& [name, bucket_region] : home) {
    fake.on_s3("GET", "/" + name, [bucket_region](const FakeAwsCall& call) {
      if (call.region != bucket_region) {
        auto moved = s3_error(301, "PermanentRedirect");
        moved.headers.emplace_back("x-amz-bucket-region", bucket_region);
        return moved;
      }
      if (has_param(call, "lifecycle")) return kNoLifecycle;
      return xml_answer(testing::s3_objects_xml(1, {"k"}));
    });
    fake.on_s3("HEAD", "/" + name, [bucket_region](const FakeAwsCall& call) {
      FakeResponse head{call.region == bucket_region ? 200 : 301, {{"x-amz-bucket-region", bucket_region}}, ""};
      return head;
    });
  }
  fake.on_s3("GET", "/", [](const FakeAwsCall& call) {
    if (call.params.empty()) return xml_answer(testing::s3_buckets_xml({"east", "west", "unnamed"}));
    return xml_answer(testing::s3_buckets_xml({"east", "west", "unnamed"}, {"us-east-1", "eu-west-1", ""}));
  });
  fake.on_action("monitoring", "GetMetricStatistics",
                 [](const FakeAwsCall&) { return FakeResponse::text(200, testing::metric_statistics_xml({2 * kGb})); });
  auto findings = scan_s3_buckets(fake_scanner(fake)).found;
  std::vector<std::string> got;
  for (const auto& f : findings) got.push_back(f.id + " " + f.region + " " + f.action_type);
  EXPECT_EQ(got, (std::vector<std::string>{"east us-east-1 ARCHIVE", "west eu-west-1 ARCHIVE",
                                           "unnamed ap-south-1 ARCHIVE"}));
  EXPECT_EQ(fake.calls("GET /").at(0).params, (net::QueryParams{{"max-buckets", "1000"}}));
  EXPECT_TRUE(fake.calls("HEAD /west").empty());
  ASSERT_EQ(fake.calls("HEAD /unnamed").size(), 1u);
  std::vector<std::string> metric_regions;
  for (const auto& call : fake.calls("GetMetricStatistics")) metric_regions.push_back(call.region);
  EXPECT_EQ(metric_regions, (std::vector<std::string>{"us-east-1", "eu-west-1", "ap-south-1"}));
}

// What the code did before: an empty bucket that another bucket replicates into or logs to got
// DELETE. The other bucket's configuration keeps it; one that cannot be read leaves the empty
// buckets unjudged.
TEST(ScanS3Buckets, ABucketAnotherReplicatesOrLogsIntoIsInUse) {
  const auto objects = xml_answer(testing::s3_objects_xml(1, {"k"}));
  const auto nothing = xml_answer(testing::s3_objects_xml(0, {}));
  FakeBucket source{objects, 0.0, xml_answer(testing::s3_lifecycle_xml(1))};
  source.replication = xml_answer(
      "<ReplicationConfiguration><Role>arn:aws:iam::123456789012:role/r</Role><Rule><ID>r</ID><Status>Enabled</Status>"
      "<Destination><Bucket>arn:aws:s3:::replica</Bucket></Destination></Rule></ReplicationConfiguration>");
  source.logging = xml_answer(
      "<BucketLoggingStatus><LoggingEnabled><TargetBucket>access-logs</TargetBucket><TargetPrefix>p/</TargetPrefix>"
      "</LoggingEnabled></BucketLoggingStatus>");
  FakeAws fake;
  script(fake, {{"source", source},
                {"replica", {nothing, 0.0, kNoLifecycle}},
                {"access-logs", {nothing, 0.0, kNoLifecycle}},
                {"empty", {nothing, 0.0, kNoLifecycle}}});
  auto result = scan_s3_buckets(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0].id, "empty");
  EXPECT_TRUE(result.unjudged.empty());

  source.logging = s3_error(403, "AccessDenied");
  FakeAws refused;
  script(refused, {{"source", source}, {"empty", {nothing, 0.0, kNoLifecycle}}});
  result = scan_s3_buckets(fake_scanner(refused));
  EXPECT_TRUE(result.found.empty());
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "empty targets");
  EXPECT_EQ(result.unjudged[0].reason, "source logging: HTTP 403 AccessDenied");
}

// What the code did before: CreationDate was read and never used, so a bucket made an hour ago
// for data on its way got DELETE. Within the look-back it is left alone: no finding, no record.
TEST(ScanS3Buckets, ABucketCreatedWithinTheLookBackIsLeftAlone) {
  const auto nothing = xml_answer(testing::s3_objects_xml(0, {}));
  FakeAws fake;
  script(fake, {{"new", {nothing, 0.0, kNoLifecycle}},
                {"old", {nothing, 0.0, kNoLifecycle}},
                {"undated", {nothing, 0.0, kNoLifecycle}}});
  // 2024-03-01 is the scanner's now; its look-back is 7 days.
  fake.on_s3("GET", "/", [](const FakeAwsCall&) {
    return xml_answer(
        "<ListAllMyBucketsResult><Owner><ID>o</ID></Owner><Buckets>"
        "<Bucket><Name>new</Name><CreationDate>2024-02-28T12:00:00.000Z</CreationDate></Bucket>"
        "<Bucket><Name>old</Name><CreationDate>2024-02-22T23:59:59.000Z</CreationDate></Bucket>"
        "<Bucket><Name>undated</Name></Bucket></Buckets></ListAllMyBucketsResult>");
  });
  auto result = scan_s3_buckets(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  EXPECT_EQ(result.found[0].id, "old");
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "undated CreationDate");
  for (const auto& call : fake.calls("GET /new")) EXPECT_FALSE(has_param(call, "list-type"));
}

// One empty bucket per member that shows use, beside one truly unused.
TEST(S3BucketProof, EveryMemberThatShowsUseKeepsDeleteAway) {
  const auto nothing = xml_answer(testing::s3_objects_xml(0, {}));
  const auto rules = xml_answer(testing::s3_lifecycle_xml(1));
  auto empty = [&] { return FakeBucket{nothing, 0.0, kNoLifecycle}; };
  FakeBucket object{xml_answer(testing::s3_objects_xml(std::nullopt, {"k"})), 0.0, rules};
  FakeBucket counted{xml_answer(testing::s3_objects_xml(1, {})), 0.0, rules};
  FakeBucket version = empty(), marker = empty(), upload = empty(), website = empty();
  version.versions = xml_answer(testing::s3_versions_xml({"k"}, {}));
  marker.versions = xml_answer(testing::s3_versions_xml({}, {"k"}));
  upload.uploads = xml_answer(testing::s3_uploads_xml({"big.bin"}));
  website.website = xml_answer(testing::s3_website_redirect_xml("www.example.com"));
  FakeBucket source{xml_answer(testing::s3_objects_xml(1, {"k"})), 0.0, rules};
  source.replication = xml_answer(
      "<ReplicationConfiguration><Role>arn:aws:iam::123456789012:role/r</Role><Rule><ID>r</ID><Status>Enabled</Status>"
      "<Destination><Bucket>arn:aws:s3:::b-replica</Bucket></Destination></Rule></ReplicationConfiguration>");
  source.logging = xml_answer(
      "<BucketLoggingStatus><LoggingEnabled><TargetBucket>b-logs</TargetBucket><TargetPrefix>p/</TargetPrefix>"
      "</LoggingEnabled></BucketLoggingStatus>");
  const std::vector<std::pair<std::string, FakeBucket>> buckets{
      {"b-unused", empty()},  {"b-recent", empty()}, {"b-object", object}, {"b-counted", counted},
      {"b-version", version}, {"b-marker", marker},  {"b-upload", upload}, {"b-website", website},
      {"b-replica", empty()}, {"b-logs", empty()},   {"source", source}};
  FakeAws fake;
  script(fake, buckets);
  // 2024-03-01 is the scanner's now; its look-back is 7 days.
  fake.on_s3("GET", "/", [buckets](const FakeAwsCall&) {
    std::string listing = "<ListAllMyBucketsResult><Owner><ID>o</ID></Owner><Buckets>";
    for (const auto& [name, bucket] : buckets)
      listing += "<Bucket><Name>" + name + "</Name><CreationDate>" +
                 (name == "b-recent" ? "2024-02-28T12:00:00.000Z" : "2024-01-01T00:00:00.000Z") +
                 "</CreationDate><BucketRegion>us-east-1</BucketRegion></Bucket>";
    return xml_answer(listing + "</Buckets></ListAllMyBucketsResult>");
  });
  auto result = scan_s3_buckets(fake_scanner(fake));
  EXPECT_TRUE(result.unjudged.empty()) << result.unjudged.size();
  testing::ProofRun proof("tests/core/providers/aws/checks/proof/aws_s3_no_lifecycle.proof.md");
  proof.judge(result, {"b-unused", "b-recent", "b-object", "b-counted", "b-version", "b-marker", "b-upload",
                       "b-website", "b-replica", "b-logs"});
}

TEST(ScanS3Buckets, OnlyTheBucketListingCanFailTheCheck) {
  FakeAws fake;
  script(fake, {});
  EXPECT_TRUE(scan_s3_buckets(fake_scanner(fake)).found.empty());
  fake.on_s3("GET", "/", [](const FakeAwsCall&) { return s3_error(403, "AccessDenied"); });
  try {
    scan_s3_buckets(fake_scanner(fake));
    ADD_FAILURE();
  } catch (const net::Error& e) {
    EXPECT_EQ(e.code(), "AccessDenied");
  }
}

TEST(DeleteAdvice, EmptyBucketHoldsNothingAndServesNothing) {
  FakeAws fake;
  script_quiet_companions(fake);
  const std::vector<std::string> names{"b-unused", "b-objects", "b-noncurrent", "b-markers", "b-upload", "b-website"};
  fake.on_s3("GET", "/", [names](const FakeAwsCall&) {
    return testing::xml_answer(testing::s3_buckets_xml(names, std::vector<std::string>(names.size(), "us-east-1")));
  });
  for (const auto& name : names) {
    fake.on_s3("GET", "/" + name, [name](const FakeAwsCall& call) {
      const auto& query = call.request.query;
      if (query.find("versions") != std::string::npos)
        return testing::xml_answer(testing::s3_versions_xml(
            name == "b-noncurrent" ? std::vector<std::string>{"k"} : std::vector<std::string>{},
            name == "b-markers" ? std::vector<std::string>{"k"} : std::vector<std::string>{}));
      if (query.find("uploads") != std::string::npos)
        return testing::xml_answer(testing::s3_uploads_xml(name == "b-upload" ? std::vector<std::string>{"big.bin"}
                                                                              : std::vector<std::string>{}));
      if (query.find("website") != std::string::npos) {
        if (name == "b-website") return testing::xml_answer(testing::s3_website_redirect_xml("www.example.com"));
        return FakeResponse::text(404, testing::s3_error_xml("NoSuchWebsiteConfiguration", "none"), "application/xml");
      }
      if (query.find("lifecycle") != std::string::npos) return testing::xml_answer(testing::s3_lifecycle_xml(1));
      return testing::xml_answer(
          testing::s3_objects_xml(name == "b-objects" ? 1 : 0,
                                  name == "b-objects" ? std::vector<std::string>{"k"} : std::vector<std::string>{}));
    });
  }
  answer_metrics(fake, 5.0);
  auto result = scan_s3_buckets(fake_scanner(fake));
  ASSERT_EQ(result.found.size(), 1u);
  expect_delete_only_for(result.found, "b-unused");
  EXPECT_TRUE(result.unjudged.empty()) << unjudged_text(result.unjudged);
  // Objects, versions, uploads, then the website; then which buckets it names.
  EXPECT_EQ(fake.calls("GET /b-website").at(3).params, (net::QueryParams{{"website", ""}}));
}

}  // namespace
}  // namespace veydrin::aws
