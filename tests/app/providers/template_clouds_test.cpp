// The steps of the template clouds through the real provider table and connection probes, with
// each account's endpoint at the fake API, which answers as civogo's models and Equinix Metal's API v1 describe them.
#include "app/providers/template_clouds.h"

#include <gmock/gmock.h>

#include "core/env/environment.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;
using Texts = std::vector<std::string>;

class TemplateCloudStepsTest : public ScanFixture {
 protected:
  TemplateCloudStepsTest() {
    api.on("*", "*", [this](const testing::FakeRequest& r) {
      auto it = replies.find(r.target);
      if (it == replies.end()) return testing::FakeResponse::text(404, "no such path");
      return testing::FakeResponse::text(200, it->second, "application/json");
    });
  }
  Texts step_messages() const {
    Texts out;
    for (const auto& m : messages())
      if (m.find(" prod: ") != std::string::npos && m.find("Validating") == std::string::npos) out.push_back(m);
    return out;
  }
  Texts targets() const {
    Texts out;
    for (const auto& r : api.requests()) out.push_back(r.target);
    return out;
  }

  testing::FakeHttpServer api;
  std::map<std::string, std::string> replies;
};

TEST_F(TemplateCloudStepsTest, CivoStepsRunInOrderAndAFailedStepLetsTheNextRun) {
  replies["/v2/instances?per_page=1"] = "[]";
  replies["/v2/instances?per_page=200"] = R"([{"id":"i-1","status":"stopped"}])";
  replies["/v2/ips?per_page=200"] =
      R"({"page":1,"per_page":200,"pages":1,"items":[{"id":"a-1","name":"spare","ip":"198.51.100.7"}]})";
  replies["/v2/snapshots?per_page=200"] = R"({"snapshots":[]})";
  save_account("acc-1", "civo", "prod", R"({"token":" tok ","endpoint":")" + api.base_url() + R"("})");
  auto findings = scan({});
  ASSERT_EQ(findings.size(), 2u);
  EXPECT_EQ(findings[0].details, "Stopped Civo instance: i-1 (unknown)");
  EXPECT_EQ(findings[1].id, "198.51.100.7");
  EXPECT_EQ(step_messages(), (Texts{"Civo prod: Scanning Instances...", "Civo prod: Scanning Volumes...",
                                    "Civo prod: Checking Public IPs...", "Civo prod: Scanning Snapshots..."}));
  EXPECT_THAT(log_text(), HasSubstr("Civo API /storage/volumes?per_page=200 failed (404): no such path"));
  for (const auto& r : api.requests()) EXPECT_EQ(r.header("Authorization"), "Bearer tok");
}

// Civo's answers carry civogo's SimpleResponse on failure ({"result", "code", "reason", "details"});
// one that comes with a success status is an error still, never an account without instances:
// that step fails with the answer's text and the steps that could judge keep their findings.
TEST_F(TemplateCloudStepsTest, ACivoListingThatAnswersAnErrorWithSuccessFailsItsStepAlone) {
  const std::string refused =
      R"({"code":"database_instance_list_failed","reason":"Listing instances is unavailable","result":"failed"})";
  replies["/v2/instances?per_page=1"] = "[]";
  replies["/v2/instances?per_page=200"] = refused;
  replies["/v2/instances"] = refused;
  replies["/v2/volumes?per_page=200"] = R"([{"id":"v-1","name":"data","size_gb":40}])";
  replies["/v2/ips?per_page=200"] = R"({"page":1,"per_page":200,"pages":1,"items":[]})";
  replies["/v2/snapshots?per_page=200"] = R"({"snapshots":[]})";
  save_account("acc-1", "civo", "prod", R"({"token":"tok","endpoint":")" + api.base_url() + R"("})");
  auto findings = scan({});
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].details, "Unattached Civo volume: data (40 GB)");
  EXPECT_THAT(scan_meta(),
              HasSubstr(R"j("scan_checks_attempted":5,"scan_checks_failed":1,"scan_checks_succeeded":4,)j"));
  EXPECT_THAT(log_text(), HasSubstr("Civo API /instances?per_page=200 answered no list: " + refused));
}

// Equinix Metal's API has no snapshots: the step keeps its rule and fails with its record,
// never passing as clean, and asks the API nothing.
TEST_F(TemplateCloudStepsTest, TheEquinixSnapshotStepIsNotOfferedAndFailsWithItsRecord) {
  replies["/metal/v1/projects/p1/devices?per_page=1"] = "[]";
  save_account("acc-1", "equinix", "prod",
               R"({"token":"tok","project_id":"p1","endpoint":")" + api.base_url() + R"("})");
  set_all_rules("acc-1", "equinix", false);
  set_rule("acc-1", "equinix_snapshot_old", true);
  EXPECT_TRUE(scan({}).empty());
  EXPECT_EQ(step_messages(), Texts{"Equinix prod: Scanning Snapshots..."});
  EXPECT_EQ(targets(), Texts{"/metal/v1/projects/p1/devices?per_page=1"});
  const auto failure = failure_of_the_one_step();
  EXPECT_EQ(failure["check"], "equinix_snapshot_old");
  EXPECT_THAT(failure.dump(), HasSubstr("Equinix Metal snapshots: not offered by this API"));
}

TEST(TemplateCloudScanner, BuiltFromTheAccountsTexts) {
  env::Environment environment;
  struct Case {
    const char* key;
    std::string credentials;
    rest_template::TemplateCredentials expected;
  } cases[] = {
      {"civo", "  tok  ", {.token = "tok"}},
      {"civo", R"({"token":"t","endpoint":" e "})", {.token = "t", .endpoint = "e"}},
      {"civo", R"({"token":5})", {}},
      {"civo", "5", {}},
      {"upcloud", "u:p:q", {.username = "u", .password = "p:q"}},
      {"upcloud", " u ", {.username = "u"}},
      {"upcloud", R"({"username":"u","password":"p"})", {.username = "u", .password = "p"}},
      {"contabo",
       R"({"client_id":"c","client_secret":"s","username":"u","password":"p"})",
       {.username = "u", .password = "p", .client_id = "c", .client_secret = "s"}},
      {"equinix", R"({"token":"t","project_id":" p "})", {.token = "t", .project_id = "p"}},
      {"gcore",
       R"({"token":"t","project_id":"1","region_id":" 76 "})",
       {.token = "t", .project_id = "1", .region_id = "76"}},
      {"gcore", R"({"token":"t"})", {.token = "t"}},
      {"rackspace",
       R"({"token":"t","project_id":"p","endpoint":"x"})",
       {.token = "t", .endpoint = "x", .project_id = "p"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.credentials);
    auto scanner = providers::build_template_scanner(c.key, {c.credentials, {}, {}, {}, environment});
    const auto& got = scanner.credentials();
    EXPECT_EQ(got.token, c.expected.token);
    EXPECT_EQ(got.username, c.expected.username);
    EXPECT_EQ(got.password, c.expected.password);
    EXPECT_EQ(got.client_id, c.expected.client_id);
    EXPECT_EQ(got.client_secret, c.expected.client_secret);
    EXPECT_EQ(got.endpoint, c.expected.endpoint);
    EXPECT_EQ(got.project_id, c.expected.project_id);
    EXPECT_EQ(got.region_id, c.expected.region_id);
    EXPECT_EQ(scanner.member().key, c.key);
  }
}

}  // namespace
}  // namespace veydrin::scan
