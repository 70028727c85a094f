#include "core/providers/aws/aws_config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/temp_dir.h"

namespace veydrin::aws {
namespace {

void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class AwsConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(home_ / ".aws/credentials",
               "[default]\naws_access_key_id = AKDEFAULT\naws_secret_access_key = default-secret\n"
               "[work]\naws_access_key_id = AKWORK\naws_secret_access_key = work-secret\naws_session_token = tok\n");
    write_file(home_ / ".aws/config",
               "[default]\nregion = eu-west-1\n[profile work]\nregion = ap-south-1\n[work]\nregion = wrong\n");
  }
  env::Environment environment(std::map<std::string, std::string, std::less<>> extra = {}) {
    extra["HOME"] = home_.path().string();
    return env::Environment(std::move(extra));
  }
  testing::TempDir home_;
};

TEST_F(AwsConfigTest, FollowsTheStandardChainInOrder) {
  AwsSettings explicit_keys;
  explicit_keys.credentials = net::sign::Credentials{"AKX", "x-secret", ""};
  AwsConfig a = load_aws_config(explicit_keys,
                                environment({{"AWS_ACCESS_KEY_ID", "AKENV"}, {"AWS_SECRET_ACCESS_KEY", "env-secret"}}));
  EXPECT_EQ(a.credentials.access_key_id, "AKX");
  EXPECT_EQ(a.credential_source, "explicit");
  EXPECT_EQ(a.region, "eu-west-1");

  AwsConfig e = load_aws_config({}, environment({{"AWS_ACCESS_KEY_ID", "AKENV"},
                                                 {"AWS_SECRET_ACCESS_KEY", "env-secret"},
                                                 {"AWS_SESSION_TOKEN", "env-token"},
                                                 {"AWS_REGION", "us-west-2"}}));
  EXPECT_EQ(e.credentials, (net::sign::Credentials{"AKENV", "env-secret", "env-token"}));
  EXPECT_EQ(e.region, "us-west-2");

  AwsConfig d = load_aws_config({}, environment());
  EXPECT_EQ(d.credentials.access_key_id, "AKDEFAULT");
  EXPECT_EQ(d.credential_source, "profile:default");
  EXPECT_EQ(d.region, "eu-west-1");

  AwsConfig w = load_aws_config({}, environment({{"AWS_PROFILE", "work"}, {"AWS_DEFAULT_REGION", ""}}));
  EXPECT_EQ(w.credentials, (net::sign::Credentials{"AKWORK", "work-secret", "tok"}));
  EXPECT_EQ(w.region, "ap-south-1");  // from "[profile work]", not "[work]"

  AwsSettings named;
  named.profile = "work";
  named.region = "ca-central-1";
  AwsConfig n = load_aws_config(named, environment({{"AWS_PROFILE", "default"}}));
  EXPECT_EQ(n.credentials.access_key_id, "AKWORK");
  EXPECT_EQ(n.region, "ca-central-1");
}

TEST_F(AwsConfigTest, FailsWithoutKeysAndHonoursFileOverrides) {
  EXPECT_THROW(load_aws_config({}, environment({{"AWS_PROFILE", "absent"}})), net::Error);
  // A key without its secret is no credential.
  EXPECT_THROW(load_aws_config(
                   {}, env::Environment(std::map<std::string, std::string, std::less<>>{{"AWS_ACCESS_KEY_ID", "AK"}})),
               net::Error);
  write_file(home_ / "other/creds", "[default]\naws_access_key_id = AKOTHER\naws_secret_access_key = s\n");
  AwsConfig c = load_aws_config({}, environment({{"AWS_SHARED_CREDENTIALS_FILE", (home_ / "other/creds").string()},
                                                 {"AWS_CONFIG_FILE", (home_ / "none").string()}}));
  EXPECT_EQ(c.credentials.access_key_id, "AKOTHER");
  EXPECT_EQ(c.region, "");
}

TEST_F(AwsConfigTest, BuildsEndpointsOnlyForValidRegions) {
  AwsConfig c = load_aws_config({}, environment());
  EXPECT_EQ(c.endpoint("ec2"), "https://ec2.eu-west-1.amazonaws.com");
  c.region = "cn-north-1";
  EXPECT_EQ(c.endpoint("monitoring"), "https://monitoring.cn-north-1.amazonaws.com.cn");
  c.region = "evil.example.com/x";
  EXPECT_THROW(c.endpoint("ec2"), net::Error);
  c.region = "";
  EXPECT_THROW(c.endpoint("ec2"), net::Error);
  c.endpoints["ec2"] = "http://127.0.0.1:5";
  EXPECT_EQ(c.endpoint("ec2"), "http://127.0.0.1:5");
}

}  // namespace
}  // namespace veydrin::aws
