#include "app/accounts/aws_profile_files.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace veydrin::accounts {
namespace {

std::string read(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

class AwsProfileFilesTest : public ::testing::Test {
 protected:
  testing::TempDir home;
  AwsProfileFiles files{home / ".aws"};
};

TEST_F(AwsProfileFilesTest, MissingFolderListsNothingAndSavingCreatesBothFiles) {
  EXPECT_TRUE(files.list_profiles().empty());
  EXPECT_TRUE(files.list_sso_profile_candidates().empty());
  files.save_profile("dev", "AKIA1", "secret1", "eu-west-1");
  auto profiles = files.list_profiles();
  ASSERT_EQ(profiles.size(), 1u);
  EXPECT_EQ(profiles[0], (AwsProfile{"dev", "eu-west-1", "AKIA1", "secret1", "access_key"}));
  struct stat st {};
  ASSERT_EQ(stat(files.credentials_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(read(files.config_path()).find("[profile dev]"), std::string::npos);
}

TEST_F(AwsProfileFilesTest, AuthTypesRegionsAndCandidates) {
  write(files.credentials_path(),
        "[plain]\naws_access_key_id = AKIA\naws_secret_access_key = \"s3cr\\\\et\"\n"
        "[blank]\naws_access_key_id =   \n"
        "[work]\naws_access_key_id = AKIW\naws_secret_access_key = sw\n"
        "[default]\naws_access_key_id=K\n");
  write(files.config_path(),
        "[profile work]\nsso_start_url = https://example.invalid/start\nregion = ap-south-1\n"
        "[sso-session corp]\nsso_start_url = x\n"
        "[profile ]\nsso_role_name = r\n"
        "[default]\nregion = us-west-2\nsso_account_id = 1\n"
        "[profile other]\nsso_session = corp\n");
  auto profiles = files.list_profiles();
  ASSERT_EQ(profiles.size(), 4u);
  EXPECT_EQ(profiles[0], (AwsProfile{"plain", "us-east-1", "AKIA", "s3cr\\et", "access_key"}));
  EXPECT_EQ(profiles[1].auth_type, "profile");
  EXPECT_EQ(profiles[2].auth_type, "sso");
  EXPECT_EQ(profiles[2].region, "ap-south-1");
  EXPECT_EQ(profiles[3].region, "us-west-2");
  auto candidates = files.list_sso_profile_candidates();
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[0], (AwsSsoProfileCandidate{"work", "ap-south-1"}));
  EXPECT_EQ(candidates[1], (AwsSsoProfileCandidate{"default", "us-west-2"}));
  EXPECT_EQ(candidates[2], (AwsSsoProfileCandidate{"other", "us-east-1"}));
  // The listing the user interface gets never carries the secret.
  EXPECT_EQ(list_aws_profiles(files)[0].secret, "s3c***et");
}

TEST_F(AwsProfileFilesTest, SavingKeepsOtherSectionsAndTheConfigRules) {
  write(files.credentials_path(), "[keep]\naws_access_key_id = K\nextra = 1\n");
  write(files.config_path(), "[profile keep]\nregion = eu-central-1\n");
  files.save_profile("default", "AK", "SK", "eu-west-1");
  auto config = read(files.config_path());
  EXPECT_NE(config.find("[default]\nregion = eu-west-1"), std::string::npos);
  EXPECT_EQ(config.find("[profile default]"), std::string::npos);
  EXPECT_NE(read(files.credentials_path()).find("extra = 1"), std::string::npos);

  std::string before = read(files.config_path());
  files.save_profile("keep", "K2", "S2", std::nullopt);
  EXPECT_EQ(read(files.config_path()), before);  // no region: config untouched

  files.save_profile_reference("ssoref", "ap-east-1");
  EXPECT_NE(read(files.config_path()).find("[profile ssoref]\nregion = ap-east-1"), std::string::npos);
}

TEST_F(AwsProfileFilesTest, MaskedSecretFromTheFormKeepsTheStoredOne) {
  files.save_profile("dev", "AKIA1", "wJalrXUtnFEMIK7MDENG", std::nullopt);
  save_aws_profile(files, "dev", "AKIA2", list_aws_profiles(files)[0].secret, std::nullopt);
  EXPECT_EQ(files.list_profiles()[0].secret, "wJalrXUtnFEMIK7MDENG");
  EXPECT_EQ(files.list_profiles()[0].key, "AKIA2");
  save_aws_profile(files, "dev", "AKIA2", "newsecretvalue", std::nullopt);
  EXPECT_EQ(files.list_profiles()[0].secret, "newsecretvalue");
}

TEST_F(AwsProfileFilesTest, UnsafeOrUnparsableInputIsRefusedWithoutWriting) {
  EXPECT_THROW(files.save_profile("x]\n[evil", "a", "b", std::nullopt), std::runtime_error);
  EXPECT_THROW(files.save_profile("x", "a", "b\nregion=evil", std::nullopt), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(files.credentials_path()));

  write(files.credentials_path(), "[ok]\naws_access_key_id = K\n");
  write(files.config_path(), "[broken\n");
  // A config that does not parse is never replaced, and the save fails before writing anything.
  EXPECT_THROW(files.save_profile("ok", "K2", "S2", "eu-west-1"), std::runtime_error);
  EXPECT_EQ(read(files.config_path()), "[broken\n");
  EXPECT_EQ(files.list_profiles()[0].key, "K");
  // ... but listing treats it as empty, and deleting ignores it.
  EXPECT_EQ(files.list_profiles()[0].region, "us-east-1");
  files.delete_profile("ok");
  EXPECT_TRUE(files.list_profiles().empty());
  EXPECT_EQ(read(files.config_path()), "[broken\n");
  files.delete_profile("missing");

  write(files.credentials_path(), "no equals sign here\n");
  EXPECT_THROW(files.list_profiles(), std::runtime_error);
  EXPECT_THROW(files.save_profile("a", "b", "c", std::nullopt), std::runtime_error);
  EXPECT_EQ(read(files.credentials_path()), "no equals sign here\n");
}

TEST_F(AwsProfileFilesTest, DeleteRemovesBothSections) {
  files.save_profile("prod", "K", "S", "eu-west-1");
  files.save_profile("dev", "K", "S", "eu-west-2");
  files.delete_profile("prod");
  EXPECT_EQ(files.list_profiles().size(), 1u);
  EXPECT_EQ(read(files.config_path()).find("profile prod"), std::string::npos);
}

// The AWS command-line tools of this machine read what we wrote as the profiles we meant.
TEST_F(AwsProfileFilesTest, TheAwsCliReadsTheFilesWeWrite) {
  if (std::system("command -v aws >/dev/null 2>&1") != 0) GTEST_SKIP() << "skipped: the aws command is absent";
  files.save_profile("default", "AKIADEFAULT", "secret/with+chars", "eu-west-1");
  files.save_profile("team-a", "AKIATEAM", "s2", "ap-southeast-2");
  auto get = [&](const std::string& args) {
    std::string command = "AWS_SHARED_CREDENTIALS_FILE='" + files.credentials_path().string() +
                          "' AWS_CONFIG_FILE='" + files.config_path().string() + "' aws configure get " + args +
                          " 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, pipe)) out += buf;
      pclose(pipe);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  };
  EXPECT_EQ(get("aws_access_key_id --profile default"), "AKIADEFAULT");
  EXPECT_EQ(get("aws_secret_access_key --profile default"), "secret/with+chars");
  EXPECT_EQ(get("region --profile default"), "eu-west-1");
  EXPECT_EQ(get("region --profile team-a"), "ap-southeast-2");
}

}  // namespace
}  // namespace veydrin::accounts
