// The REST clouds' steps through the step seam, against the fake API.
#include <gmock/gmock.h>

#include <ctime>

#include "app/providers/wiring.h"
#include "core/providers/akamai/akamai_scanner.h"
#include "core/providers/digitalocean/digitalocean_scanner.h"
#include "core/providers/exoscale/exoscale_scanner.h"
#include "core/providers/hetzner/hetzner_scanner.h"
#include "core/providers/ionos/ionos_scanner.h"
#include "core/providers/linode/linode_scanner.h"
#include "core/providers/ovh/ovh_scanner.h"
#include "core/providers/scaleway/scaleway_scanner.h"
#include "core/providers/vultr/vultr_scanner.h"
#include "tests/app/scan/scan_fixture.h"
#include "tests/support/cloud_signature_verifiers.h"
#include "tests/support/exoscale_v2_verifier.h"
#include "tests/support/fake_http_server.h"

namespace veydrin::scan {
namespace {

using ::testing::HasSubstr;

class RestCloudStepsTest : public ScanFixture {
 protected:
  RestCloudStepsTest() {
    // The real steps, builders and credential reading; only the API address is the fake's.
    for (const char* key : {"digitalocean", "akamai", "hetzner", "scaleway", "ionos", "exoscale"})
      endpoints_.endpoints.set(key, net::kApiService, api.base_url());
    endpoints_.endpoints.set("ovh", ovh::kEuropeService, api.base_url());
    endpoints_.probes = &passing_probes_;
  }
  // The progress texts of the account's steps, without the scan's own and the pre-check's.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : api.requests()) out.push_back(r.target);
    return out;
  }

  testing::FakeHttpServer api;
  ScanEndpoints endpoints_;
  accounts::ProbeTable passing_probes_ = {
      {"digitalocean", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"akamai", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"hetzner", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"scaleway", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"ionos", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"exoscale", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }},
      {"ovh", [](const accounts::CredentialFields&, const accounts::ProbeContext&) { return std::string(); }}};
};

TEST_F(RestCloudStepsTest, OneEnabledRuleRunsOneAnnouncedStep) {
  api.on("GET", "/v2/cdn/endpoints", [](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok") return testing::FakeResponse::text(401, "denied");
    return testing::FakeResponse::text(200, R"({"endpoints":[{"id":"c1","origin":"b.digitaloceanspaces.com"}]})");
  });
  save_account("acc-1", "digitalocean", "prod", "tok");
  set_all_rules("acc-1", "digitalocean", false);
  set_rule("acc-1", "dig_spaces_unused", true);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].resource_type, "Space (CDN)");
  EXPECT_EQ(step_messages(), std::vector<std::string>{"DigitalOcean prod: Analyzing Spaces (CDN)..."});
  EXPECT_EQ(paths(), std::vector<std::string>{"/v2/cdn/endpoints?page=1&per_page=200"});
}

TEST_F(RestCloudStepsTest, AkamaiStepsRunInOrderRenameFindingsAndPassErrorsOn) {
  api.on("GET", "/v4/linode/instances", [](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok") return testing::FakeResponse::text(401, "denied");
    return testing::FakeResponse::text(
        200, R"({"data":[{"id":3,"label":"x","status":"offline","region":"r","specs":{"disk":1,"memory":1024}}]})");
  });
  api.on("GET", "/v4/nodebalancers", testing::FakeResponse::text(500, "down"));
  save_account("acc-1", "akamai", "prod", R"({"token":"  tok\n"})");
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].provider, "Akamai");
  EXPECT_EQ(findings[0].resource_type, "Akamai Instance");
  EXPECT_EQ(step_messages(), (std::vector<std::string>{
                                 "Akamai prod: Scanning Instances...", "Akamai prod: Checking Volumes...",
                                 "Akamai prod: Checking Reserved IPs...", "Akamai prod: Checking NodeBalancers...",
                                 "Akamai prod: Checking Snapshots...", "Akamai prod: Finding Oversized Instances...",
                                 "Akamai prod: Checking Object Storage..."}));
  EXPECT_EQ(paths(), (std::vector<std::string>{"/v4/linode/instances", "/v4/volumes", "/v4/networking/ips",
                                               "/v4/nodebalancers", "/v4/images?is_public=false",
                                               "/v4/linode/instances", "/v4/object-storage/buckets"}));
  EXPECT_THAT(log_text(), HasSubstr("Linode API /v4/nodebalancers failed (500): down"));
}

