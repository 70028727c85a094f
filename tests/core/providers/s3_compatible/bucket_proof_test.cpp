// Every store's two DELETE rules held against their proof tables: one fixture per rule, the same
// for every store (they share one judge), fed to each store's own scanner.
// The store answers as botocore's s3 2006-03-01 model describes (tests/support/fake_s3_store.h).
#include <gtest/gtest.h>

#include <map>
#include <string_view>

#include "tests/core/providers/s3_compatible/store_fixture.h"
#include "tests/support/proof_table.h"

namespace veydrin::s3_compatible {
namespace {

using testing::FakeBucket;
using testing::FakeS3Store;
using testing::ProofRun;

// Each store's tables, by the store's key.
struct StoreTables {
  std::string_view key;
  const char* empty_bucket;
  const char* multipart_orphan;
};

// clang-format off
constexpr StoreTables kTables[] = {
    {"wasabi", "tests/core/providers/s3_compatible/proof/wasabi_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/wasabi_multipart_orphan.proof.md"},
    {"backblaze", "tests/core/providers/s3_compatible/proof/backblaze_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/backblaze_multipart_orphan.proof.md"},
    {"idrive", "tests/core/providers/s3_compatible/proof/idrive_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/idrive_multipart_orphan.proof.md"},
    {"storj", "tests/core/providers/s3_compatible/proof/storj_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/storj_multipart_orphan.proof.md"},
    {"dreamhost", "tests/core/providers/s3_compatible/proof/dreamhost_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/dreamhost_multipart_orphan.proof.md"},
    {"cloudian", "tests/core/providers/s3_compatible/proof/cloudian_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/cloudian_multipart_orphan.proof.md"},
    {"s3compatible", "tests/core/providers/s3_compatible/proof/s3compatible_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/s3compatible_multipart_orphan.proof.md"},
    {"minio", "tests/core/providers/s3_compatible/proof/minio_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/minio_multipart_orphan.proof.md"},
    {"ceph", "tests/core/providers/s3_compatible/proof/ceph_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/ceph_multipart_orphan.proof.md"},
    {"lyve", "tests/core/providers/s3_compatible/proof/lyve_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/lyve_multipart_orphan.proof.md"},
    {"dell", "tests/core/providers/s3_compatible/proof/dell_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/dell_multipart_orphan.proof.md"},
    {"storagegrid", "tests/core/providers/s3_compatible/proof/storagegrid_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/storagegrid_multipart_orphan.proof.md"},
    {"scality", "tests/core/providers/s3_compatible/proof/scality_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/scality_multipart_orphan.proof.md"},
    {"hcp", "tests/core/providers/s3_compatible/proof/hcp_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/hcp_multipart_orphan.proof.md"},
    {"qumulo", "tests/core/providers/s3_compatible/proof/qumulo_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/qumulo_multipart_orphan.proof.md"},
    {"nutanix", "tests/core/providers/s3_compatible/proof/nutanix_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/nutanix_multipart_orphan.proof.md"},
    {"flashblade", "tests/core/providers/s3_compatible/proof/flashblade_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/flashblade_multipart_orphan.proof.md"},
    {"greenlake", "tests/core/providers/s3_compatible/proof/greenlake_bucket_empty.proof.md", "tests/core/providers/s3_compatible/proof/greenlake_multipart_orphan.proof.md"},
};
// clang-format on
static_assert(std::size(kTables) == std::size(kStoreMembers));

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
  };
}

const std::vector<std::string> kEmptyBucketCases = {
    "bucket-empty",  "bucket-object",  "bucket-counted", "bucket-version", "bucket-marker",
    "bucket-upload", "bucket-website", "bucket-replica", "bucket-logs",
};

TEST(StoreProof, EveryMemberThatShowsABucketInUseKeepsDeleteAway) {
  FakeS3Store store(empty_bucket_fixture());
  for (const auto& tables : kTables) {
    SCOPED_TRACE(tables.key);
    const StoreMember* member = find_store_member(tables.key);
    ASSERT_NE(member, nullptr);
    ProofRun proof(tables.empty_bucket);
    proof.judge(scanner_at(store.endpoint(), *member).judge_empty_buckets(), kEmptyBucketCases);
  }
}

TEST(StoreProof, AnUploadBegunWithinTheWeekIsStillInProgress) {
  FakeS3Store store({
      {.name = "uploads-recent", .uploads = {"2026-02-27T00:00:00Z"}},
      {.name = "uploads-old", .uploads = testing::old_uploads(2)},
  });
  for (const auto& tables : kTables) {
    SCOPED_TRACE(tables.key);
    const StoreMember* member = find_store_member(tables.key);
    ASSERT_NE(member, nullptr);
    StoreConnection connection;
    connection.clock = fixed_clock();
    ProofRun proof(tables.multipart_orphan);
    proof.judge(scanner_at(store.endpoint(), *member, connection).judge_orphan_multipart_uploads(),
                {"uploads-old", "uploads-recent"});
  }
}

}  // namespace
}  // namespace veydrin::s3_compatible
