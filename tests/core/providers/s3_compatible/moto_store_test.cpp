// The store checks against moto, an independent S3 peer, with buckets made by boto3. Moto stamps
// everything "now", so the old-versions check's clock runs 31 days ahead.
#include <gtest/gtest.h>

#include <memory>

#include "core/providers/s3_compatible/store_scanner.h"
#include "tests/support/child_process.h"

namespace veydrin::s3_compatible {
namespace {

using namespace std::chrono_literals;

std::vector<std::pair<std::string, std::string>> id_details(const std::vector<WastedResource>& findings) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& f : findings) out.emplace_back(f.id, f.details);
  return out;
}

TEST(MotoStore, ChecksReadWhatBoto3Made) {
  if (!testing::python_has_modules("moto, boto3")) GTEST_SKIP() << "skipped: moto or boto3 is not installed";
  const int port = testing::free_loopback_port();
  testing::BackgroundProcess server({"moto_server", "-H", "127.0.0.1", "-p", std::to_string(port)});
  if (!server.started()) GTEST_SKIP() << "skipped: moto_server cannot be started";
  ASSERT_TRUE(testing::wait_for_port(port, 120s));
  const std::string endpoint = "http://127.0.0.1:" + std::to_string(port);
  auto fixture =
      testing::run_program({"python3", std::string(VEYDRIN_S3_TEST_DIR) + "/moto_store_fixture.py", endpoint});
  ASSERT_EQ(fixture.exit_code, 0) << fixture.err;

  StoreConnection connection;
  connection.clock = [] { return std::chrono::system_clock::now() + std::chrono::days(31); };
  GenericS3Scanner scanner("testing", "testing", "", endpoint, connection);
  EXPECT_NO_THROW(scanner.check_auth());
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // The versioned bucket's only object is deleted: it lists no key, but its versions and delete
  // marker remain, so it is not empty.
  EXPECT_EQ(id_details(scanner.judge_empty_buckets().found), (Pairs{{"empty-bucket", "Empty bucket (0 objects)."}}));
  EXPECT_EQ(id_details(scanner.judge_missing_lifecycle().found),
            (Pairs{{"empty-bucket", "No lifecycle policy configured."},
                   {"uploads", "No lifecycle policy configured."},
                   {"versioned", "No lifecycle policy configured."}}));
  EXPECT_EQ(id_details(scanner.judge_orphan_multipart_uploads().found),
            (Pairs{{"uploads", "2 incomplete multipart uploads found."}}));
  // Only noncurrent versions count: the current objects of "uploads" and "with-lifecycle" do not.
  EXPECT_EQ(id_details(scanner.judge_old_versions().found),
            (Pairs{{"versioned", "2 object versions older than 30 days."}}));
  // With the real clock nothing is old yet.
  EXPECT_TRUE(GenericS3Scanner("testing", "testing", "", endpoint).judge_old_versions().found.empty());
}

}  // namespace
}  // namespace veydrin::s3_compatible