// A balancer whose configs are refused is unjudged, not idle: its check fails with a record,
// and the balancer it could judge is still reported.
TEST_F(RestCloudStepsTest, AnAkamaiBalancerWithRefusedConfigsFailsItsCheckAndKeepsTheJudgedOne) {
  api.on("GET", "/v4/nodebalancers",
         testing::FakeResponse::text(200, R"({"data":[{"id":1,"label":"a","region":"r"},)"
                                          R"({"id":2,"label":"b","region":"r"}],"page":1,"pages":1})"));
  api.on("GET", "/v4/nodebalancers/1/configs", testing::FakeResponse::text(200, R"({"data":[]})"));
  api.on("GET", "/v4/nodebalancers/2/configs", testing::FakeResponse::text(403, R"({"errors":[{"reason":"no"}]})"));
  save_account("acc-1", "akamai", "prod", R"({"token":"tok"})");
  set_all_rules("acc-1", "akamai", false);
  set_rule("acc-1", "akamai_lb_idle", true);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].id, "1");
  EXPECT_THAT(scan_meta(),
              HasSubstr(R"j("scan_checks_attempted":2,"scan_checks_failed":1,"scan_checks_succeeded":1,)j"));
  EXPECT_THAT(
      scan_meta(),
      HasSubstr(R"j("scan_check_failures":[{"account":"prod","check":"akamai_lb_idle","count":1,"provider":"akamai",)j"
                R"j("text":"1 resource(s) could not be checked: 2 configs: Linode API /v4/nodebalancers/2/)j"
                R"j(configs failed (403): {\"errors\":[{\"reason\":\"no\"}]}"}],)j"));
}

TEST_F(RestCloudStepsTest, HetznerStepsRunInOrderSkipDisabledRulesAndPassErrorsOn) {
  api.on("GET", "*", [](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok") return testing::FakeResponse::text(401, "denied");
    if (r.path == "/v1/volumes") return testing::FakeResponse::text(500, "down");
    return testing::FakeResponse::text(
        200, R"({"floating_ips":[{"ip":"203.0.113.4"}],"servers":[{"id":1,"status":"off"}]})");
  });
  save_account("acc-1", "hetzner", "prod", "tok");
  set_all_rules("acc-1", "hetzner", true);
  set_rule("acc-1", "hetzner_server_idle", false);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].resource_type, "Floating IP");
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"Hetzner prod: Scanning Volumes...", "Hetzner prod: Checking Floating IPs...",
                                      "Hetzner prod: Scanning Snapshots..."}));
  EXPECT_EQ(paths(), (std::vector<std::string>{"/v1/volumes?page=1&per_page=50", "/v1/floating_ips?page=1&per_page=50",
                                               "/v1/images?type=snapshot&page=1&per_page=50"}));
  EXPECT_THAT(log_text(), HasSubstr("Hetzner API volumes failed (500): down"));
}

TEST_F(RestCloudStepsTest, ScalewayBareTokenScansTheDefaultZonesInOrder) {
  api.on("GET", "*", [](const testing::FakeRequest& r) {
    if (r.header("X-Auth-Token") != "tok") return testing::FakeResponse::text(401, "denied");
    return testing::FakeResponse::text(
        200, R"({"ips":[{"id":"i-1","address":"203.0.113.3","server":null,"state":"detached"}],"total_count":1})");
  });
  save_account("acc-1", "scaleway", "prod", "tok");
  set_all_rules("acc-1", "scaleway", false);
  set_rule("acc-1", "scw_ip_unused", true);
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 3u);
  EXPECT_EQ(findings[2].region, "pl-waw-1");
  EXPECT_EQ(step_messages(), std::vector<std::string>{"Scaleway prod: Checking Public IPs..."});
  EXPECT_EQ(paths(), (std::vector<std::string>{"/instance/v1/zones/fr-par-1/ips?page=1&per_page=100",
                                               "/instance/v1/zones/nl-ams-1/ips?page=1&per_page=100",
                                               "/instance/v1/zones/pl-waw-1/ips?page=1&per_page=100"}));
}

TEST_F(RestCloudStepsTest, IonosStepsRunInOrderSkipDisabledRulesAndPassErrorsOn) {
  api.on("GET", "*", [](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer tok") return testing::FakeResponse::text(401, "denied");
    if (r.path.ends_with("/datacenters")) return testing::FakeResponse::text(200, R"({"items":[{"id":"dc1"}]})");
    if (r.path.ends_with("/volumes")) return testing::FakeResponse::text(500, "down");
    return testing::FakeResponse::text(200, R"({"items":[]})");
  });
  save_account("acc-1", "ionos", "prod", R"({"token":"tok"})");
  set_all_rules("acc-1", "ionos", true);
  set_rule("acc-1", "ionos_ipblock_unused", false);
  EXPECT_TRUE(scan({}, endpoints_).empty());
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"IONOS prod: Scanning Instances...", "IONOS prod: Scanning Volumes...",
                                      "IONOS prod: Scanning Snapshots..."}));
  // The volume step reads the servers' volumes before the data centre's own.
  const std::string page = "?depth=1&offset=0&limit=1000";
  EXPECT_EQ(paths(), (std::vector<std::string>{"/datacenters" + page, "/datacenters/dc1/servers" + page,
                                               "/datacenters" + page, "/datacenters/dc1/servers" + page,
                                               "/datacenters/dc1/volumes" + page, "/snapshots?depth=1"}));
  EXPECT_THAT(log_text(), HasSubstr("IONOS API /datacenters/dc1/volumes" + page + " failed (500): down"));
}

