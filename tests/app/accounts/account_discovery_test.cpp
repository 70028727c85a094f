#include "app/accounts/account_discovery.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/env/environment.h"
#include "core/json/value.h"
#include "tests/support/temp_dir.h"

namespace veydrin::accounts {
namespace {

void write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class DiscoveryTest : public ::testing::Test {
 protected:
  std::vector<CloudImportCandidate> discover(std::map<std::string, std::string, std::less<>> variables) {
    env::Environment environment(std::move(variables));
    return discover_importable_cloud_accounts(files, environment, home / ".config");
  }
  testing::TempDir home;
  AwsProfileFiles files{home / ".aws"};
};

TEST_F(DiscoveryTest, NothingConfiguredGivesAnEmptyList) { EXPECT_TRUE(discover({}).empty()); }

TEST_F(DiscoveryTest, AwsProfilesSsoAndEnvironment) {
  write(files.credentials_path(),
        "[prod]\naws_access_key_id = AKP\naws_secret_access_key = SP\n[keyonly]\naws_access_key_id = AK\n");
  write(files.config_path(),
        "[profile prod]\nsso_start_url = x\n[profile Prod]\nsso_role_name = r\n"
        "[profile team]\nsso_session = s\nregion = eu-north-1\n");
  auto found = discover({{"AWS_ACCESS_KEY_ID", " AKENV "},
                         {"AWS_SECRET_ACCESS_KEY", "SENV"},
                         {"AWS_PROFILE", "  "},
                         {"VDN_AWS_PROFILE", "ci"}});
  ASSERT_EQ(found.size(), 3u);
  // A profile with keys whose config marks it single-sign-on: a key pair, listed under the config source.
  EXPECT_EQ(found[0].credentials, R"({"auth_type":"access_key","key":"AKP","region":"us-east-1","secret":"SP"})");
  EXPECT_EQ(found[0].source, "file:~/.aws/config (sso)");
  EXPECT_EQ(found[0].id, "aws_local_aws_file____aws_config__sso__prod");
  EXPECT_EQ(found[1].name, "team");
  EXPECT_EQ(found[1].credentials, R"({"auth_type":"sso","profile":"team","region":"eu-north-1"})");
  EXPECT_EQ(found[2].name, "ci");
  EXPECT_EQ(found[2].source, "env:AWS_ACCESS_KEY_ID");
  EXPECT_EQ(found[2].credentials, R"({"auth_type":"access_key","key":"AKENV","region":"us-east-1","secret":"SENV"})");
  EXPECT_EQ(
      json::to_json(found[2]),
      R"({"id":"aws_local_aws_env_aws_access_key_id_ci","provider":"aws","name":"ci","credentials":"{\"auth_type\":\"access_key\",\"key\":\"AKENV\",\"region\":\"us-east-1\",\"secret\":\"SENV\"}","region":"us-east-1","source":"env:AWS_ACCESS_KEY_ID","import_kind":"aws_local"})");
}

TEST_F(DiscoveryTest, OtherProvidersFromTheirVariables) {
  write(home / ".config" / "gcloud" / "application_default_credentials.json", "{\"type\":\"authorized_user\"}\n");
  auto adc = (home / ".config" / "gcloud" / "application_default_credentials.json").string();
  auto found = discover({
      {"AWS_ACCESS_KEY_ID", "only-the-key"},
      {"AZURE_SUBSCRIPTION_ID", "sub"},
      {"AZURE_TENANT_ID", "ten"},
      {"AZURE_CLIENT_ID", "cli"},
      {"AZURE_CLIENT_SECRET", "sec"},
      {"VDN_AZURE_PROFILE", "My Team"},
      {"GOOGLE_APPLICATION_CREDENTIALS", adc},
      {"GCP_SERVICE_ACCOUNT_JSON", "[1,2]"},
      {"ALICLOUD_ACCESS_KEY_ID", "ali"},
      {"ALIBABA_CLOUD_ACCESS_KEY_SECRET", "alis"},
      {"TENCENTCLOUD_SECRET_ID", "tid"},
      {"TENCENT_SECRET_KEY", "tkey"},
      {"HWCLOUD_ACCESS_KEY", "hak"},
      {"HUAWEICLOUD_SECRET_KEY", "hsk"},
      {"DIGITALOCEAN_TOKEN", "  dop_v1_token  "},
      {"CLOUDFLARE_API_TOKEN", "cft"},
  });
  ASSERT_EQ(found.size(), 7u);
  EXPECT_EQ(found[0].id, "cloud_profile_azure_env_azure___my_team");
  EXPECT_EQ(found[1].source, "env:GOOGLE_APPLICATION_CREDENTIALS (" + adc + ")");
  EXPECT_TRUE(found[1].id.starts_with("cloud_profile_gcp_env_google_application_credentials___tmp_"));
  EXPECT_EQ(found[2].source, "file:" + adc);
  EXPECT_NE(found[1].id, found[2].id);
  EXPECT_EQ(found[1].name, found[2].name);
  EXPECT_EQ(found[3].id, "cloud_profile_alibaba_env_alibaba_cloud___alibaba_env");
  EXPECT_EQ(found[4].id, "cloud_profile_tencent_env_tencentcloud___tencent_env");
  EXPECT_EQ(found[5].id, "cloud_profile_huawei_env_huaweicloud___huawei_env");
  EXPECT_EQ(found[6].id, "cloud_profile_digitalocean_env_digitalocean_token_do_env");
  EXPECT_EQ(found[0].credentials,
            R"({"client_id":"cli","client_secret":"sec","subscription_id":"sub","tenant_id":"ten"})");
  EXPECT_EQ(found[1].credentials, R"({"type":"authorized_user"})");
  EXPECT_EQ(found[3].credentials, R"({"access_key_id":"ali","access_key_secret":"alis","region_id":"cn-hangzhou"})");
  EXPECT_EQ(found[5].credentials, R"({"access_key":"hak","project_id":"","region":"cn-north-4","secret_key":"hsk"})");
  EXPECT_EQ(found[6].credentials, "dop_v1_token");
  EXPECT_FALSE(found[6].region.has_value());

  auto masked = mask_import_candidates(found);
  EXPECT_EQ(masked[0].credentials,
            R"({"client_id":"cli","client_secret":"***","subscription_id":"sub","tenant_id":"ten"})");
  EXPECT_EQ(masked[6].credentials, "dop***en");
}

TEST(ImportCandidates, PushRulesAndReaders) {
  std::vector<CloudImportCandidate> list;
  std::set<std::string> taken;
  push_import_candidate(list, taken, "aws", "  ", "{}", std::nullopt, "file:~/.aws/credentials", "aws_local");
  EXPECT_TRUE(taken.empty());
  push_import_candidate(list, taken, "aws", "default", "{}", std::nullopt, "file:~/.aws/credentials", "aws_local");
  push_import_candidate(list, taken, "aws", "Dev", "{}", std::nullopt, "file:~/.aws/credentials", "aws_local");
  push_import_candidate(list, taken, "aws", "dev", "{}", std::nullopt, "file:~/.aws/credentials", "aws_local");
  push_import_candidate(list, taken, "aws", "dev", "{}", std::nullopt, "env:AWS_ACCESS_KEY_ID", "aws_local");
  push_import_candidate(list, taken, " Azure ", "a.b", "{}", std::nullopt, "s", "cloud_profile");
  push_import_candidate(list, taken, "azure", "a-b", "{}", std::nullopt, "s", "cloud_profile");
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0].id, "aws_local_aws_file____aws_credentials_default");
  EXPECT_EQ(list[1].name, "Dev");
  EXPECT_EQ(list[3].provider, "azure");
  EXPECT_EQ(list[3].id, list[4].id);

