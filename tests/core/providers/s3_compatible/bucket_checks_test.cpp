// The four bucket checks: how each judges one bucket's answer, and what a failed listing or a
// failed bucket request does.
#include "core/providers/s3_compatible/bucket_checks.h"

#include <gtest/gtest.h>

#include "tests/core/providers/s3_compatible/store_fixture.h"

namespace veydrin::s3_compatible {
namespace {

using testing::FakeBucket;
using testing::FakeResponse;
using testing::FakeS3Store;
using testing::xml_answer;

FakeResponse refusal(const std::string& code, int status = 403) {
  return FakeResponse::text(status, "<Error><Code>" + code + "</Code><Message>m</Message></Error>", "application/xml");
}

std::vector<std::string> ids(const std::vector<WastedResource>& findings) {
  std::vector<std::string> out;
  for (const auto& f : findings) out.push_back(f.id);
  return out;
}

TEST(EmptyBucketCheck, JudgesKeyCountAndContentsTogether) {
  auto answer = [](const char* body) { return std::map<std::string, FakeResponse>{{"list-type", xml_answer(body)}}; };
  FakeS3Store store({
      {.name = "count-0", .answers = answer("<ListBucketResult><KeyCount>0</KeyCount></ListBucketResult>")},
      {.name = "neither", .answers = answer("<ListBucketResult><Name>n</Name></ListBucketResult>")},
      {.name = "count-1", .answers = answer("<ListBucketResult><KeyCount>1</KeyCount></ListBucketResult>")},
      {.name = "contents-only",
       .answers = answer("<ListBucketResult><Contents><Key>k</Key></Contents></ListBucketResult>")},
      {.name = "count-0-contents",
       .answers =
           answer("<ListBucketResult><KeyCount>0</KeyCount><Contents><Key>k</Key></Contents></ListBucketResult>")},
      {.name = "refused", .answers = {{"list-type", refusal("AccessDenied")}}},
      {.name = "unreadable", .answers = {{"list-type", FakeResponse::text(200, "{}")}}},
      {.name = " spaced ", .objects = 0},
      {.name = "full", .objects = 4},
  });
  auto findings = scanner_at(store.endpoint()).scan_empty_buckets();
  EXPECT_EQ(ids(findings), (std::vector<std::string>{"count-0", "neither", " spaced "}));
  EXPECT_EQ(findings[0].details, "Empty bucket (0 objects).");
  EXPECT_EQ(findings[0].region, "us-east-1");
  EXPECT_EQ(store.request_log().at(8), "GET /%20spaced%20?list-type=2&max-keys=1");
}

TEST(LifecycleCheck, OnlyNoRulesOrTheStoresOwnNoConfigurationCodeIsAFinding) {
  FakeS3Store store({
      {.name = "a", .lifecycle_rules = std::nullopt},
      {.name = "one-rule", .lifecycle_rules = 1},
      {.name = "no-rules", .lifecycle_rules = 0},
      {.name = "lower-case-code", .answers = {{"lifecycle", refusal("nosuchlifecycleconfiguration", 404)}}},
      {.name = "denied", .answers = {{"lifecycle", refusal("AccessDenied")}}},
      {.name = "no-code", .answers = {{"lifecycle", FakeResponse::text(404, "")}}},
      {.name = "c", .lifecycle_rules = std::nullopt},
  });
  auto findings = scanner_at(store.endpoint()).scan_missing_lifecycle();
  EXPECT_EQ(ids(findings), (std::vector<std::string>{"a", "no-rules", "c"}));
  EXPECT_EQ(findings[0].details, "No lifecycle policy configured.");
  EXPECT_EQ(findings[0].action_type, "ARCHIVE");
  EXPECT_DOUBLE_EQ(findings[0].estimated_monthly_cost, 5.0);
}

TEST(MultipartCheck, CountsTheFirstPageOfUploads) {
  FakeS3Store store({
      {.name = "a", .uploads = 2},
      {.name = "none", .uploads = 0},
      {.name = "no-list", .answers = {{"uploads", xml_answer("<ListMultipartUploadsResult/>")}}},
      {.name = "one", .uploads = 1},
      {.name = "many", .uploads = 250},
      {.name = "not-offered", .answers = {{"uploads", refusal("NotImplemented", 501)}}},
  });
  auto findings = scanner_at(store.endpoint()).scan_orphan_multipart_uploads();
  ASSERT_EQ(ids(findings), (std::vector<std::string>{"a", "one", "many"}));
  EXPECT_EQ(findings[1].details, "1 incomplete multipart uploads found.");
  EXPECT_DOUBLE_EQ(findings[1].estimated_monthly_cost, 0.5);
  EXPECT_EQ(findings[2].details, "100 incomplete multipart uploads found.");
  EXPECT_DOUBLE_EQ(findings[2].estimated_monthly_cost, 50.0);
  EXPECT_EQ(findings[2].resource_type, "S3 Multipart Upload");
  EXPECT_EQ(store.request_log().size(), 7u);  // one listing, one request per bucket: no second page
}

TEST(OldVersionsCheck, CountsVersionsBeforeTheCutOffSecond) {
  // The cut-off is 2026-01-30T00:00:00Z.
  FakeS3Store store({
      {.name = "at-cut-off", .versions = {"2026-01-30T00:00:00.000Z", "2026-01-30T00:00:00.999Z"}},
      {.name = "second-before", .versions = {"2026-01-29T23:59:59.999Z"}},
      {.name = "markers-only", .delete_markers = {"2020-01-01T00:00:00Z", "2021-01-01T00:00:00Z"}},
      {.name = "no-time", .versions = {"", "2020-01-01T00:00:00Z", "2020-01-02T00:00:00Z"}},
      {.name = "bad-time", .versions = {"2020-01-01T00:00:00Z", "yesterday"}},
      {.name = "offset", .versions = {"2026-01-30T01:00:00+02:00"}},
      {.name = "many", .versions = std::vector<std::string>(230, "2019-05-05T05:05:05Z")},
      {.name = "refused", .answers = {{"versions", refusal("AccessDenied")}}},
  });
  StoreConnection connection;
  connection.clock = fixed_clock();
  auto findings = scanner_at(store.endpoint(), store_member(StoreMemberId::dell), connection).scan_old_versions();
  ASSERT_EQ(ids(findings), (std::vector<std::string>{"second-before", "no-time", "offset", "many"}));
  EXPECT_EQ(findings[0].details, "1 object versions older than 30 days.");
  EXPECT_DOUBLE_EQ(findings[0].estimated_monthly_cost, 0.05);
  EXPECT_EQ(findings[1].details, "2 object versions older than 30 days.");
  EXPECT_EQ(findings[3].details, "200 object versions older than 30 days.");
  EXPECT_DOUBLE_EQ(findings[3].estimated_monthly_cost, 200 * 0.05);
  EXPECT_EQ(findings[3].provider, "Dell EMC ECS");
  EXPECT_EQ(findings[3].resource_type, "S3 Object Version");
  EXPECT_EQ(findings[3].action_type, "ARCHIVE");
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
      find_empty_buckets(s3, labels);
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
  // A listing reply's continuation token is never followed.
  store.set_listing_token("next");
  EXPECT_EQ(ids(find_empty_buckets(s3, labels).found), std::vector<std::string>{"a"});
  EXPECT_EQ(store.request_log().size(), 4u);
}

TEST(BucketChecks, AStoreWithoutBucketsOrWithoutAListYieldsNothing) {
  FakeS3Store store({});
  store.set_listing_override([](std::size_t n) -> std::optional<FakeResponse> {
    if (n == 1) return xml_answer("<ListAllMyBucketsResult><Owner/></ListAllMyBucketsResult>");
    return std::nullopt;
  });
  EXPECT_TRUE(scanner_at(store.endpoint()).scan_missing_lifecycle().empty());
  EXPECT_TRUE(scanner_at(store.endpoint()).scan_orphan_multipart_uploads().empty());
}

}  // namespace
}  // namespace veydrin::s3_compatible
