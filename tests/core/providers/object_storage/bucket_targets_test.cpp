// The buckets a bucket names as replication destination or logging target, and how the account's
// empty buckets are weighed against them.
// Answers follow the S3 API (botocore s3 2006-03-01: GetBucketReplication, GetBucketLogging), COS's
// replication document (Destination Bucket as "qcs::cos:{region}::{bucket}") and BOS's
// ListBucketReplication and GetBucketLogging (JSON).
#include "core/providers/object_storage/bucket_targets.h"

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "core/providers/object_storage/bucket_emptiness.h"

namespace veydrin::object_storage {
namespace {

NamedTargets read(std::map<ListingKind, StorageAnswer> answers, ListingDialect dialect = ListingDialect::s3_xml) {
  return read_named_targets(dialect, [&](ListingKind kind) {
    auto it = answers.find(kind);
    if (it == answers.end()) throw std::runtime_error("dispatch failure: connection refused");
    return it->second;
  });
}

constexpr const char* kNoReplication =
    "<Error><Code>ReplicationConfigurationNotFoundError</Code><Message>m</Message></Error>";
constexpr const char* kNoLogging = "<BucketLoggingStatus xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"/>";

TEST(NamedTargets, ReadsEveryRulesDestinationAndTheLoggingTarget) {
  auto named = read({
      {ListingKind::replication,
       {200,
        "<ReplicationConfiguration xmlns=\"http://s3.amazonaws.com/doc/2006-03-01/\"><Role>arn:aws:iam::1:role/r"
        "</Role><Rule><ID>a</ID><Status>Enabled</Status><Destination><Bucket>arn:aws:s3:::replica-a</Bucket>"
        "</Destination></Rule><Rule><ID>b</ID><Status>Disabled</Status><Destination>"
        "<Bucket>qcs::cos:ap-guangzhou::replica-b-1250000000</Bucket></Destination></Rule></"
        "ReplicationConfiguration>"}},
      {ListingKind::logging,
       {200,
        "<BucketLoggingStatus><LoggingEnabled><TargetBucket>logs</TargetBucket><TargetPrefix>p/</TargetPrefix>"
        "</LoggingEnabled></BucketLoggingStatus>"}},
  });
  ASSERT_TRUE(named.read()) << named.reason;
  EXPECT_EQ(named.buckets, (std::vector<std::string>{"replica-a", "replica-b-1250000000", "logs"}));
}

TEST(NamedTargets, NoneConfiguredOrNotOfferedNamesNothingAndAnythingElseIsUnread) {
  const struct {
    const char* name;
    StorageAnswer replication;
    StorageAnswer logging;
    std::string listing;  // empty: read, naming nothing
    std::string reason;
  } cases[] = {
      {"none configured", {404, kNoReplication}, {200, kNoLogging}, "", ""},
      {"not offered",
       {501, "<Error><Code>NotImplemented</Code></Error>"},
       {400, "<Error><Code>NotImplemented</Code></Error>"},
       "",
       ""},
      {"the sub-resource ignored",
       {200, "<ListBucketResult><Name>b</Name></ListBucketResult>"},
       {200, kNoLogging},
       "",
       ""},
      {"replication refused",
       {403, "<Error><Code>AccessDenied</Code></Error>"},
       {200, kNoLogging},
       "replication",
       "HTTP 403 AccessDenied"},
      {"the bucket gone",
       {404, kNoReplication},
       {404, "<Error><Code>NoSuchBucket</Code></Error>"},
       "logging",
       "HTTP 404 NoSuchBucket"},
      {"another document",
       {200, kNoLogging},
       {200, kNoLogging},
       "replication",
       "the answer is no replication configuration"},
      {"not XML", {404, kNoReplication}, {200, "<html"}, "logging", "the answer is no logging configuration"},
  };
  for (const auto& c : cases) {
    auto named = read({{ListingKind::replication, c.replication}, {ListingKind::logging, c.logging}});
    EXPECT_EQ(named.listing, c.listing) << c.name;
    EXPECT_EQ(named.reason, c.reason) << c.name;
    EXPECT_TRUE(named.buckets.empty()) << c.name;
  }
  EXPECT_EQ(read({}).reason, "dispatch failure: connection refused");
}

TEST(NamedTargets, BosNamesThemInJson) {
  auto named = read(
      {
          {ListingKind::replication,
           {200, R"({"rules":[{"id":"r","status":"enabled","destination":{"bucket":"replica"}}]})"}},
          {ListingKind::logging, {200, R"({"status":"enabled","targetBucket":"logs","targetPrefix":"p/"})"}},
      },
      ListingDialect::bos_json);
  EXPECT_EQ(named.buckets, (std::vector<std::string>{"replica", "logs"}));
  auto off = read(
      {
          {ListingKind::replication, {404, R"({"code":"NoReplicationConfiguration","message":"m"})"}},
          {ListingKind::logging, {200, R"({"status":"disabled"})"}},
      },
      ListingDialect::bos_json);
  ASSERT_TRUE(off.read()) << off.reason;
  EXPECT_TRUE(off.buckets.empty());
  auto unreadable = read({{ListingKind::replication, {200, R"({"id":"r"})"}}}, ListingDialect::bos_json);
  EXPECT_EQ(unreadable.listing, "replication");
}

WastedResource finding(const std::string& bucket, const char* action = "DELETE") {
  return {bucket, "Store", "r", "S3 Bucket", "Empty bucket (0 objects).", 1.0, action};
}

TEST(AccountTargets, ANamedBucketIsInUseAndAnUnreadOneLeavesTheOthersUnjudged) {
  {
    AccountTargets targets;
    targets.note("source", NamedTargets{{"replica", "source"}, {}, {}});
    targets.note("replica", NamedTargets{});
    targets.note("empty", NamedTargets{});
    CheckResult result({finding("replica"), finding("empty"), finding("source", "ARCHIVE")}, {});
    targets.weigh(result);
    ASSERT_EQ(result.found.size(), 2u);
    EXPECT_EQ(result.found[0].id, "empty");
    EXPECT_EQ(result.found[1].id, "source");
    EXPECT_TRUE(result.unjudged.empty());
  }
  AccountTargets targets;
  targets.note("full", NamedTargets{{}, "replication", "HTTP 403 AccessDenied"});
  targets.note("empty", NamedTargets{});
  CheckResult result({finding("empty")}, {});
  targets.weigh(result);
  EXPECT_TRUE(result.found.empty());
  ASSERT_EQ(result.unjudged.size(), 1u);
  EXPECT_EQ(result.unjudged[0].request, "empty targets");
  EXPECT_EQ(result.unjudged[0].reason, "full replication: HTTP 403 AccessDenied");
}

}  // namespace
}  // namespace veydrin::object_storage
