#include "app/governance/error_category.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>

#include "core/json/value.h"

namespace veydrin::governance {
namespace {

TEST(ErrorCategoryTest, FirstMatchingGroupWins) {
  const std::pair<const char*, const char*> cases[] = {
      {"Request TIMED OUT while reading the token", "timeout"},
      {"author of the request", "auth"},  // a bare substring, also inside a word
      {"Too Many Requests", "rate_limit"},
      {"TLS handshake ended", "network"},
      {"missing field `region`", "config"},
      {"upstream HTTP 502", "service"},
      {"", "unknown"},
      {"something else", "unknown"},
  };
  for (const auto& [text, category] : cases) EXPECT_EQ(classify_error_text_category(text), category) << text;
}

TEST(ErrorCategoryTest, CategoryNamesFoldToTheSevenKeys) {
  const std::pair<const char*, const char*> cases[] = {
      {"AUTH-ERROR", "auth"},       {"target http error", "service"},
      {"Rate-Limit", "rate_limit"}, {"too many requests", "rate_limit"},
      {"  timed out ", "timeout"},  {"invalid_input", "config"},
      {"rate limited", "unknown"},  {"", "unknown"},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(normalize_governance_error_category_key(name), key) << name;
}

TEST(ErrorCategoryTest, BucketCountsAddUpFoldedNamesAndSkipWhatIsNotACount) {
  const auto meta =
      json::parse(R"({"scan_error_buckets":{"auth":2,"AUTH_ERROR":1,"timeout":0,"network":"3","config":1.5,)"
                  R"("service":-2,"unknown":2.4,"dns":18446744073709551615,"proxy":1}})");
  const std::map<std::string, std::int64_t> expected = {
      {"auth", 3}, {"config", 2}, {"unknown", 2}, {"network", std::numeric_limits<std::int64_t>::max()}};
  EXPECT_EQ(parse_governance_error_bucket_counts(meta), expected);
  EXPECT_TRUE(parse_governance_error_bucket_counts(json::parse(R"({"scan_error_buckets":[1]})")).empty());
  EXPECT_TRUE(parse_governance_error_bucket_counts(json::parse(R"({"duration_ms":5})")).empty());
}

// Every failed check is counted by its own record's text after the first colon: a refusal that
// names missing permissions is auth, not unknown; only checks without a record are unknown.
TEST(ErrorCategoryTest, ScanBucketsClassifyEveryFailureRecordByItsText) {
  const auto record = [](std::string check, std::string text) {
    return jobs::CheckFailure{"aws", "prod", std::move(check), std::move(text), std::nullopt};
  };
  const std::vector<jobs::CheckFailure> records = {
      record("credentials", "could not be checked: DigitalOcean Auth Failed"),
      record("aws_ebs_underutilized",
             "2 resource(s) could not be checked: vol-1 VolumeReadOps: service error: CloudWatch "
             "GetMetricStatistics: AccessDenied: User: arn:aws:iam::123456789012:user/scan is not authorized to "
             "perform: cloudwatch:GetMetricStatistics (HTTP 403)"),
      record("lin_nodebal_unused",
             "could not be checked: Linode API /v4/nodebalancers failed (403): Your OAuth token is not authorized "
             "to use this endpoint."),
      record("civo_volume_orphan", "could not be checked: Civo request timed out"),
      record("k8s_native", "cluster unreachable"),  // no colon: the whole text
      record("gpu_runtime", "could not be checked:"),
  };
  auto buckets = scan_error_buckets(records, 9);
  EXPECT_EQ(buckets, (std::map<std::string, std::uint64_t>{{"auth", 3}, {"timeout", 1}, {"unknown", 5}}));
  // Fewer failed checks than records: nothing is taken away.
  EXPECT_EQ(scan_error_buckets(records, 0)["unknown"], 2u);
  EXPECT_TRUE(scan_error_buckets({}, 0).empty());
}

}  // namespace
}  // namespace veydrin::governance