  env::Environment environment({{"A", "   "}, {"B", "  x  "}, {"BAD", "\xff"}});
  EXPECT_EQ(read_env_trimmed(environment, {"A", "B"}), "x");
  EXPECT_EQ(read_env_trimmed(environment, {"BAD", "MISSING"}), std::nullopt);

  testing::TempDir dir;
  write(dir / "empty", "");
  write(dir / "blank", "  \n ");
  write(dir / "bad", "\xff\xfe");
  write(dir / "doc.json", "{\"a\":1}\n");
  for (const char* name : {"missing", "empty", "blank", "bad"})
    EXPECT_EQ(read_file_if_exists(dir / name), std::nullopt);
  EXPECT_EQ(read_file_if_exists(dir.path()), std::nullopt);
  EXPECT_EQ(read_file_if_exists(dir / "doc.json"), "{\"a\":1}");
}

}  // namespace
}  // namespace veydrin::accounts

namespace veydrin::accounts {
namespace {

TEST(ImportCandidates, MaskedCredentialsSentBackResolveToTheDiscoveredOnes) {
  std::vector<CloudImportCandidate> found;
  std::set<std::string> taken;
  push_import_candidate(found, taken, "azure", "a", R"({"client_id":"c","client_secret":"0123456789"})", std::nullopt,
                        "env:AZURE_*", "cloud_profile");
  push_import_candidate(found, taken, "aws", "p", R"({"auth_type":"access_key","key":"AK","secret":"wJalrXUtnFEMI"})",
                        std::nullopt, "env:AWS_ACCESS_KEY_ID", "aws_local");
  auto masked = mask_import_candidates(found);
  EXPECT_EQ(resolve_discovered_credentials(found, "azure", masked[0].credentials), found[0].credentials);
  EXPECT_EQ(resolve_discovered_credentials(found, "gcp", masked[0].credentials), masked[0].credentials);
  EXPECT_EQ(resolve_discovered_credentials(found, "azure", R"({"client_secret":"typed by hand"})"),
            R"({"client_secret":"typed by hand"})");
  EXPECT_EQ(resolve_discovered_aws_secret(found, "AK", "wJa***MI"), "wJalrXUtnFEMI");
  EXPECT_EQ(resolve_discovered_aws_secret(found, "OTHER", "wJa***MI"), "wJa***MI");
}

}  // namespace
}  // namespace veydrin::accounts
