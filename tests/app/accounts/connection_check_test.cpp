#include "app/accounts/connection_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/accounts/aws_profile_files.h"
#include "app/accounts/proxy_environment.h"
#include "app/providers/registry.h"
#include "app/store/audit_log.h"
#include "app/store/settings.h"
#include "core/json/value.h"
#include "core/net/crypto.h"
#include "core/providers/ovh/ovh_scanner.h"
#include "tests/app/store/store_fixture.h"
#include "tests/support/cloud_signature_verifiers.h"
#include "tests/support/exoscale_v2_verifier.h"
#include "tests/support/fake_aws.h"
#include "tests/support/fake_cloud_tokens.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/fake_proxy.h"

namespace veydrin::accounts {
namespace {

using namespace std::chrono_literals;

// Every provider key with a branch but "aws", which has its own.
const char* const kKeys[] = {
    "azure",       "gcp",        "ibm",       "oracle",       "cloudflare",   "alibaba",   "tencent", "huawei",
    "baidu",       "volcengine", "tianyi",    "digitalocean", "linode",       "akamai",    "vultr",   "hetzner",
    "civo",        "upcloud",    "scaleway",  "exoscale",     "contabo",      "gcore",     "ovh",     "ionos",
    "leaseweb",    "equinix",    "rackspace", "openstack",    "s3compatible", "minio",     "ceph",    "wasabi",
    "backblaze",   "storj",      "idrive",    "lyve",         "cloudian",     "dreamhost", "dell",    "flashblade",
    "storagegrid", "scality",    "qumulo",    "hcp",          "greenlake",    "nutanix"};

TEST(CredentialForms, EveryProviderKeyHasOneForm) {
  const auto& described = providers::provider_descriptions();
  EXPECT_EQ(std::ranges::count_if(described, [](const auto& d) { return d.credential_form.has_value(); }),
            std::ssize(kKeys));
  for (const char* key : kKeys) {
    const auto* form = providers::find_credential_form(key);
    ASSERT_NE(form, nullptr) << key;
    EXPECT_FALSE(form->success_text.empty()) << key;
    EXPECT_FALSE(form->failure_text.empty()) << key;
    bool json_required =
        form->reading == CredentialReading::json_object || form->reading == CredentialReading::typed_record;
    EXPECT_EQ(json_required, !form->invalid_text.empty()) << key;
  }
  EXPECT_EQ(providers::find_credential_form("AWS"), nullptr);
  EXPECT_EQ(providers::find_credential_form("aws"), nullptr);
}

TEST(CredentialForms, ReadingRulesAndTexts) {
  struct Case {
    const char* key;
    std::string text;
    std::vector<std::pair<const char*, const char*>> fields;  // expected values
    const char* invalid = nullptr;
  };
  const Case cases[] = {
      {"linode", " tok \n", {{"token", "tok"}}},
      {"linode", R"({"token":" tok "})", {{"token", " tok "}}},
      {"linode", "12345", {{"token", ""}}},  // digits only are a JSON number
      {"vultr", R"({"token":"t"})", {{"api_key", ""}}},
      {"hetzner", "tok\n", {{"token", "tok\n"}}},
      {"digitalocean", R"({"token":"x"})", {{"token", "x"}}},
      {"digitalocean", "dop_v1_0a1b\n", {{"token", "dop_v1_0a1b\n"}}},  // a stored bare token reads as before
      {"civo", " raw ", {{"token", " raw "}, {"endpoint", ""}}},
      {"upcloud", "user:pa:ss", {{"username", "user"}, {"password", "pa:ss"}}},
      {"upcloud", "useronly", {{"username", "useronly"}, {"password", ""}}},
      {"scaleway", R"({"token":"t","zones":["fr-par-1"]})", {{"token", "t"}, {"zones", ""}}},
      {"ovh", "{}", {{"endpoint", "eu"}, {"project_id", ""}}},
      {"ovh", R"({"endpoint":""})", {{"endpoint", ""}}},
      {"ovh", "not json", {}, "Invalid OVHcloud Credentials"},
      {"exoscale", "bare-key", {}, "Invalid Exoscale Credentials"},
      {"flashblade", "x", {}, "Invalid FlashBlade Credentials"},
      {"backblaze", "{}", {{"region", "us-west-004"}, {"endpoint", ""}}},
      {"lyve", R"({"region":5})", {{"region", "us-west-1"}}},
      {"minio", R"({"region":""})", {{"region", ""}}},
      {"ibm", "[1,2]", {{"api_key", ""}, {"region", "us-south"}}},
      {"oracle", R"({"user_ocid":"o"})", {{"user_id", ""}, {"region", "us-ashburn-1"}}},
      {"alibaba", "{}", {{"region_id", "cn-hangzhou"}}},
      {"azure", R"(["s","t","c","x"])", {{"subscription_id", "s"}, {"client_secret", "x"}}},
      {"azure", R"({"subscription_id":"s","tenant_id":"t","client_id":"c"})", {}, "Invalid Azure Credentials Format"},
      {"gcp", R"({"project_id":"p","private_key":"k","client_email":"e"})", {}, "Invalid GCP JSON Key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " / " + c.text);
    const auto* form = providers::find_credential_form(c.key);
    ASSERT_NE(form, nullptr);
    if (c.invalid) {
      try {
        read_credentials(*form, c.text);
        ADD_FAILURE() << "read";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.invalid);
      }
      continue;
    }
    auto fields = read_credentials(*form, c.text);
    for (auto [name, value] : c.fields) EXPECT_EQ(fields.get(name), value) << name;
  }
}

class ConnectionTest : public store::testing::StoreTest {
 protected:
  void SetUp() override { pool.emplace(open()); }
  std::string run(ConnectionTestRequest request, ConnectionTestOptions options = {}) {
    options.endpoints.set("aws", "ec2", aws.base_url());
    if (!options.probes) options.probes = &probes;
    options.precheck_limit = 500ms;
    return test_connection(*pool, environment, request, options);
  }
  std::string failure(ConnectionTestRequest request) {
    try {
      run(std::move(request));
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "<no failure>";
  }
  // The success text, or the failure text.
  std::string outcome(ConnectionTestRequest request, ConnectionTestOptions options) {
    try {
      return run(std::move(request), std::move(options));
    } catch (const std::runtime_error& e) {
      return e.what();
    }
  }
  std::vector<store::AuditLog> usage_events() {
    return store::get_audit_logs(*pool, std::nullopt, std::nullopt, -1, 0);
  }

  std::optional<store::StorePool> pool;
  env::Environment environment{std::map<std::string, std::string, std::less<>>{{"HOME", (dir / "home").string()}}};
  testing::FakeAws aws;
  ProbeTable probes;
};

TEST_F(ConnectionTest, ProbeOutcomesUseEachProvidersTexts) {
  probes["ovh"] = [](const CredentialFields& f, const ProbeContext&) { return "proj-1"; };
  probes["alibaba"] = [](const CredentialFields& f, const ProbeContext&) -> std::string {
    throw std::runtime_error("request could not be sent: " + f.get("region_id"));
  };
  probes["digitalocean"] = [](const CredentialFields&, const ProbeContext&) -> std::string {
    throw std::runtime_error("401");
  };
  probes["lyve"] = [](const CredentialFields& f, const ProbeContext&) -> std::string {
    throw std::runtime_error("Seagate Lyve Cloud auth failed: " + f.get("region"));
  };
  EXPECT_EQ(run({"ovh", "{}"}), "OVHcloud Connection Successful! (project: proj-1)");
  EXPECT_EQ(failure({"alibaba", "{}"}), "Alibaba Auth Failed: request could not be sent: cn-hangzhou");
  EXPECT_EQ(failure({"digitalocean", "tok"}), "DigitalOcean Auth Failed");
  EXPECT_EQ(failure({"lyve", "{}"}), "Lyve Cloud Auth Failed: Seagate Lyve Cloud auth failed: us-west-1");
  EXPECT_EQ(failure({"exoscale", "not json"}), "Invalid Exoscale Credentials");
  // A provider whose scanner is not built yet never answers success.
  EXPECT_EQ(failure({"wasabi", "{}"}), "Wasabi connection test is not available in this build.");
}

TEST_F(ConnectionTest, RestCloudProbesSucceedOnlyWhenTheApiAcceptsTheToken) {
  testing::FakeHttpServer api;
  for (const char* path : {"/v2/account", "/v4/linode/instances", "/v4/profile", "/v2/instances", "/v1/servers",
                           "/instance/v1/zones/z1/servers", "/datacenters", "/v2/instance"})
    api.on("GET", path, [](const testing::FakeRequest& r) {
      if (r.path == "/v2/instance")
        return testing::exoscale_v2_signed_by(r, "tok", "s", std::time(nullptr))
                   ? testing::json_answer(R"({"instances":[]})")
                   : testing::exoscale_v2_refusal();
      if (r.header("Authorization") != "Bearer tok" && r.header("X-Auth-Token") != "tok")
        return testing::FakeResponse::text(401, "denied");
      if (r.path == "/datacenters") return testing::FakeResponse::text(200, R"({"items":[{"id":"dc"}]})");
      // Hetzner Cloud API v1: a servers list always holds "servers" and the pagination meta.
      if (r.path == "/v1/servers")
        return testing::FakeResponse::text(200, R"({"servers":[],"meta":{"pagination":{"next_page":null}}})");
      return testing::FakeResponse::text(200, r.path == "/v2/instances" ? R"({"instances":[]})" : R"({"data":[]})");
    });
  ConnectionTestOptions options;
  options.probes = &providers::connection_probes();
  for (const char* key : {"digitalocean", "linode", "akamai", "vultr", "hetzner", "scaleway", "ionos"})
    options.endpoints.set(key, net::kApiService, api.base_url());
  options.endpoints.set("exoscale", net::kApiService, api.base_url() + "/v2");
  struct Case {
    const char* key;
    const char* credentials;
    const char* outcome;  // the success text, or the failure text
  };
  const std::vector<Case> cases = {
      {"digitalocean", "tok", "DigitalOcean Connection Successful!"},
      {"digitalocean", "bad", "DigitalOcean Auth Failed"},
      {"linode", " tok \n", "Linode Connection Successful!"},
      {"linode", R"({"token":"tok"})", "Linode Connection Successful!"},
      {"linode", "bad", "Linode Auth Failed: Linode API /v4/linode/instances failed (401): denied"},
      {"akamai", R"({"token":"  tok\n"})", "Akamai Connection Successful!"},
      {"akamai", "bad", "Akamai Auth Failed: Akamai authentication failed (status 401)"},
      {"akamai", R"({"token":" "})", "Akamai Auth Failed: Akamai API token is required"},
      {"vultr", R"({"api_key":"tok"})", "Vultr Connection Successful!"},
      {"vultr", "bad", "Vultr Auth Failed: Vultr API /v2/instances failed (401): denied"},
      {"hetzner", "tok", "Hetzner Connection Successful!"},
      {"hetzner", " tok", "Hetzner Auth Failed: Hetzner API servers failed (401): denied"},
      {"scaleway", R"({"token":"tok","zones":" z1 "})", "Scaleway Connection Successful!"},
      {"scaleway", R"({"token":"bad","zones":"z1"})",
       "Scaleway Auth Failed: Scaleway token validation failed for configured zones"},
      {"ionos", "tok", "IONOS Connection Successful!"},
      {"ionos", R"({"token":"bad"})",
       "IONOS Auth Failed: IONOS API /datacenters?depth=1&offset=0&limit=1000 failed (401): denied"},
      {"exoscale", R"({"api_key":"tok","secret_key":"s"})", "Exoscale Connection Successful!"},
      {"exoscale", R"({"api_key":"tok","secret_key":"wrong"})",
       R"(Exoscale Auth Failed: Exoscale API /instance failed (403): {"message":"Invalid request signature"})"},
      {"exoscale", "tok", "Invalid Exoscale Credentials"},
      {"exoscale", R"({"api_key":"tok","secret_key":" "})",
       "Exoscale Auth Failed: Exoscale API key and secret key are required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.credentials);
    EXPECT_EQ(outcome({c.key, c.credentials, std::nullopt, true}, options), c.outcome);
  }
}

// OVH signs every call over the provider's clock; the test shows the project the account reads.
TEST_F(ConnectionTest, OvhProbeShowsTheProjectOnlyForAcceptedKeys) {
  testing::FakeHttpServer api;
  testing::serve_ovh_api(api, {}, [](const testing::FakeRequest&) {
    return testing::FakeResponse::text(200, R"(["p-1","p-2"])", "application/json");
  });
  ConnectionTestOptions options;
  options.probes = &providers::connection_probes();
  options.endpoints.set("ovh", ovh::kCanadaService, api.base_url());
  const std::string keys = R"("application_key":"app","consumer_key":"con","endpoint":" CA ")";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"{" + keys + R"(,"application_secret":"sec"})", "OVHcloud Connection Successful! (project: p-1)"},
      {"{" + keys + R"(,"application_secret":"sec","project_id":" p-2 "})",
       "OVHcloud Connection Successful! (project:  p-2 )"},
      {"{" + keys + R"(,"application_secret":"sec","project_id":"p-9"})",
       "OVHcloud Auth Failed: Configured project_id 'p-9' not found in account"},
      {"{" + keys + R"(,"application_secret":"wrong"})",
       R"(OVHcloud Auth Failed: OVH API GET /cloud/project failed (403): {"errorCode":"INVALID_SIGNATURE",)"
       R"("message":"Invalid signature"})"},
      {"app:sec:con", "Invalid OVHcloud Credentials"},
  };
  for (const auto& [credentials, expected] : cases)
    EXPECT_EQ(outcome({"ovh", credentials, std::nullopt, true}, options), expected) << credentials;
}

// Each probe proves the credentials: a refused key, signature or token fails the test.
TEST_F(ConnectionTest, IbmOracleAndCloudflareProbesFailOnRefusedCredentials) {
  testing::FakeHttpServer api;
  auto key = testing::RsaTestKey::create();
  auto other = testing::RsaTestKey::create();
  api.on("POST", "/identity/token", [](const testing::FakeRequest& r) {
    if (r.body.ends_with("apikey=good")) return testing::FakeResponse::text(200, R"({"access_token":"tok"})");
    return testing::FakeResponse::text(400, R"({"errorCode":"BXNIM0415E","errorMessage":"API key not found"})");
  });
  api.on("GET", "/cos/", testing::FakeResponse::text(403, "<Error><Code>AccessDenied</Code></Error>"));
  api.on("GET", "/20160918/instances",
         testing::oracle_signed({"ten/usr/fp", key.public_pem},
                                [](const testing::FakeRequest&) { return testing::FakeResponse::text(200, "[]"); }));
  api.on("GET", "/client/v4/zones", [](const testing::FakeRequest& r) {
    if (r.header("Authorization") != "Bearer cf") return testing::FakeResponse::text(403, R"({"success":false})");
    return testing::FakeResponse::text(200, R"({"success":true,"result":[]})");
  });
  ConnectionTestOptions options;
  options.probes = &providers::connection_probes();
  for (const char* service : {"iam", "resource_controller"}) options.endpoints.set("ibm", service, api.base_url());
  options.endpoints.set("oracle", "iaas", api.base_url());
  options.endpoints.set("cloudflare", net::kApiService, api.base_url());
  auto oracle = [&](const std::string& pem) {
    return json::dump(
        json::Value{{"tenancy_id", "ten"}, {"user_id", "usr"}, {"fingerprint", "fp"}, {"private_key", pem}});
  };
  const std::string cos = api.base_url() + "/cos";
  struct Case {
    std::string key, credentials, outcome;
  } cases[] = {
      {"ibm", R"({"api_key":"good","cos_endpoint":")" + cos + R"("})",
       "IBM Cloud Connection Successful! COS check: returned HTTP 403 using no service instance id header "
       "(auto-discovered candidates: 0)."},
      {"ibm", R"({"api_key":"bad","cos_endpoint":")" + cos + R"("})",
       "IBM Cloud Auth Failed: service error: IBM API /identity/token failed (400): "},
      {"oracle", oracle(key.pkcs8_pem), "Oracle Cloud Connection Successful!"},
      {"oracle", oracle(other.pkcs8_pem), "Oracle Cloud Auth Failed: OCI Error: "},
      {"oracle", oracle(key.pkcs1_pem), "Oracle Cloud Auth Failed: invalid private key"},
      {"cloudflare", R"({"token":"cf","account_id":"a"})", "Cloudflare Connection Successful!"},
      {"cloudflare", R"({"token":"no","account_id":"a"})",
       "Cloudflare Auth Failed: service error: Cloudflare API /client/v4/zones failed (403)"},
  };
  for (const auto& c : cases) {
    std::string got = outcome({c.key, c.credentials, std::nullopt, true}, options);
    EXPECT_TRUE(got.starts_with(c.outcome)) << c.key << ": " << got;
  }
}

TEST_F(ConnectionTest, TemplateCloudProbesSucceedOnlyOnAcceptedCredentials) {
  testing::FakeHttpServer api;
  api.on("POST", "/auth/login", [](const testing::FakeRequest& r) {
    bool known = r.body.find("password=p&") != std::string::npos;
    return testing::FakeResponse::text(known ? 200 : 401, known ? R"({"access_token":"tok"})" : "denied");
  });
  api.on("GET", "*", [](const testing::FakeRequest& r) {
    bool accepted = r.header("Authorization") == "Bearer tok" || r.header("Authorization") == "APIKey tok" ||
                    r.header("X-Auth-Token") == "tok" || r.header("x-lsw-auth") == "tok" ||
                    r.header("Authorization") == "Basic " + net::base64("u:p");
    return testing::FakeResponse::text(accepted ? 200 : 401, accepted ? R"([{"id":"p1"}])" : "denied");
  });
  ConnectionTestOptions options;
  options.probes = &providers::connection_probes();
  for (const char* key : {"civo", "gcore", "upcloud", "leaseweb", "contabo", "equinix", "openstack", "rackspace"})
    options.endpoints.set(key, net::kApiService, api.base_url());
  options.endpoints.set("contabo", "login", api.base_url() + "/auth/login");
  struct Case {
    const char* key;
    const char* credentials;
    const char* outcome;
  };
  const std::vector<Case> cases = {
      {"civo", " tok ", "Civo Connection Successful!"},
      {"civo", "bad", "Civo Auth Failed: Civo API /instances?per_page=1 failed (401): denied"},
      {"gcore", R"({"token":"tok","project_id":"1","region_id":"76"})", "Gcore Connection Successful!"},
      {"gcore", R"({"token":"tok"})", "Gcore Auth Failed: Gcore project_id and region_id are required"},
      {"upcloud", "u:p", "UpCloud Connection Successful!"},
      {"upcloud", "u:", "UpCloud Auth Failed: UpCloud username and password are required"},
      {"leaseweb", R"({"token":"tok"})", "Leaseweb Connection Successful!"},
      {"contabo", R"({"username":"u","password":"p","client_id":"c","client_secret":"s"})",
       "Contabo Connection Successful!"},
      {"contabo", R"({"username":"u","password":"wrong","client_id":"c","client_secret":"s"})",
       "Contabo Auth Failed: Contabo authentication failed (401)"},
      {"equinix", R"({"token":"tok"})", "Equinix Metal Connection Successful!"},
      {"equinix", R"({"token":"bad","project_id":"p1"})",
       "Equinix Metal Auth Failed: Equinix Metal API /projects/p1/devices?per_page=1 failed (401): denied"},
      {"openstack", R"({"token":"tok","project_id":"p1"})", "OpenStack Connection Successful!"},
      {"rackspace", "", "Rackspace Auth Failed: Rackspace API token is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.credentials);
    EXPECT_EQ(outcome({c.key, c.credentials, std::nullopt, true}, options), c.outcome);
  }
}

TEST_F(ConnectionTest, KeysWithoutABranchAndUsageEvents) {
  // Keys are exact: "AWS" and " aws" name no provider, and an unknown key fails whatever the
  // credentials look like.
  EXPECT_EQ(failure({"AWS", "0123456789"}), "Unknown provider: AWS");
  EXPECT_EQ(failure({" aws", "012345678"}), "Unknown provider:  aws");
  EXPECT_EQ(failure({"exoscale", "x", std::nullopt, true}), "Invalid Exoscale Credentials");
  auto events = usage_events();
  ASSERT_EQ(events.size(), 2u);  // the silent failure records nothing
  for (const auto& event : events) {
    EXPECT_EQ(event.action, "TELEMETRY");
    EXPECT_EQ(event.target, "app_test_connection_error");
    EXPECT_NE(event.details->find("Unknown provider: "), std::string::npos) << *event.details;
  }
}

TEST_F(ConnectionTest, AwsBranchAgainstTheFakeEndpoint) {
  aws.on_action("ec2", "DescribeRegions",
                "<DescribeRegionsResponse><regionInfo><item><regionName>us-east-1</regionName></item></regionInfo>"
                "</DescribeRegionsResponse>");
  std::string keys = std::string(R"({"key":")") + testing::kFakeAwsAccessKey + R"(","secret":")" +
                     testing::kFakeAwsSecretKey + R"(","profile":"ignored","aws_region":" eu-west-1 "})";
  EXPECT_EQ(run({"aws", keys}), "AWS Connection Successful! (Listed Regions)");
  auto call = aws.calls("DescribeRegions").back();
  EXPECT_NE(call.request.header("authorization")->find("/eu-west-1/ec2/"), std::string::npos);
  EXPECT_TRUE(call.params.size() <= 2);  // Action and Version only

