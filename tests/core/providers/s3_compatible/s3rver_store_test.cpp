// The store checks against s3rver, an independent S3 server (npm, tests/peers). It checks the
// access key id and the form of the Authorization header but not a SigV4 signature itself; our
// signatures are checked by the fake's verifier and botocore. The operations it lacks answer
// with errors, so their buckets are unjudged.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/providers/s3_compatible/store_scanner.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace veydrin::s3_compatible {
namespace {

using namespace std::chrono_literals;

TEST(S3rverStore, ChecksReadItsAnswersAndPassOverWhatItLacks) {
  const std::filesystem::path program = std::string(VEYDRIN_PEERS_DIR) + "/node_modules/.bin/s3rver";
  if (!std::filesystem::exists(program) || testing::run_program({"node", "--version"}).exit_code != 0)
    GTEST_SKIP() << "skipped: s3rver or node is not installed";
  testing::TempDir data;
  const int port = testing::free_loopback_port();
  testing::BackgroundProcess server({"node", program.string(), "-d", data.path().string(), "-a", "127.0.0.1", "-p",
                                     std::to_string(port), "-s", "--configure-bucket", "empty", "--configure-bucket",
                                     "full"});
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(testing::wait_for_port(port, 120s)) << "s3rver did not start";
  const std::string endpoint = "http://127.0.0.1:" + std::to_string(port);

  CephScanner scanner("S3RVER", "S3RVER", "", endpoint);
  scanner.s3_client().call("PutObject", "PUT", "full", "logs/a b.txt", {}, "x");
  EXPECT_NO_THROW(scanner.check_auth());
  try {
    CephScanner("UNKNOWN", "S3RVER", "", endpoint).check_auth();
    ADD_FAILURE() << "an unknown key was accepted";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Ceph RGW auth failed: service error");
  }
  // Lifecycle rules, upload listings and versions are not offered. Without a version listing an
  // object-less bucket cannot be proven empty: it is unjudged, and every bucket is passed over.
  auto empty = scanner.judge_empty_buckets();
  EXPECT_TRUE(empty.found.empty());
  ASSERT_EQ(empty.unjudged.size(), 1u);
  EXPECT_EQ(empty.unjudged[0].request, "empty versions");
  EXPECT_TRUE(scanner.judge_missing_lifecycle().found.empty());
  EXPECT_TRUE(scanner.judge_orphan_multipart_uploads().found.empty());
  EXPECT_TRUE(scanner.judge_old_versions().found.empty());
  EXPECT_TRUE(scanner.scan().empty());
}

}  // namespace
}  // namespace veydrin::s3_compatible