TEST_F(RestCloudStepsTest, ExoscaleStepsSignEachRequestAndRunInOrder) {
  api.on("GET", "*", [](const testing::FakeRequest& r) {
    if (!testing::exoscale_v2_signed_by(r, "key", "sec", std::time(nullptr))) return testing::exoscale_v2_refusal();
    if (r.path == "/block-storage") return testing::FakeResponse::text(500, R"({"message":"down"})");
    if (r.path == "/instance") return testing::json_answer(R"({"instances":[]})");
    if (r.path == "/elastic-ip") return testing::json_answer(R"({"elastic-ips":[]})");
    if (r.path == "/instance-pool") return testing::json_answer(R"({"instance-pools":[]})");
    return testing::json_answer(R"({"snapshots":[]})");
  });
  save_account("acc-1", "exoscale", "prod", R"({"api_key":"key","secret_key":"sec"})");
  EXPECT_TRUE(scan({}, endpoints_).empty());
  EXPECT_EQ(step_messages(), (std::vector<std::string>{
                                 "Exoscale prod: Scanning Instances...", "Exoscale prod: Scanning Volumes...",
                                 "Exoscale prod: Checking Public IPs...", "Exoscale prod: Scanning Snapshots..."}));
  EXPECT_EQ(paths(), (std::vector<std::string>{"/instance", "/block-storage", "/instance", "/instance-pool",
                                               "/elastic-ip", "/snapshot"}));
  // The failure names the path, never the signature or the secret.
  EXPECT_THAT(log_text(), HasSubstr(R"(Exoscale API /block-storage failed (500): {"message":"down"})"));
  EXPECT_THAT(log_text(), ::testing::Not(HasSubstr("signature=")));
}

// Credentials that must be JSON and are not fail the account with a plain text, never in silence.
TEST_F(RestCloudStepsTest, ExoscaleAndOvhCredentialsThatAreNotJsonFailWithAPlainText) {
  save_account("acc-1", "exoscale", "prod", "bare-key");
  save_account("acc-2", "ovh", "prod", "app:sec:con");
  const std::string error = scan_error({}, endpoints_);
  EXPECT_THAT(error, HasSubstr("Exoscale (prod): Invalid Exoscale Credentials"));
  EXPECT_THAT(error, HasSubstr("Invalid OVHcloud Credentials"));
  EXPECT_EQ(step_messages(),
            (std::vector<std::string>{"Exoscale prod: Credential validation failed. Skipping account.",
                                      "OVHcloud prod: Credential validation failed. Skipping account."}));
  EXPECT_EQ(api.request_count(), 0u);
}

// Without a stored endpoint the European API is read; a failing check counts once and the next
// step still runs.
TEST_F(RestCloudStepsTest, OvhStepsRunInOrderOnTheEuropeanApi) {
  testing::serve_ovh_api(api, {}, [](const testing::FakeRequest& r) {
    if (r.path == "/1.0/cloud/project/p1/instance") return testing::FakeResponse::text(200, "[]");
    if (r.path == "/1.0/cloud/project/p1/volume")
      return testing::FakeResponse::text(200, R"([{"id":"v1","size":20,"status":"available","attachedTo":[]}])");
    return testing::FakeResponse::text(500, "down");
  });
  save_account("acc-1", "ovh", "prod",
               R"({"application_key":"app","application_secret":"sec","consumer_key":"con","project_id":"p1"})");
  auto findings = scan({}, endpoints_);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(findings[0].details, "Unattached OVH volume: v1 (20 GB)");
  EXPECT_EQ(step_messages(), (std::vector<std::string>{
                                 "OVHcloud prod: Scanning Instances...", "OVHcloud prod: Scanning Volumes...",
                                 "OVHcloud prod: Checking Public IPs...", "OVHcloud prod: Scanning Snapshots..."}));
  EXPECT_THAT(log_text(), HasSubstr("OVH API GET /cloud/project/p1/ip/failover failed (500): down"));
  EXPECT_THAT(log_text(), HasSubstr("OVH API GET /cloud/project/p1/snapshot failed (500): down"));
}

TEST(RestCloudSteps, TokensAreReadAsTheConnectionTestReadsThem) {
  struct Case {
    const char* key;
    const char* credentials;
    const char* token;
  };
  const std::vector<Case> cases = {
      {"digitalocean", "tok", "tok"},
      {"digitalocean", " tok\n", " tok\n"},
      {"linode", R"({"token":"tok"})", "tok"},
      {"linode", " tok\n", "tok"},
      {"akamai", R"({"token":" tok "})", " tok "},
      {"vultr", R"({"api_key":"key"})", "key"},
      {"vultr", "key", "key"},
      {"hetzner", " tok\n", " tok\n"},
      {"hetzner", R"({"token":"tok"})", R"({"token":"tok"})"},
      {"ionos", " tok\n", " tok\n"},
      {"ionos", R"({"token":" tok","endpoint":"e"})", " tok"},
      {"scaleway", R"({"token":"tok","zones":["a"]})", "tok"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(providers::scan_token(c.key, c.credentials), c.token) << c.key << " " << c.credentials;
}

}  // namespace
}  // namespace veydrin::scan