  // The AWS variables are back as they were once the test is over.
  EXPECT_EQ(environment.get("AWS_ACCESS_KEY_ID"), std::nullopt);
  EXPECT_TRUE(aws_env_lock().try_lock());
  aws_env_lock().unlock();

  // The same call in a valid region with the right secret and with a wrong one: only the secret
  // differs, and only the wrong one is refused, for its signature.
  auto key_pair = [](const std::string& secret) {
    return std::string(R"({"key":")") + testing::kFakeAwsAccessKey + R"(","secret":")" + secret + R"("})";
  };
  EXPECT_EQ(run({"aws", key_pair(testing::kFakeAwsSecretKey), std::string("us-east-1")}),
            "AWS Connection Successful! (Listed Regions)");
  EXPECT_TRUE(aws.signature_failures().empty());
  EXPECT_EQ(failure({"aws", key_pair("wrong"), std::string("us-east-1")}),
            "AWS connection failed. Stage: provider_auth | Reason: signature_mismatch | Proxy: none / - | Signature "
            "verification failed. Verify secret key, region, and local system time.");
  ASSERT_EQ(aws.signature_failures().size(), 1u);
  EXPECT_NE(aws.signature_failures()[0].find(": signature mismatch"), std::string::npos) << aws.signature_failures()[0];

  EXPECT_EQ(failure({"aws", R"({"key":"","access_key_id":"A","secret":"S"})"}),
            "Missing Access Key/Secret, and no AWS profile name provided.");
  EXPECT_EQ(failure({"aws", "not json"}), "expected ident at line 1 column 2");
  // Neither early end records a usage event; the classified failure does.
  EXPECT_EQ(usage_events().size(), 1u);
}

TEST_F(ConnectionTest, AwsProfileFromTheFilesOfTheEnvironment) {
  aws.on_action("ec2", "DescribeRegions", "<DescribeRegionsResponse/>");
  AwsProfileFiles files(dir / "home" / ".aws");
  files.save_profile("team", testing::kFakeAwsAccessKey, testing::kFakeAwsSecretKey, "ap-south-1");
  EXPECT_EQ(run({"aws", R"({"name":"  team  "})"}), "AWS Connection Successful! (Profile: team / Listed Regions)");
}

TEST_F(ConnectionTest, UnreachableCustomProxyStopsBeforeTheProvider) {
  store::save_setting(*pool, "proxy_mode", "custom");
  int closed = testing::closed_local_port();
  store::save_setting(*pool, "proxy_url", "http://u:p@127.0.0.1:" + std::to_string(closed));
  auto before = capture_proxy_env(environment);
  EXPECT_EQ(
      failure({"aws", R"({"key":"a","secret":"b"})", std::nullopt, false, "__global__"}),
      "AWS connection failed. Stage: proxy_connect | Reason: proxy_unreachable | Proxy: custom / http://127.0.0.1:" +
          std::to_string(closed) + " | Cannot connect to proxy endpoint 127.0.0.1:" + std::to_string(closed) +
          " (Connection refused by target host)");
  EXPECT_TRUE(aws.calls().empty());
  EXPECT_TRUE(usage_events().empty());
  EXPECT_EQ(capture_proxy_env(environment), before);
}

}  // namespace
}  // namespace veydrin::accounts
