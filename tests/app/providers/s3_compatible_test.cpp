// The S3-compatible store accounts through the real scan routine, probes and SQLite file, against
// a fake store on 127.0.0.1.
// The store answers as botocore's s3 2006-03-01 model describes (tests/support/fake_s3_store.h).
#include "app/providers/s3_compatible.h"

#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "app/store/cloud_profiles.h"
#include "app/store/scan_results.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/support/fake_s3_store.h"

namespace veydrin::scan {
namespace {

using s3_compatible::find_store_member;
using testing::FakeBucket;
using testing::FakeResponse;
using testing::FakeS3Store;
using ::testing::HasSubstr;

std::string account_json(const std::string& endpoint, const std::string& region = "") {
  json::Value v = {
      {"access_key", testing::kFakeAwsAccessKey}, {"secret_key", testing::kFakeAwsSecretKey}, {"endpoint", endpoint}};
  if (!region.empty()) v["region"] = region;
  return json::dump(v);
}

using StoreStepsTest = ScanFixture;

TEST_F(StoreStepsTest, RunsTheFourAnnouncedStepsAndSavesFindingsThatShareAnId) {
  FakeS3Store store(
      {{.name = "logs"}, {.name = "data", .objects = 2, .lifecycle_rules = 1, .uploads = testing::old_uploads(1)}});
  save_account("acc-1", "lyve", "prod", account_json(store.endpoint()));
  auto findings = scan({});
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{
                "Lyve Cloud prod: Checking empty buckets...", "Lyve Cloud prod: Checking lifecycle policies...",
                "Lyve Cloud prod: Checking multipart uploads...", "Lyve Cloud prod: Checking old object versions..."}));
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[0].id, "logs");
  EXPECT_EQ(findings[0].details, "Empty bucket (0 objects).");
  EXPECT_EQ(findings[1].id, "logs");
  EXPECT_EQ(findings[1].details, "No lifecycle policy configured.");
  EXPECT_EQ(findings[2].id, "data");
  EXPECT_EQ(findings[2].resource_type, "S3 Multipart Upload");
  EXPECT_EQ(findings[0].provider, "Seagate Lyve Cloud");
  EXPECT_EQ(findings[0].region, "us-west-1");  // the member's default region
  auto saved = store::get_scan_results(pool());
  EXPECT_EQ(std::count_if(saved.begin(), saved.end(), [](const auto& f) { return f.id == "logs"; }), 2);
  // The pre-check's listing, then a listing and one request per bucket for each step; the empty
  // bucket is also asked for versions, uploads and its website before it is called empty, and
  // every bucket for its replication and logging.
  EXPECT_EQ(store.request_log().size(), 1u + 4u + 4u * 2u + 3u + 2u * 2u);
  EXPECT_TRUE(store.aws().signature_failures().empty());
}

TEST_F(StoreStepsTest, RulesGateEachStepByTheMembersKey) {
  FakeS3Store store(std::vector<FakeBucket>{{.name = "old", .versions = {{"2020-01-01T00:00:00Z"}}}});
  save_account("acc-1", "s3compatible", "prod", account_json(store.endpoint()));
  set_all_rules("acc-1", "s3compatible", false);
  set_rule("acc-1", "s3compatible_old_versions", true);
  auto findings = scan({});
  EXPECT_EQ(step_messages(), std::vector<std::string>{"Generic S3 prod: Checking old object versions..."});
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].details, "1 object versions older than 30 days.");
  EXPECT_EQ(store.request_log(), (std::vector<std::string>{"GET /", "GET /", "GET /old?versions&max-keys=200"}));
}

TEST_F(StoreStepsTest, AFailedListingFailsOnlyItsStep) {
  FakeS3Store store({{.name = "a", .uploads = testing::old_uploads(2)}});
  store.set_listing_override([](std::size_t n) -> std::optional<FakeResponse> {
    // 0: the pre-check; 1: empty buckets; 2: lifecycle.
    if (n == 2) return FakeResponse::text(403, "<Error><Code>AccessDenied</Code><Message>m</Message></Error>");
    return std::nullopt;
  });
  save_account("acc-1", "ceph", "prod", account_json(store.endpoint(), "eu-1"));
  auto findings = scan({});
  // Its uploads keep the bucket from being empty.
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].details, "2 incomplete multipart uploads found.");
  EXPECT_EQ(findings[0].region, "eu-1");
  EXPECT_THAT(log_text(), HasSubstr("scan check failed: service error"));
  EXPECT_TRUE(audit("TELEMETRY", "app_scan_error").empty());
}

