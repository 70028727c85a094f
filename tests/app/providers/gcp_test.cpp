// Google Cloud accounts scanned through the real steps, pre-checks and builders into a real SQLite
// file, against a fake cloud on 127.0.0.1.
// Its answers follow Google's discovery documents compute v1, storage v1, recommender v1 and container v1.
#include <gmock/gmock.h>

#include "app/providers/registry.h"
#include "app/store/scan_results.h"
#include "core/json/value.h"
#include "core/providers/gcp/gcp_scanner.h"
#include "tests/app/scan/fake_cloud_fixture.h"
#include "tests/support/fake_cloud_tokens.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

class GcpStepsTest : public FakeCloudStepsTest {
 protected:
  GcpStepsTest() { route("gcp", {"compute", "storage", "recommender", "container"}); }
};

TEST_F(GcpStepsTest, AGcpAccountKeepsTheLocationsThatAnsweredWhenOneFails) {
  auto key = testing::RsaTestKey::create();
  testing::serve_gcp_token(cloud, "/token", key.public_pem, "sa@p", "tok");
  const std::string project = "/compute/v1/projects/proj-1";
  answer(
      project + "/aggregated/disks",
      R"({"kind":"compute#diskAggregatedList","items":{"zones/us-east1-b":{"disks":[{"kind":"compute#disk",)"
      R"("id":"1","name":"d1","sizeGb":"10","status":"READY","creationTimestamp":"2023-06-01T00:00:00.000-07:00"}]}}})");
  answer(project + "/aggregated/addresses", R"({"items":{}})");
  answer(project + "/global/snapshots", R"({})");
  answer("/storage/v1/b", R"({})");
  answer("/v1/projects/proj-1/locations/-/clusters", R"({})");
  answer(project + "/zones", R"({"items":[{"name":"europe-west1-b","status":"UP"},{"name":"us-east1-c","status":"UP"},
                                          {"name":"us-west1-a","status":"UP"}]})");
  const std::string recs = "/recommenders/google.compute.instance.IdleResourceRecommender/recommendations";
  answer("/v1/projects/proj-1/locations/europe-west1-b" + recs,
         R"({"recommendations":[{"name":"r/1","description":"Idle vm-1","primaryImpact":{}}]})");
  answer("/v1/projects/proj-1/locations/us-east1-c" + recs,
         R"({"error":{"code":500,"message":"backend","status":"INTERNAL"}})", 500);
  answer("/v1/projects/proj-1/locations/us-west1-a" + recs, R"({})");
  save_account("g-1", "gcp", "prod", testing::gcp_key_json(cloud, "/token", key.pkcs1_pem, "proj-1", "sa@p"));
  auto findings = scan({}, endpoints_);
  std::vector<std::string> ids;
  for (const auto& f : findings) ids.push_back(f.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"d1", "gcp-rec-1"}));
  auto steps = step_messages();
  ASSERT_EQ(steps.size(), 11u);
  EXPECT_EQ(steps[2], "GCP prod: Analyzing Idle VMs...");
  EXPECT_THAT(scan_meta(), HasSubstr(R"j("scan_checks_attempted":12,"scan_checks_failed":1,)j"));
  EXPECT_THAT(log_text(), HasSubstr("res_type=vm_idle api=recommender/idleVmRecommendations:list"));
  EXPECT_THAT(log_text(), HasSubstr("idle VM recommendations failed in 1 region(s): us-east1-c: "));
  EXPECT_THAT(
      scan_meta(),
      HasSubstr(R"j("check":"gcp_vm_idle","count":null,"provider":"gcp",)j"
                R"j("text":"could not be checked: idle VM recommendations failed in 1 region(s): us-east1-c: )j"));
}

// Cloud Storage JSON API v1 (buckets.list, objects.list; errors as {"error":{"code","message","status"}}):
// a bucket whose objects are refused and whose lifecycle rule clears nothing is unjudged, so the
// step fails with its record while the bucket it could judge is still reported.
TEST_F(GcpStepsTest, AGcpBucketWhoseObjectsAreRefusedFailsTheStepAndKeepsTheJudgedOnes) {
  auto key = testing::RsaTestKey::create();
  testing::serve_gcp_token(cloud, "/token", key.public_pem, "sa@p", "tok");
  answer("/compute/v1/projects/proj-1/aggregated/addresses", R"({"items":{}})");  // the credential check
  answer("/storage/v1/b", R"({"kind":"storage#buckets","items":[{"name":"bare","location":"EU"},
      {"name":"kept","lifecycle":{"rule":[{"action":{"type":"Delete"},"condition":{"age":30}}]}},
      {"name":"guarded","lifecycle":{"rule":[{"action":{"type":"Delete"},"condition":{"age":30}}]}}]})");
  answer("/storage/v1/b/bare/o", R"({"kind":"storage#objects","items":[{"name":"a"}]})");
  answer("/storage/v1/b/kept/o", R"({"kind":"storage#objects","items":[{"name":"a"}]})");
  answer("/storage/v1/b/guarded/o",
         R"({"error":{"code":403,"message":"no storage.objects.list access","status":"PERMISSION_DENIED"}})", 403);
  save_account("g-1", "gcp", "prod", testing::gcp_key_json(cloud, "/token", key.pkcs1_pem, "proj-1", "sa@p"));
  set_all_rules("g-1", "gcp", false);
  set_rule("g-1", "gcp_storage_no_lifecycle", true);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "bare");
  EXPECT_THAT(scan_meta(),
              HasSubstr(R"j("scan_checks_attempted":2,"scan_checks_failed":1,"scan_checks_succeeded":1,)j"));
  EXPECT_THAT(scan_meta(),
              HasSubstr(R"j({"account":"prod","check":"gcp_storage_no_lifecycle","count":1,"provider":"gcp",)j"
                        R"j("text":"1 resource(s) could not be checked: guarded objects: )j"));
  EXPECT_THAT(scan_meta(), HasSubstr("PERMISSION_DENIED: no storage.objects.list access"));
}

}  // namespace
}  // namespace veydrin::scan
