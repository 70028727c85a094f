// Every store's two DELETE rules held against their proof tables: one table and one fixture per
// rule for all eighteen stores (they share one judge), fed to each store's own scanner.
// The store answers as botocore's s3 2006-03-01 model describes (tests/support/fake_s3_store.h).
#include <gtest/gtest.h>

#include "tests/core/providers/s3_compatible/store_fixture.h"
#include "tests/support/proof_table.h"

namespace veydrin::s3_compatible {
namespace {

using testing::FakeBucket;
using testing::FakeS3Store;
using testing::ProofRun;

// One bucket per member that shows use, beside the one truly empty bucket; "bucket-source" holds
// objects and names the replica and the log target.
std::vector<FakeBucket> empty_bucket_fixture() {
  const auto counted = testing::xml_answer("<ListBucketResult><Name>b</Name><KeyCount>3</KeyCount></ListBucketResult>");
  return {
      {.name = "bucket-source",
       .objects = 2,
       .replication_destinations = {"arn:aws:s3:::bucket-replica"},
       .logging_target = "bucket-logs"},
      {.name = "bucket-object", .objects = 1},
      {.name = "bucket-counted", .answers = {{"list-type", counted}}},
      {.name = "bucket-version", .versions = {{"2026-01-01T00:00:00Z", false}}},
      {.name = "bucket-marker", .delete_markers = {{"2026-01-01T00:00:00Z", true}}},
      {.name = "bucket-upload", .uploads = {"2026-02-28T00:00:00Z"}},
      {.name = "bucket-website", .website = true},
      {.name = "bucket-replica"},
      {.name = "bucket-logs"},
      {.name = "bucket-empty"},
      {.name = "bucket-recent", .creation_date = "2026-02-20T00:00:00.000Z"},
  };
}

const std::vector<std::string> kEmptyBucketCases = {
    "bucket-empty",  "bucket-object",  "bucket-counted", "bucket-version", "bucket-marker",
    "bucket-upload", "bucket-website", "bucket-replica", "bucket-logs",    "bucket-recent",
};

TEST(StoreProof, EveryMemberThatShowsABucketInUseKeepsDeleteAway) {
  FakeS3Store store(empty_bucket_fixture());
  ProofRun proof("tests/core/providers/s3_compatible/proof/bucket_empty.proof.md");
  // The bucket made nine days before the clock lies within a 30-day look-back.
  StoreConnection connection;
  connection.clock = fixed_clock();
  connection.lookback_days = 30;
  for (const auto& member : kStoreMembers) {
    SCOPED_TRACE(member.key);
    proof.judge(scanner_at(store.endpoint(), member, connection).judge_empty_buckets(), kEmptyBucketCases);
  }
}

TEST(StoreProof, AnUploadBegunWithinTheWeekIsStillInProgress) {
  FakeS3Store store({
      {.name = "uploads-recent", .uploads = {"2026-02-27T00:00:00Z"}},
      {.name = "uploads-old", .uploads = testing::old_uploads(2)},
  });
  ProofRun proof("tests/core/providers/s3_compatible/proof/multipart_orphan.proof.md");
  for (const auto& member : kStoreMembers) {
    SCOPED_TRACE(member.key);
    StoreConnection connection;
    connection.clock = fixed_clock();
    proof.judge(scanner_at(store.endpoint(), member, connection).judge_orphan_multipart_uploads(),
                {"uploads-old", "uploads-recent"});
  }
}

}  // namespace
}  // namespace veydrin::s3_compatible