// A bucket whose own request is refused is unjudged, not clean: its step fails with a record
// naming the bucket, and the buckets it could judge are still reported.
TEST_F(StoreStepsTest, ARefusedBucketRequestFailsItsStepAndKeepsTheJudgedBuckets) {
  const FakeResponse refused = FakeResponse::text(403, "<Error><Code>AccessDenied</Code><Message>m</Message></Error>");
  FakeS3Store store({{.name = "bare"}, {.name = "locked", .objects = 1, .answers = {{"lifecycle", refused}}}});
  save_account("acc-1", "lyve", "prod", account_json(store.endpoint()));
  set_all_rules("acc-1", "lyve", false);
  set_rule("acc-1", "lyve_lifecycle_missing", true);
  auto findings = scan({});
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "bare");
  const auto meta = json::parse(scan_meta());
  EXPECT_EQ(meta["scan_checks_failed"], 1);
  EXPECT_EQ(meta["scan_checks_succeeded"], 1);  // the pre-check
  ASSERT_EQ(meta["scan_check_failures"].size(), 1u);
  EXPECT_EQ(meta["scan_check_failures"][0]["check"], "lyve_lifecycle_missing");
  EXPECT_EQ(meta["scan_check_failures"][0]["provider"], "lyve");
  EXPECT_THAT(meta["scan_check_failures"][0]["text"].get<std::string>(),
              ::testing::StartsWith("1 resource(s) could not be checked: locked GetBucketLifecycleConfiguration: "));
  EXPECT_THAT(log_text(), HasSubstr("scan check failed: 1 resource(s) could not be checked: locked"));
}

// IDrive e2 and Cloudian endpoints are each user's own: a stored account without one still reads,
// and its scan ends with the record of why, having contacted no host.
TEST_F(StoreStepsTest, AnAccountWithoutItsOwnEndpointFailsWithARecordAndSendsNothing) {
  for (const char* key : {"idrive", "cloudian"}) {
    SCOPED_TRACE(key);
    save_account("acc-1", key, "prod",
                 json::dump(json::Value{{"access_key", testing::kFakeAwsAccessKey},
                                        {"secret_key", testing::kFakeAwsSecretKey}}));
    const std::string display(find_store_member(key)->display_name);
    EXPECT_THAT(scan_error({}), HasSubstr(display + " endpoint is required"));
    store::delete_cloud_profile(pool(), "acc-1");
  }
}

TEST(StoreSteps, EveryMemberHasFourStepsUnderItsKey) {
  for (const auto& member : s3_compatible::store_members()) {
    auto steps = providers::store_steps(member);
    ASSERT_EQ(steps.size(), 4u);
    const std::string key(member.key), name(member.progress_name);
    EXPECT_EQ(steps[0].rule_id, key + "_bucket_empty");
    EXPECT_EQ(steps[1].rule_id, key + "_lifecycle_missing");
    EXPECT_EQ(steps[2].rule_id, key + "_multipart_orphan");
    EXPECT_EQ(steps[3].rule_id, key + "_old_versions");
    EXPECT_EQ(steps[2].texts.progress, name + " {}: Checking multipart uploads...");
    EXPECT_FALSE(steps[0].texts.failure_record);
    EXPECT_TRUE(providers::provider_scans().at(key));
  }
}

TEST(StoreSteps, CredentialsAreReadAsTextMembersWithTheMembersDefaults) {
  struct Case {
    const char* key;
    const char* credentials;
    const char* region;
    const char* endpoint;
    const char* access_key;
  } cases[] = {
      {"lyve", R"({"access_key":"k","secret_key":"s"})", "us-west-1", "https://s3.us-west-1.lyvecloud.seagate.com",
       "k"},
      {"backblaze", R"({"access_key":"k","region":5})", "us-west-004", "https://s3.us-west-004.backblazeb2.com", "k"},
      {"minio", R"({"access_key":" k ","region":" ","endpoint":null})", "us-east-1", "http://localhost:9000", "k"},
      {"s3compatible", R"({"access_key":"k","endpoint":"192.0.2.7:9000/"})", "us-east-1", "https://192.0.2.7:9000",
       "k"},
      {"s3compatible", "not json", "us-east-1", "", ""},
      {"dell", R"(["k","s"])", "us-east-1", "", ""},
  };
  env::Environment environment;
  for (const auto& c : cases) {
    const std::string credentials = c.credentials;
    ScannerInputs inputs{credentials, {}, {}, "", environment};
    auto scanner = providers::build_store_scanner(*find_store_member(c.key), inputs);
    EXPECT_EQ(scanner.region(), c.region) << c.credentials;
    EXPECT_EQ(scanner.endpoint(), c.endpoint) << c.credentials;
    EXPECT_EQ(scanner.access_key(), c.access_key) << c.credentials;
  }
}

}  // namespace
}  // namespace veydrin::scan
